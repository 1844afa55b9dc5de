// What morvale-cli prints without --json: a command's result as an aligned two-column table,
// a short summary of a sweep's histogram, and the sweep's progress bar. Pure functions of
// their arguments; any thread.
#pragma once

#include "world/World.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace morvale::cli {

// One line per field, names padded to one column, strings without quotes. Arrays are left out:
// they are what --json is for.
std::string FormatPlainTable(const nlohmann::ordered_json& result);

// The histogram in a few numbers: the mean efficiency over all runs, and the ration whose most
// frequent efficiency is highest (the lowest such ration on a tie).
struct HistogramSummary {
    std::int64_t runs = 0;
    double meanEfficiency = 0;
    std::int32_t bestRation = 0; // 0 when the histogram is empty
    std::int32_t bestRationEfficiency = 0;
};

HistogramSummary SummariseHistogram(const StatsTable& histogram);

// "[#######.............]  37/100 rations  412 runs  0:42", without a line end.
std::string FormatProgressBar(std::int32_t rationsDone, std::int64_t runs,
                              std::chrono::seconds elapsed);

} // namespace morvale::cli
