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
constexpr std::int32_t Patches = 9;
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
        // Patches adds to the grid: the Cone's food must be gone first.
        RunBeforeCase{"ConeThenPatches",
                      PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 30},
                      PlanPoint{Patches, MaximumFood, 12, 4, 20, {}, 1},
                      300,
                      false,
                      {},
                      {}},
        // Short runs on one landscape: the marks and the tie-breaks drawn on demand that the run
        // before left are undone cell by cell, and the landscape's food figures are known.
        RunBeforeCase{"ShortConeThenShortCone",
                      PlanPoint{Cone, MaximumFood, 30, 1, 15, {}, 20},
                      PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 5},
                      1500,
                      false,
                      {},
                      {}},
        RunBeforeCase{"WinterThenSpring",
                      PlanPoint{Winter, MaximumFood, 10, 1, 15, {}, 1},
                      PlanPoint{Spring, MaximumFood, 10, 1, 15, {}, 1},
                      3000,
                      true,
                      {Season::Winter},
                      {Season::Spring, Season::Summer}}),
    test::RowName());

// Runs on one formula landscape after each other: from the second on, the runner copies back only
// the cells the run before may have eaten from (a block about each agent's last cell, as far as
// it can have moved). Each run must end as in a new runner, its grid included (the state hash),
// whether the run before ended with agents dead or alive, moved far or not at all, had more or
// fewer agents, or was stopped by its bound or by the question.
TEST(FreshRunner, RunsOnOneFormulaLandscapeEachEndAsInANewRunner)
{
    struct Step {
        PlanPoint point;
        std::int32_t maxIterations; // 0: none
        int stopAtAsking;           // 0: no stop question
    };
    constexpr std::int32_t RandomWalk = 2;
    constexpr std::int32_t Converge = 3;
    const std::vector<Step> steps{
        {PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 40}, 0, 0},
        {PlanPoint{Cone, MaximumFood, 50, 1, 15, {}, 20}, 0, 0},
        {PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 2}, 3000, 0},
        {PlanPoint{Cone, RandomWalk, 30, 1, 15, {}, 3}, 0, 400},
        {PlanPoint{Cone, MaximumFood, 5, 1, 15, {}, 60}, 0, 0},
        {PlanPoint{Cone, Converge, 20, 1, 15, {}, 1}, 250, 0},
        {PlanPoint{Cone, StayPut, 12, 1, 15, {}, 4}, 0, 0},
        // Every agent steps away from the centre at every iteration: its first meal lies as far
        // from its last cell as it had iterations.
        {PlanPoint{Cone, Diverge, 10, 1, 15, {}, 1}, 30, 0},
        {PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 5}, 0, 0},
        {PlanPoint{Cone, Diverge, 10, 1, 15, {}, 1}, 0, 40},
        // Stopped before its first iteration: no agent ate.
        {PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 1}, 0, 1},
        {PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 5}, 0, 0},
    };
    FreshRunner reused;
    std::int64_t seed = 20;
    for (const Step& step : steps) {
        FreshRunSettings settings = SettingsFor(step.point, ++seed, step.maxIterations, {});
        int askings = 0;
        if (step.stopAtAsking > 0) {
            settings.stopAsked = [&askings, &step] { return ++askings == step.stopAtAsking; };
        }
        const RunFigures again = reused.Run(settings);
        askings = 0;
        FreshRunner fresh;
        const RunFigures first = fresh.Run(settings);
        EXPECT_EQ(again.iterations, first.iterations) << "seed " << seed;
        EXPECT_EQ(again.presentFood, first.presentFood) << "seed " << seed;
        EXPECT_EQ(StateHashText(reused.LastWorld()), StateHashText(fresh.LastWorld()))
            << "seed " << seed;
    }
}

// A run that failed leaves nothing known of its grids: the run after it must clear the marks
// and tie-breaks of the run before the failure, which the failed run never placed.
TEST(FreshRunner, RunAfterAFailedRunEndsAsInANewRunner)
{
    const PlanPoint crowded{Cone, MaximumFood, 50, 1, 15, {}, 20};
    const PlanPoint noPatches{Patches, MaximumFood, 10, 0, 15, {}, 1};
    const PlanPoint compared{Cone, MaximumFood, 10, 1, 15, {}, 5};
    FreshRunner reused;
    reused.Run(SettingsFor(crowded, 11, 1500, {}));
    EXPECT_FALSE(reused.Run(SettingsFor(noPatches, 12, 0, {})).error.empty());
    const RunFigures again = reused.Run(SettingsFor(compared, 5, 1500, {}));

    FreshRunner fresh;
    const RunFigures first = fresh.Run(SettingsFor(compared, 5, 1500, {}));
    EXPECT_EQ(again.iterations, first.iterations);
    EXPECT_EQ(again.presentFood, first.presentFood);
    EXPECT_EQ(StateHashText(reused.LastWorld()), StateHashText(fresh.LastWorld()));
}

// A capped run's figures as `morvale-cli run ... --max-iterations N --json` gave them while the
// bound was still applied by a window's pump: the bound, now a value of the loop, must stop the
// run at the same iteration (N + 1 begun, not stepped).
struct CappedCase {
    std::string name;
    PlanPoint point;
    std::int64_t seed;
    std::int32_t maxIterations;
    std::int32_t beginFood;
    std::int32_t presentFood;
    std::int32_t iterations;
    std::int32_t days;
    std::int32_t meanSurvival;
    bool hitMaxIterations;
};

class CappedRun : public ::testing::TestWithParam<CappedCase> {};

TEST_P(CappedRun, GivesTheFiguresOfTheWindowStoppedRun)
{
    const CappedCase& row = GetParam();
    FreshRunner runner;
    const RunFigures figures = runner.Run(SettingsFor(row.point, row.seed, row.maxIterations, {}));
    EXPECT_EQ(figures.beginFood, row.beginFood);
    EXPECT_EQ(figures.presentFood, row.presentFood);
    EXPECT_EQ(figures.iterations, row.iterations);
    EXPECT_EQ(figures.days, row.days);
    EXPECT_EQ(figures.meanSurvival, row.meanSurvival);
    EXPECT_EQ(figures.hitMaxIterations, row.hitMaxIterations);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, CappedRun,
    ::testing::Values(CappedCase{"ConeRationThree", PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 3},
                                 1, 100, 1839705, 1837003, 101, 0, 0, true},
                      CappedCase{"PatchesFourWide",
                                 PlanPoint{Patches, MaximumFood, 12, 4, 20, {}, 1}, 3, 2500,
                                 1830000, 1817500, 2501, 5, 0, true},
                      // Every agent dies in the first iteration, long before the bound.
                      CappedCase{"EndsBeforeTheBound",
                                 PlanPoint{Cone, MaximumFood, 10, 1, 15, {}, 30}, 1, 100000,
                                 1839705, 1839592, 1, 0, 1, false}),
    test::RowName());

// The stop question stops a run where the window's Stop would, and it is no bound: the run
// stopped at the question's 51st asking (the pump of iteration 50) is the run capped at 49, but
// it did not hit a bound.
TEST(FreshRunStopQuestion, StopsAsTheBoundBeforeWouldButIsNoBound)
{
    const PlanPoint point{Cone, MaximumFood, 10, 1, 15, {}, 3};
    FreshRunner runner;
    const RunFigures capped = runner.Run(SettingsFor(point, 1, 49, {}));
    FreshRunSettings asked = SettingsFor(point, 1, 0, {});
    int askings = 0;
    asked.stopAsked = [&askings] { return ++askings == 51; };
    const RunFigures stopped = runner.Run(asked);

    EXPECT_EQ(stopped.iterations, 50);
    EXPECT_EQ(stopped.iterations, capped.iterations);
    EXPECT_EQ(stopped.presentFood, capped.presentFood);
    EXPECT_TRUE(capped.hitMaxIterations);
    EXPECT_FALSE(stopped.hitMaxIterations);
    EXPECT_EQ(askings, 51);
}

} // namespace
} // namespace morvale
