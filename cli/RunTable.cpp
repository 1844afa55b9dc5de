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

std::string FormatRunTable(const std::vector<RunRow>& rows)
{
    std::string text = "ration,run,seed,efficiency,iterations,begin_food,present_food,"
                       "mean_survival,stddev_survival,error\n";
    for (const RunRow& row : rows) {
        text += std::to_string(row.ration) + ',' + std::to_string(row.run) + ',' +
                std::to_string(row.seed) + ',' + std::to_string(row.efficiency) + ',' +
                std::to_string(row.iterations) + ',' + std::to_string(row.beginFood) + ',' +
                std::to_string(row.presentFood) + ',' + std::to_string(row.meanSurvival) + ',' +
                std::to_string(row.stddevSurvival) + ',' + CsvField(row.error) + '\n';
    }
    return text;
}

} // namespace morvale::cli
