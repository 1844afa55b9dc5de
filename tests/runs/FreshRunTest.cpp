#include "runs/FreshRun.hpp"
#include "engine/StateHash.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

constexpr std::int32_t Random = 1;
constexpr std::int32_t Cone = 7;
constexpr std::int32_t Funnel = 8;
constexpr std::int32_t Winter = 12;
constexpr std::int32_t Spring = 13;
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
    // The seasons given a picture's grid in the run before and in the compared run (a renewed
    // world zeroes only the season grids the run before was given).
    std::vector<Season> seasonsBefore;
    std::vector<Season> seasonsNow;
};

// A season grid as a picture gives it: food 0 to 12.
const Grid& SeasonPicture()
{
    static const std::unique_ptr<Grid> grid = [] {
        auto made = std::make_unique<Grid>();
        for (std::size_t x = 0; x < GridSize; ++x) {
            for (std::size_t y = 0; y < GridSize; ++y) {
                (*made)[x][y] = static_cast<std::int32_t>((7 * x + 3 * y) % 13);
            }
        }
        return made;
    }();
    return *grid;
}

FreshRunSettings SettingsFor(const PlanPoint& point, std::int64_t seed, std::int32_t maxIterations,
                             const std::vector<Season>& seasons)
{
    FreshRunSettings settings;
    settings.point = point;
    settings.seed = seed;
    if (maxIterations > 0) {
        settings.maxIterations = maxIterations;
    }
    for (const Season season : seasons) {
        settings.seasonGrids[static_cast<std::size_t>(season)] = &SeasonPicture();
    }
    // Every given grid goes into the world, not only the landscape's own.
    settings.everySeason = true;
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
    reused.Run(SettingsFor(row.before, 11, 4000, row.seasonsBefore));
    const RunFigures again =
        reused.Run(SettingsFor(row.point, 5, row.maxIterations, row.seasonsNow));

    FreshRunner fresh;
    const RunFigures first =
        fresh.Run(SettingsFor(row.point, 5, row.maxIterations, row.seasonsNow));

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
                      PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 30},
                      0,
                      true,
                      {},
                      {}},
        RunBeforeCase{"ShortRunThenConeDrawingTiesOnDemand",
                      PlanPoint{Cone, StayPut, 5, 1, 15, {}, 30},
                      PlanPoint{Cone, MaximumFood, 5, 1, 15, {}, 3},
                      2000,
                      false,
                      {},
                      {}},
        RunBeforeCase{"ConeThenLongFunnel",
                      PlanPoint{Cone, Diverge, 40, 1, 15, {}, 1},
                      PlanPoint{Funnel, MaximumFood, 20, 1, 15, {}, 1},
                      3000,
                      true,
                      {},
                      {}},
        // The season grids are in the state hash: one left from the run before would show.
        RunBeforeCase{"ThreeSeasonsThenCone",
                      PlanPoint{Winter, MaximumFood, 10, 1, 15, {}, 1},
                      PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 30},
                      0,
                      true,
                      {Season::Fall, Season::Winter, Season::Summer},
                      {}},
        RunBeforeCase{"WinterThenSpring",
                      PlanPoint{Winter, MaximumFood, 10, 1, 15, {}, 1},
                      PlanPoint{Spring, MaximumFood, 10, 1, 15, {}, 1},
                      3000,
                      true,
                      {Season::Winter},
                      {Season::Spring, Season::Summer}}),
    test::RowName());

} // namespace
} // namespace morvale
