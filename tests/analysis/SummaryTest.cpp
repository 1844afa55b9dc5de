/*
 * Checks how finished, capped and failed runs are tallied into the means of one point, and how a
 * 95% interval is cut to the values a quantity can take. The tally rows hold short run
 * descriptions, which FiguresOf turns into RunFigures before a PointTally adds them. The interval
 * rows hold plain values, which StatsOf gathers into the RunningStats that ClippedInterval95
 * reads.
 */
#include "analysis/Summary.hpp"

#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

enum class Ending { Ended, Capped, Failed };

struct RunOfPoint {
    Ending ending;
    std::int32_t efficiency;
    std::int64_t survival;
};

// Copies efficiency and survival whatever the ending, so leaving out the figures of capped and
// failed runs is up to the tally under test.
RunFigures FiguresOf(const RunOfPoint& run)
{
    RunFigures figures;
    figures.efficiency = run.efficiency;
    figures.meanSurvival = run.survival;
    figures.hitMaxIterations = run.ending == Ending::Capped;
    if (run.ending == Ending::Failed) {
        // Only the error text tells a failed run from one that ended; the capped flag stays false
        // here.
        figures.error = "Division by zero";
    }
    return figures;
}

// A capped run stops with its agents still living: survival 0 and whatever efficiency the food
// eaten so far gives, figures that would drag a mean down if they were averaged as an end.
struct TallyRow {
    std::string name;
    std::vector<RunOfPoint> runs;
    std::int64_t ended;
    std::int64_t capped;
    std::int64_t failed;
    // Set both means or neither: the test looks at this one alone before it reads both.
    std::optional<double> efficiencyMean;
    std::optional<double> survivalMean;
};

class PointTallyTest : public ::testing::TestWithParam<TallyRow> {};

TEST_P(PointTallyTest, AveragesOnlyTheRunsThatEnded)
{
    const TallyRow& row = GetParam();
    PointTally tally;
    for (const RunOfPoint& run : row.runs) {
        tally.Add(FiguresOf(run));
    }
    EXPECT_EQ(tally.Ended(), row.ended);
    EXPECT_EQ(tally.Capped(), row.capped);
    EXPECT_EQ(tally.Failed(), row.failed);
    // A point has figures exactly when at least one run ended: three capped runs give counts but
    // no mean.
    EXPECT_EQ(tally.HasFigures(), row.efficiencyMean.has_value());
    if (row.efficiencyMean) {
        EXPECT_DOUBLE_EQ(tally.Efficiency().Mean(), *row.efficiencyMean);
        EXPECT_DOUBLE_EQ(tally.Survival().Mean(), *row.survivalMean);
        EXPECT_EQ(tally.Efficiency().Count(), row.ended);
    }
}

// In SomeCapped the means are (40 + 60) / 2 = 50 and (1000 + 3000) / 2 = 2000; averaging the
// capped run in as well would give 34 and about 1333.
INSTANTIATE_TEST_SUITE_P(
    Summary, PointTallyTest,
    ::testing::Values(
        TallyRow{"NoneCapped",
                 {{Ending::Ended, 40, 1000}, {Ending::Ended, 60, 3000}},
                 2,
                 0,
                 0,
                 50.0,
                 2000.0},
        TallyRow{"SomeCapped",
                 {{Ending::Ended, 40, 1000}, {Ending::Capped, 2, 0}, {Ending::Ended, 60, 3000}},
                 2,
                 1,
                 0,
                 50.0,
                 2000.0},
        TallyRow{"AllCapped",
                 {{Ending::Capped, 2, 0}, {Ending::Capped, 3, 0}, {Ending::Capped, 1, 0}},
                 0,
                 3,
                 0,
                 std::nullopt,
                 std::nullopt},
        TallyRow{"FailedAndCapped",
                 {{Ending::Failed, 0, 0}, {Ending::Capped, 5, 0}, {Ending::Ended, 70, 500}},
                 1,
                 1,
                 1,
                 70.0,
                 500.0}),
    test::RowName());

TEST(PointTally, AFailedRunThatAlsoHitTheBoundCountsAsFailed)
{
    // It is computed again on resume, like any failed run.
    RunFigures figures = FiguresOf({Ending::Failed, 0, 0});
    // FiguresOf sets either the error or this flag, never both, so the overlap is made by hand.
    figures.hitMaxIterations = true;
    PointTally tally;
    tally.Add(figures);
    EXPECT_EQ(tally.Failed(), 1);
    EXPECT_EQ(tally.Capped(), 0);
}

RunningStats StatsOf(const std::vector<double>& values)
{
    RunningStats stats;
    for (const double value : values) {
        stats.Add(value);
    }
    return stats;
}

struct IntervalRow {
    std::string name;
    std::vector<double> values;
    ValueRange range;
    // The expected bounds after clipping; a single value has no spread to measure, so both equal
    // that value.
    double low;
    double high;
};

class ClippedIntervalTest : public ::testing::TestWithParam<IntervalRow> {};

TEST_P(ClippedIntervalTest, StaysWithinTheValuesTheQuantityCanTake)
{
    const IntervalRow& row = GetParam();
    // Each end is cut on its own: 0, 0, 30 gives -33.027 to 53.027 unclipped, and only the low end
    // moves, to 0.
    const Interval interval = ClippedInterval95(StatsOf(row.values), row.range);
    // The expected bounds are rounded to three decimals, hence the tolerance.
    EXPECT_NEAR(interval.low, row.low, 1e-3);
    EXPECT_NEAR(interval.high, row.high, 1e-3);
}

// 0, 0, 30: mean 10, sd 17.3205, half interval 4.3027 * 17.3205 / sqrt 3 = 43.027.
// 100, 100, 70: mean 90, the same half interval.
// 40, 50, 60: mean 50, sd 10, half interval 4.3027 * 10 / sqrt 3 = 24.842.
INSTANTIATE_TEST_SUITE_P(
    Summary, ClippedIntervalTest,
    ::testing::Values(IntervalRow{"EfficiencyBelowZero", {0, 0, 30}, EfficiencyRange, 0, 53.027},
                      IntervalRow{
                          "EfficiencyAboveAHundred", {100, 100, 70}, EfficiencyRange, 46.973, 100},
                      IntervalRow{"SurvivalBelowZero", {0, 0, 30}, SurvivalRange, 0, 53.027},
                      IntervalRow{"InsideTheRange", {40, 50, 60}, EfficiencyRange, 25.158, 74.842},
                      IntervalRow{"OneValue", {7}, EfficiencyRange, 7, 7}),
    test::RowName());

} // namespace
} // namespace morvale
