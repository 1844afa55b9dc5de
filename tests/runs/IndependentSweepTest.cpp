// The independent sweep: its results do not depend on the number of workers, every run starts
// from a fresh world with its own seed, and each ration ends by the increment rule.
#include "runs/IndependentSweep.hpp"
#include "landscapes/ResourceGenerators.hpp"

#include <gtest/gtest.h>

#include <set>

namespace morvale {
namespace {

// The seed is fixed, so two sweeps with equal settings can be compared row by row.
IndependentSweepSettings SmallSweep(std::int32_t landscape, std::int32_t increment)
{
    IndependentSweepSettings settings;
    settings.point.landscape = landscape;
    settings.point.move = 0;
    settings.point.population = 5;
    settings.increment = increment;
    settings.seed = 42;
    return settings;
}

// Rows are compared by position, so their order must not depend on the workers either. The fatal
// size check guards the indexing, but it leaves only this helper and the calling test goes on.
void ExpectSameRows(const IndependentSweepResult& a, const IndependentSweepResult& b)
{
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        EXPECT_EQ(a.rows[i].values.ration, b.rows[i].values.ration);
        EXPECT_EQ(a.rows[i].replicate, b.rows[i].replicate);
        EXPECT_EQ(a.rows[i].outcome.seed, b.rows[i].outcome.seed);
        EXPECT_EQ(a.rows[i].outcome.efficiency, b.rows[i].outcome.efficiency);
        EXPECT_EQ(a.rows[i].outcome.iterations, b.rows[i].outcome.iterations);
        EXPECT_EQ(a.rows[i].outcome.presentFood, b.rows[i].outcome.presentFood);
    }
    EXPECT_TRUE(a.histogram == b.histogram);
}

TEST(IndependentSweep, SameResultsWithOneOrThreeWorkers)
{
    // Random reseeds per run: the landscape itself depends on each run's seed.
    const IndependentSweepSettings settings = SmallSweep(1, 2);
    const IndependentSweepResult one = RunIndependentSweep(settings, 1);
    const IndependentSweepResult three = RunIndependentSweep(settings, 3);
    ExpectSameRows(one, three);
    EXPECT_EQ(one.runs, static_cast<std::int64_t>(one.rows.size()));
}

// The histogram has a row for each ration and a column for each efficiency. With increment 2,
// efficiencies of 40, 55 and 40 end a ration after three runs: one cell holds 2 and another 1.
TEST(IndependentSweep, EachRationEndsWhenItsCellReachesTheIncrement)
{
    const IndependentSweepResult result = RunIndependentSweep(SmallSweep(7, 2), 2);
    std::int64_t total = 0;
    for (std::int32_t ration = 1; ration <= 100; ++ration) {
        const auto& row = result.histogram[static_cast<std::size_t>(ration - 1)];
        std::int32_t runs = 0;
        std::int32_t atIncrement = 0;
        for (const std::int32_t count : row) {
            runs += count;
            EXPECT_LE(count, 2);
            atIncrement += count == 2 ? 1 : 0;
        }
        // Exactly one full cell: none would mean the ration stopped too early, two that it ran on
        // after the first was full.
        EXPECT_EQ(atIncrement, 1) << "ration " << ration;
        total += runs;
    }
    EXPECT_EQ(total, result.runs);
    // The last run of each ration is the one that completed its cell.
    for (std::size_t i = 0; i + 1 < result.rows.size(); ++i) {
        // A change of ration between neighbours marks the last run of a ration, which relies on
        // the rows being grouped by ration. The final ration has no neighbour after it and is
        // covered only by the counts above.
        if (result.rows[i].values.ration != result.rows[i + 1].values.ration) {
            const RunRecord& last = result.rows[i];
            EXPECT_EQ(result.histogram[static_cast<std::size_t>(last.values.ration - 1)]
                                      [static_cast<std::size_t>(last.outcome.efficiency)],
                      2);
        }
    }
}

TEST(IndependentSweep, RunsHaveDistinctSeedsAndStartFromTheSameFood)
{
    const IndependentSweepResult result = RunIndependentSweep(SmallSweep(7, 3), 2);
    std::set<std::int64_t> seeds;
    for (const RunRecord& row : result.rows) {
        seeds.insert(row.outcome.seed);
        // Food eaten by an earlier run and not restored would make this smaller.
        EXPECT_EQ(row.outcome.beginFood, 1839705) << "a fresh cone every run";
        EXPECT_TRUE(row.outcome.error.empty());
    }
    // A set drops duplicates, so equal sizes mean that no two runs shared a seed.
    EXPECT_EQ(seeds.size(), result.rows.size());
}

// After one run a cell already holds 1, which is past an increment of 0, so each of the 100
// rations ends with its first replicate.
TEST(IndependentSweep, ZeroIncrementTakesOneRunPerRation)
{
    const IndependentSweepResult result = RunIndependentSweep(SmallSweep(0, 0), 2);
    EXPECT_EQ(result.runs, 100);
    for (const RunRecord& row : result.rows) {
        EXPECT_EQ(row.replicate, 1);
        EXPECT_EQ(row.outcome.efficiency, 0) << "nothing to eat on the zero landscape";
    }
}

} // namespace
} // namespace morvale
