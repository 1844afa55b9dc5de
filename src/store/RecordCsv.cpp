/*
 * Writes records as comma-separated text. Names and values line up only if both row functions get
 * the same columns, and neither adds a line end.
 */
#include "store/RecordCsv.hpp"

#include "export/CsvField.hpp"

#include <sstream>

namespace morvale {

std::string CsvText(const ColumnValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        return CsvField(*text);
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    std::ostringstream text;
    // Significant digits, not decimals: 1.0/3 gives 0.3333333333 and 12345678901.5 gives
    // 1.23456789e+10.
    text.precision(10);
    text << std::get<double>(value);
    return text.str();
}

std::string CsvHeader(std::span<const RecordColumn> columns)
{
    std::string text;
    for (const RecordColumn& column : columns) {
        if (!text.empty()) {
            text += ',';
        }
        text += column.name;
    }
    return text;
}

std::string CsvFields(std::span<const RecordColumn> columns, const RunRecord& record)
{
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Goes by index, not by empty text as the header does: an empty first value still needs
        // its comma.
        if (i > 0) {
            text += ',';
        }
        text += CsvText(columns[i].read(record));
    }
    return text;
}

} // namespace morvale
