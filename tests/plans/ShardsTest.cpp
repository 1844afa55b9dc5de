// The slices of a job array: every run in exactly one slice for any number of slices, slices
// that hold the same number of runs to within one and the same expected work to within one
// run's, and the `--shard I/N` text read or refused with a message that says what is wrong.
#include "support/NamedRows.hpp"

#include "plans/Shards.hpp"
#include "world/Errors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;
using test::RowName;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A plan as TOML text and the number of slices to cut its runs into.
struct SlicingRow {
    std::string name;
    std::string plan;
    // Must be at least 1: with 0 the tallies would be empty, and the smallest and largest entries
    // read from them would not exist.
    std::int32_t count;
};

class Slicing : public ::testing::TestWithParam<SlicingRow> {};

// Tallies runs and expected cost per slice from SliceOfEveryRun, checks how far the slices lie
// apart, and then checks that RunsOfShard, asked for one shard at a time, tells the same story.
TEST_P(Slicing, PutsEveryRunInOneSliceOfBalancedCountAndCost)
{
    const SlicingRow& row = GetParam();
    const Plan plan = ParsePlan(row.plan, "p.toml");
    // Entry r is the slice of run r, counted from 0.
    const std::vector<std::int32_t> slice = SliceOfEveryRun(plan, row.count);
    ASSERT_EQ(static_cast<std::int64_t>(slice.size()), RunCount(plan));

    // One entry per slice, set to 0 beforehand, so that a slice without any run still counts as
    // the fewest. With more slices than runs the fewest is 0, and no slice may then hold more than
    // one run.
    std::vector<std::int64_t> runs(static_cast<std::size_t>(row.count), 0);
    std::vector<double> cost(static_cast<std::size_t>(row.count), 0);
    double costliestRun = 0;
    for (std::size_t run = 0; run < slice.size(); ++run) {
        // These two must be ASSERTs, as the value is used as an index below; a negative one would
        // turn into a huge std::size_t.
        ASSERT_GE(slice[run], 0);
        ASSERT_LT(slice[run], row.count);
        // The replicates of a point are neighbours in the run order, so integer division finds the
        // point: with 3 replicates, runs 0 to 2 belong to point 0 and runs 3 to 5 to point 1.
        const double runCost =
            ExpectedRunCost(plan, PointAt(plan, static_cast<std::int64_t>(run) / plan.replicates));
        ++runs[static_cast<std::size_t>(slice[run])];
        cost[static_cast<std::size_t>(slice[run])] += runCost;
        costliestRun = std::max(costliestRun, runCost);
    }
    const auto [fewest, most] = std::minmax_element(runs.begin(), runs.end());
    // In the row AlikeRuns, 10 runs in 4 slices must fall as 3, 3, 2 and 2.
    EXPECT_LE(*most - *fewest, 1);
    const auto [cheapest, dearest] = std::minmax_element(cost.begin(), cost.end());
    // In AlikeRuns a slice of 3 runs costs one run more than a slice of 2, which uses up the whole
    // bound. A tighter limit could not be met there.
    EXPECT_LE(*dearest - *cheapest, costliestRun);

    // Each shard's own list is its part of the whole, and the parts cover every run once.
    std::vector<int> seen(slice.size(), 0);
    // Shards are counted from 1, as in the `I/N` text, but slices from 0; hence the index - 1 in
    // the comparison.
    for (std::int32_t index = 1; index <= row.count; ++index) {
        for (const std::int64_t run : RunsOfShard(plan, {index, row.count})) {
            EXPECT_EQ(slice[static_cast<std::size_t>(run)], index - 1);
            ++seen[static_cast<std::size_t>(run)];
        }
    }
    // A run left out has 0 here and a run listed twice has 2; either one makes the count of ones
    // fall short of the number of runs.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(seen.size()));
}

// Mixes populations from 1 to 50 with rations from 0 up, so that the expected costs of the points
// differ and balancing the run counts would not balance the work by itself.
const std::string MixedPlan = "[experiment]\nreplicates = 3\nmax_iterations = 5000\n[factors]\n"
                              "landscape = ['cone', 'funnel']\nmove = ['maximum-food', 'random']\n"
                              "ration = { from = 0, to = 30 }\npopulation = [1, 10, 50]\n";

// The rows cover the edges: a single slice, more slices than runs, runs that all cost the same,
// and a limit of no iterations at all. That last plan has 4 x 3 points with 4 replicates, 48 runs,
// so its 5 slices hold 9 or 10 each.
INSTANTIATE_TEST_SUITE_P(
    Shards, Slicing,
    ::testing::Values(SlicingRow{"OneSliceHoldsEverything", MixedPlan, 1},
                      SlicingRow{"TwoSlices", MixedPlan, 2},
                      SlicingRow{"ThreeSlices", MixedPlan, 3},
                      SlicingRow{"SevenSlicesOfUnevenCosts", MixedPlan, 7},
                      SlicingRow{"SlicesNotDividingTheRuns", MixedPlan, 100},
                      SlicingRow{"AlikeRuns",
                                 "[experiment]\nreplicates = 10\n[factors]\nration = 5\n", 4},
                      SlicingRow{"MoreSlicesThanRuns",
                                 "[experiment]\nreplicates = 2\n[factors]\nration = [1, 9]\n", 9},
                      SlicingRow{"NoIterationAllowed",
                                 "[experiment]\nreplicates = 4\nmax_iterations = 0\n[factors]\n"
                                 "ration = [0, 1, 2, 40]\npopulation = [0, 5, 20]\n",
                                 5}),
    RowName());

// Balanced counts alone would not ensure this: the plan has 30 runs, 10 for each slice, and one
// slice could take all six long runs among its 10.
TEST(Shards, TheCostliestRunsGoFirstToDifferentSlices)
{
    // Two long points (ration 0 never starves) among short ones, three replicates each: with
    // three slices each slice takes two of the six long runs.
    const Plan plan = ParsePlan("[experiment]\nreplicates = 3\n[factors]\n"
                                "ration = [0, 50, 60, 70, 80]\npopulation = [1, 50]\n",
                                "p.toml");
    const std::vector<std::int32_t> slice = SliceOfEveryRun(plan, 3);
    std::vector<int> longRuns(3, 0);
    for (std::size_t run = 0; run < slice.size(); ++run) {
        const PlanPoint point = PointAt(plan, static_cast<std::int64_t>(run) / plan.replicates);
        if (point.ration == 0) {
            ++longRuns[static_cast<std::size_t>(slice[run])];
        }
    }
    // The inner parentheses are needed because the macro would otherwise split its arguments at
    // the commas between the braces.
    EXPECT_EQ(longRuns, (std::vector<int>{2, 2, 2}));
}

struct ShardTextRow {
    std::string name;
    std::string text;
    std::string problem; // "" for text that names a shard
    // Compared only for text that names a shard; the refused rows leave it as {}.
    Shard shard;
};

class ShardText : public ::testing::TestWithParam<ShardTextRow> {};

// A row with an empty problem must be read, and any other row must be refused, so a new refusal
// row always needs some text in its problem.
TEST_P(ShardText, IsReadOrRefusedSayingWhy)
{
    const ShardTextRow& row = GetParam();
    if (row.problem.empty()) {
        EXPECT_EQ(ParseShard(row.text), row.shard);
        // Writing the shard back must give the very text it was read from.
        EXPECT_EQ(ShardName(ParseShard(row.text)), row.text);
        // Without the return, accepted text would go on to the block below and fail there for
        // being accepted.
        return;
    }
    try {
        ParseShard(row.text);
        FAIL() << "accepted " << row.text;
    } catch (const InputError& error) {
        // The message must begin with the option and its text just as given, so that the user sees
        // which argument is meant.
        EXPECT_THAT(error.what(),
                    AllOf(StartsWith("--shard " + row.text + ": "), HasSubstr(row.problem)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shards, ShardText,
    ::testing::Values(ShardTextRow{"First", "1/3", "", {1, 3}},
                      ShardTextRow{"Last", "8/8", "", {8, 8}},
                      ShardTextRow{"Whole", "1/1", "", {1, 1}},
                      ShardTextRow{"NoSlash", "3", "give the shard as I/N", {}},
                      ShardTextRow{"Empty", "", "give the shard as I/N", {}},
                      ShardTextRow{"ZeroShards", "1/0", "N must be a whole number from 1 to", {}},
                      ShardTextRow{"TooManyShards", "1/1000001", "from 1 to 1000000", {}},
                      ShardTextRow{"LettersForN", "1/b", "N must be a whole number", {}},
                      ShardTextRow{"TrailingText", "1/3x", "N must be a whole number", {}},
                      ShardTextRow{
                          "IndexZero", "0/3", "I must be a whole number from 1 to N (3)", {}},
                      ShardTextRow{"IndexPastCount", "4/3", "from 1 to N (3)", {}},
                      ShardTextRow{"NegativeIndex", "-1/3", "from 1 to N (3)", {}},
                      ShardTextRow{"SpaceBefore", " 1/3", "from 1 to N (3)", {}}),
    RowName());

} // namespace
} // namespace morvale
