#include "experiments/FreshRun.hpp"
#include "engine/StateHash.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvale {
namespace {

using test::PrintTo;

constexpr std::int32_t Random = 1;
constexpr std::int32_t Cone = 7;
constexpr std::int32_t Funnel = 8;
constexpr std::int32_t MaximumFood = 0;
constexpr std::int32_t StayPut = 1;
constexpr std::int32_t Diverge = 4;

struct RunBeforeCase {
    std::string name;
    PlanPoint before;           // what the runner ran last, leaving its grids full of another run
    PlanPoint point;            // the run compared with the same run in a new runner
    std::int32_t maxIterations; // 0: none
    // Whether the reused runner's run ends with every tie-break drawn: a long run before makes
    // the next draw its whole table at its start (a short run here ends before it would).
    bool wholeTableAtEnd;
};

FreshRunSettings SettingsFor(const PlanPoint& point, std::int64_t seed, std::int32_t maxIterations)
{
    FreshRunSettings settings;
    settings.point = point;
    settings.seed = seed;
    if (maxIterations > 0) {
        settings.maxIterations = maxIterations;
    }
    return settings;
}

class RunAfterAnother : public ::testing::TestWithParam<RunBeforeCase> {};

// A renewed world keeps the food, occupancy and tie-break cells of the run before (they are
// not zeroed again) and whether that run was long (so this one may draw its tie-breaks at
// once): a run must still come out exactly as in a new runner, down to the hash of its grids.
TEST_P(RunAfterAnother, EndsAsInANewRunner)
{
    const RunBeforeCase& row = GetParam();
    FreshRunner reused;
    reused.Run(SettingsFor(row.before, 11, 4000));
    const RunFigures again = reused.Run(SettingsFor(row.point, 5, row.maxIterations));

    FreshRunner fresh;
    const RunFigures first = fresh.Run(SettingsFor(row.point, 5, row.maxIterations));

    EXPECT_EQ(again.iterations, first.iterations);
    EXPECT_EQ(again.presentFood, first.presentFood);
    EXPECT_EQ(again.meanSurvival, first.meanSurvival);
    EXPECT_EQ(again.stddevSurvival, first.stddevSurvival);
    EXPECT_EQ(StateHashText(reused.LastWorld()), StateHashText(fresh.LastWorld()));
    EXPECT_EQ(reused.LastWorld().TieBreaksComplete, row.wholeTableAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunAfterAnother,
    ::testing::Values(
        // 50 agents for 4,000 iterations draw the whole tie-break table and mark cells all over.
        RunBeforeCase{"LongCrowdedRunThenShortCone",
                      PlanPoint{Random, MaximumFood, 50, 1, 15, {}, 1},
                      PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 30}, 0, true},
        RunBeforeCase{"ShortRunThenConeDrawingTiesOnDemand",
                      PlanPoint{Cone, StayPut, 5, 1, 15, {}, 30},
                      PlanPoint{Cone, MaximumFood, 5, 1, 15, {}, 3}, 2000, false},
        RunBeforeCase{"ConeThenLongFunnel", PlanPoint{Cone, Diverge, 40, 1, 15, {}, 1},
                      PlanPoint{Funnel, MaximumFood, 20, 1, 15, {}, 1}, 3000, true}),
    test::RowName());

} // namespace
} // namespace morvale
