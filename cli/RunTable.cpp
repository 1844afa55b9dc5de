#include "RunTable.hpp"

namespace morvale::cli {

namespace {

// Error texts are ours and carry no quotes, but a comma would split the field.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace

std::string FormatRunTable(const std::vector<RunRecord>& rows)
{
    std::string text = "ration,run,seed,efficiency,iterations,begin_food,present_food,"
                       "mean_survival,stddev_survival,error\n";
    for (const RunRecord& row : rows) {
        const RunFigures& o = row.outcome;
        text += std::to_string(row.values.ration) + ',' + std::to_string(row.replicate) + ',' +
                std::to_string(o.seed) + ',' + std::to_string(o.efficiency) + ',' +
                std::to_string(o.iterations) + ',' + std::to_string(o.beginFood) + ',' +
                std::to_string(o.presentFood) + ',' + std::to_string(o.meanSurvival) + ',' +
                std::to_string(o.stddevSurvival) + ',' + CsvField(o.error) + '\n';
    }
    return text;
}

} // namespace morvale::cli
