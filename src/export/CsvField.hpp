// One field of a CSV table as pandas and R read it: quoted, with its quotes doubled, when it
// holds a comma, a quote or a line break. Plain function; safe from any thread.
#pragma once

#include <string>

namespace morvale {

std::string CsvField(const std::string& text);

} // namespace morvale
