#include "records/RunRecord.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace morvale {
namespace {

// A world left by the third run of a sweep that started at iteration 10: one agent died in an
// earlier run (iteration 5), two in this one (12 and 20), one lives on.
std::unique_ptr<World> SweepWorldAfterRun()
{
    auto world = MakeWorld();
    world->Population = 4;
    world->Iterations = 30;
    world->BeginFood = 900;
    world->PresentFood = 300;
    world->Efficiency = 66;
    const std::array<std::pair<std::int32_t, std::int32_t>, 4> agents{
        {{0, 5}, {0, 12}, {0, 20}, {1, 0}}};
    for (std::size_t i = 0; i < agents.size(); ++i) {
        world->Agents[i].alive = agents[i].first;
        world->Agents[i].deathIteration = agents[i].second;
    }
    // What the world's own sums say for the whole sweep; a sweep's run must not read them.
    world->SurvivalSum = 1e6;
    world->SurvivalSquareSum = 1e12;
    return world;
}

TEST(MeasureSweepRun, CountsOnlyThisRunsIterationsAndDeaths)
{
    const auto world = SweepWorldAfterRun();
    const RunFigures figures = MeasureSweepRun(*world, 10);
    EXPECT_EQ(figures.iterations, 20);
    EXPECT_EQ(figures.days, 0);
    EXPECT_EQ(figures.beginFood, 900);
    EXPECT_EQ(figures.presentFood, 300);
    EXPECT_EQ(figures.efficiency, 66);
    // Lived 2 and 10 iterations: sum 12 over 4 agents; variance (104 - 144 / 4) / 3 = 22.
    EXPECT_EQ(figures.meanSurvival, 3);
    EXPECT_EQ(figures.stddevSurvival, 4);
    EXPECT_TRUE(figures.error.empty());
}

TEST(MeasureRun, ReadsTheWorldsOwnSumsAndNamesASurvivalThatCannotBeComputed)
{
    auto world = MakeWorld();
    world->Population = 1;
    world->Iterations = 1250;
    world->SurvivalSum = 7;
    world->SurvivalSquareSum = 50; // numerator 50 - 49 = 1 over population - 1 = 0
    const RunFigures figures = MeasureRun(*world);
    EXPECT_EQ(figures.iterations, 1250);
    EXPECT_EQ(figures.days, 2);
    EXPECT_EQ(figures.meanSurvival, 7);
    EXPECT_EQ(figures.stddevSurvival, 0);
    EXPECT_FALSE(figures.error.empty());
}

} // namespace
} // namespace morvale
