// A quiet run (KnownAtStart::quiet: a window whose pump does nothing, as a fresh run's) may make
// its iterations in one call of the step and take its end food from what its agents ate: it must
// end exactly as the same run through the loop's every question and a scan of the grid, down to
// the state hash, the stop question's askings and the iteration it stopped at.
#include "engine/RunLoop.hpp"
#include "engine/StateHash.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/NamedRows.hpp"
#include "world/NullWindow.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

constexpr std::int32_t Cone = 7;
constexpr std::int32_t Funnel = 8;
constexpr std::int32_t MaximumFood = 0;
constexpr std::int32_t StayPut = 1;
constexpr std::int32_t InAndMaximum = 5;

struct QuietCase {
    std::string name;
    std::int32_t landscape;
    std::int32_t move;
    std::int32_t population;
    std::int32_t ration;
    // Whether the run draws its whole tie-break table at its start (after a long run), or on
    // demand until it has made enough steps.
    bool wholeTableAtStart;
    std::int32_t maxIterations; // 0: none
    std::int32_t stopAtAsking;  // 0: no stop question
};

struct Made {
    std::unique_ptr<World> world = MakeWorld();
    RunEnd end = RunEnd::NoneLiving;
    int askings = 0;
};

std::unique_ptr<Made> MakeRun(const QuietCase& row, bool quiet)
{
    auto made = std::make_unique<Made>();
    World& world = *made->world;
    world.ResourceChoice = row.landscape;
    world.MoveChoice = row.move;
    world.Population = row.population;
    world.Ration = row.ration;
    world.SeedSecondOverride = 17;
    world.LastRunWasLong = row.wholeTableAtStart;
    GenerateLandscape(world, LandscapeSettings{});

    const std::function<bool()> stopAsked = [&made, &row] {
        return ++made->askings == row.stopAtAsking;
    };
    RunLimits limits;
    if (row.maxIterations > 0) {
        limits.maxIterations = row.maxIterations;
    }
    if (row.stopAtAsking > 0) {
        limits.stopAsked = &stopAsked;
    }
    KnownAtStart known;
    // Both landscapes' food lies between 0 and a few thousand.
    known.quiet = quiet;
    known.foodFitsWideSearch = quiet;
    NullWindow window;
    made->end = PlaceAndMeasureRun(world, window, limits, known);
    return made;
}

std::int32_t SumOfGrid(const World& world)
{
    std::uint32_t total = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            total += static_cast<std::uint32_t>(cell);
        }
    }
    return static_cast<std::int32_t>(total);
}

class QuietRun : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietRun, EndsAsTheRunAskingEveryQuestion)
{
    const QuietCase& row = GetParam();
    const auto quiet = MakeRun(row, true);
    const auto loud = MakeRun(row, false);
    const World& q = *quiet->world;
    const World& l = *loud->world;

    EXPECT_EQ(quiet->end, loud->end);
    EXPECT_EQ(quiet->askings, loud->askings);
    EXPECT_EQ(q.Iterations, l.Iterations);
    EXPECT_EQ(q.Living, l.Living);
    EXPECT_EQ(q.PresentFood, l.PresentFood);
    EXPECT_EQ(q.PresentFood, SumOfGrid(q));
    EXPECT_EQ(q.Efficiency, l.Efficiency);
    EXPECT_EQ(q.SurvivalSum, l.SurvivalSum);
    EXPECT_EQ(q.CurrentAgent, l.CurrentAgent);
    EXPECT_EQ(q.TargetX, l.TargetX);
    EXPECT_EQ(q.TargetY, l.TargetY);
    EXPECT_EQ(q.BestFood, l.BestFood);
    EXPECT_EQ(q.LastRunWasLong, l.LastRunWasLong);
    EXPECT_EQ(StateHashText(q), StateHashText(l));
    // The rows' runs do something: agents ate, and the shorter ones starved.
    EXPECT_LT(q.PresentFood, q.BeginFood);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, QuietRun,
    ::testing::Values(
        // Every step moves, the whole run by the one-call loop, until every agent has starved.
        QuietCase{"ConeRationOneWholeTable", Cone, MaximumFood, 10, 1, true, 0, 0},
        // Tie-breaks on demand first, then drawn whole mid-run and the loop taken from there.
        QuietCase{"ConeRationThreeOnDemandFirst", Cone, MaximumFood, 10, 3, false, 0, 0},
        QuietCase{"FunnelCrowded", Funnel, MaximumFood, 40, 2, true, 0, 0},
        // Agents die within a few iterations: the food of the cells they starved on leaves the
        // total.
        QuietCase{"ConeRationFortyStarves", Cone, MaximumFood, 10, 40, true, 0, 0},
        // Stopped inside the one-call loop, by the question and by the bound.
        QuietCase{"ConeStoppedByTheQuestion", Cone, MaximumFood, 10, 1, true, 0, 700},
        QuietCase{"ConeStoppedByTheBound", Cone, MaximumFood, 10, 1, true, 650, 0},
        QuietCase{"ConeBoundAndQuestion", Cone, MaximumFood, 10, 3, false, 30000, 20000},
        // Rules the one-call loop leaves to the loop's every question; the end food still
        // follows from the meals.
        QuietCase{"StayPutRuleLeftToTheLoop", Cone, StayPut, 10, 2, true, 0, 0},
        QuietCase{"TurningRuleLeftToTheLoop", Cone, InAndMaximum, 10, 2, true, 0, 0}),
    test::RowName());

} // namespace
} // namespace morvale
