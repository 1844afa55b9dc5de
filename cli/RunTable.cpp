#include "RunTable.hpp"

#include "export/CsvField.hpp"

namespace morvale::cli {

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
