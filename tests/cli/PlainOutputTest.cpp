// The pieces of morvale-cli's plain output: the table, the histogram's summary and the
// progress bar, each from a small result built here.
#include "PlainOutput.hpp"

#include <gtest/gtest.h>

namespace morvale::cli {
namespace {

TEST(PlainTable, PadsNamesToOneColumnAndLeavesOutArrays)
{
    nlohmann::ordered_json result;
    result["kind"] = "independent";
    result["population_count"] = 10;
    result["histogram"] = nlohmann::json::array({1, 2, 3});
    result["mean"] = 1.5;

    EXPECT_EQ(FormatPlainTable(result), "kind              independent\n"
                                        "population_count  10\n"
                                        "mean              1.5\n");
}

TEST(HistogramSummary, FindsTheMeanAndTheRationWithTheHighestModalEfficiency)
{
    StatsTable histogram{};
    histogram[0][10] = 3; // ration 1: mostly 10 %
    histogram[0][90] = 1;
    histogram[4][60] = 2; // ration 5: 60 %, the best modal efficiency
    histogram[9][60] = 5; // ration 10 ties with ration 5; the lower ration wins

    const HistogramSummary summary = SummariseHistogram(histogram);

    EXPECT_EQ(summary.runs, 11);
    EXPECT_DOUBLE_EQ(summary.meanEfficiency, (3 * 10 + 90 + 2 * 60 + 5 * 60) / 11.0);
    EXPECT_EQ(summary.bestRation, 5);
    EXPECT_EQ(summary.bestRationEfficiency, 60);
}

TEST(HistogramSummary, EmptyHistogramHasNoBestRation)
{
    const HistogramSummary summary = SummariseHistogram(StatsTable{});

    EXPECT_EQ(summary.runs, 0);
    EXPECT_EQ(summary.meanEfficiency, 0);
    EXPECT_EQ(summary.bestRation, 0);
}

TEST(ProgressBar, FillsInProportionToTheRationsDone)
{
    using std::chrono::seconds;
    EXPECT_EQ(FormatProgressBar(0, 0, seconds(0)),
              "[.........................]   0/100 rations  0 runs  0:00");
    EXPECT_EQ(FormatProgressBar(40, 412, seconds(75)),
              "[##########...............]  40/100 rations  412 runs  1:15");
    EXPECT_EQ(FormatProgressBar(100, 900, seconds(3600)),
              "[#########################] 100/100 rations  900 runs  60:00");
    // A sweep past its last ration still shows a full bar.
    EXPECT_EQ(FormatProgressBar(101, 900, seconds(1)).substr(0, 31),
              "[#########################] 100");
}

} // namespace
} // namespace morvale::cli
