// A run record's columns as CSV text, the same in the store's exports and the sweep's run table:
// whole numbers in decimal, text quoted where it must be, real numbers to ten significant digits.
// Pure functions; any thread.
#pragma once

#include "records/RecordColumns.hpp"

#include <string>

namespace morvale {

std::string CsvText(const ColumnValue& value);

// "a,b,c" of the columns' names, and of one record's values in the same columns.
std::string CsvHeader(std::span<const RecordColumn> columns);
std::string CsvFields(std::span<const RecordColumn> columns, const RunRecord& record);

} // namespace morvale
