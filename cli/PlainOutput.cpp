/*
 * Builds the plain text and summary figures that the command line shows: an aligned table from a
 * JSON result, the totals and best ration of a histogram, and a progress bar. The functions share
 * no state and print nothing; the caller gets the text or the numbers back.
 */
#include "PlainOutput.hpp"

#include "runs/MultipleRuns.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace morvale::cli {

std::string FormatPlainTable(const nlohmann::ordered_json& result)
{
    std::size_t width = 0;
    for (const auto& [key, value] : result.items()) {
        // Arrays are left out of the width as well as the table, so a long array key does not push
        // the values to the right.
        if (!value.is_array()) {
            width = std::max(width, key.size());
        }
    }
    std::string text;
    for (const auto& [key, value] : result.items()) {
        if (value.is_array()) {
            continue;
        }
        // With a widest key of 14 characters, "runs" gets 12 spaces and its value starts after 16.
        // The subtraction cannot wrap, because each key that gets here was measured above.
        text += key + std::string(width - key.size() + 2, ' ');
        text += value.is_string() ? value.get<std::string>() : value.dump();
        text += '\n';
    }
    return text;
}

// A row is a ration, counted from FirstRation, a column an efficiency, and a cell the number of
// runs. Rows {0,3,3} and {1,0,5} give 12 runs, a mean of 19 / 12 and modes 1 and 2, so the second
// ration is best.
HistogramSummary SummariseHistogram(const StatsTable& histogram)
{
    HistogramSummary summary;
    long double efficiencySum = 0;
    std::int32_t bestModal = -1;
    for (std::size_t row = 0; row < histogram.size(); ++row) {
        const auto& counts = histogram[row];
        std::int32_t modal = -1;
        std::int32_t modalCount = 0;
        for (std::size_t column = 0; column < counts.size(); ++column) {
            summary.runs += counts[column];
            efficiencySum += static_cast<long double>(counts[column]) * column;
            // Strictly greater, so a tie goes to the lower efficiency, and below to the lower
            // ration. A row without runs keeps -1 and can never be best.
            if (counts[column] > modalCount) {
                modalCount = counts[column];
                modal = static_cast<std::int32_t>(column);
            }
        }
        if (modal > bestModal) {
            bestModal = modal;
            summary.bestRation = static_cast<std::int32_t>(row) + FirstRation;
            summary.bestRationEfficiency = modal;
        }
    }
    if (summary.runs > 0) {
        summary.meanEfficiency = static_cast<double>(efficiencySum / summary.runs);
    }
    return summary;
}

std::string FormatProgressBar(std::int32_t rationsDone, std::int64_t runs,
                              std::chrono::seconds elapsed)
{
    constexpr std::int32_t Rations = LastRation - FirstRation + 1;
    constexpr std::int32_t BarWidth = 25;
    const std::int32_t done = std::clamp(rationsDone, 0, Rations);
    // Rounds down, so the bar is full only when every ration is done.
    const std::int32_t filled = done * BarWidth / Rations;
    const auto seconds = elapsed.count();
    char numbers[96];
    // Minutes are not split into hours: 3725 seconds read 62:05.
    std::snprintf(numbers, sizeof numbers, "] %3d/%d rations  %lld runs  %lld:%02lld", done,
                  Rations, static_cast<long long>(runs), static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return '[' + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(BarWidth - filled), '.') + numbers;
}

} // namespace morvale::cli
