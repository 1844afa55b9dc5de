/*
 * Writes a header line and then one line for each run, taking both from the same column list so
 * that headers and values stay in step.
 */
#include "RunTable.hpp"

#include "store/RecordCsv.hpp"

namespace morvale::cli {

std::string FormatRunTable(const std::vector<RunRecord>& rows)
{
    const std::vector<ViewColumn>& columns = SweepTableColumns();
    std::string text;
    for (const ViewColumn& column : columns) {
        // Empty text marks the first column, so this relies on its header not being empty.
        if (!text.empty()) {
            text += ',';
        }
        text += column.header;
    }
    text += '\n';
    for (const RunRecord& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += CsvText(columns[i].column->read(row));
        }
        text += '\n';
    }
    return text;
}

} // namespace morvale::cli
