// The model description's tables (landscapes, move rules, a plan's factors, a run's outcomes),
// written as Markdown from the catalogue and the run record's columns, so that the document that
// holds them is compared with the program and cannot drift. `morvale-cli --describe model`
// prints them. A pure function of constant tables; any thread.
#pragma once

#include <string>

namespace morvale::drive {

// Four Markdown tables under level-3 headings, each row a name and its index and meaning
// (landscapes, move rules), or a name, the values a plan takes (factors) or its kind of value
// (outcomes), its unit and its meaning; ends with a newline.
std::string ModelTablesMarkdown();

} // namespace morvale::drive
