// morvale-cli's search methods, loaded from its search module at the first search.
#pragma once

namespace morvale::cli {

// Makes the program's searches load the module when they start (drive::SetSearchMethodLoader);
// a program that links the methods itself uses those instead.
void LoadSearchMethodsOnDemand();

} // namespace morvale::cli
