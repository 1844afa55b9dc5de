// The state hash: one change anywhere in the simulated state changes it, wall-clock times do
// not, and the fast forms of the engine (tie-breaks drawn on demand) hash like the plain forms
// that draw every tie-break.
#include "engine/StateHash.hpp"
#include "engine/RunLoop.hpp"
#include "engine/TieBreaks.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace morvale {
namespace {

using test::PrintTo;

// Ration 3 runs long enough for the fast form to draw every tie-break at once; ration 10 with
// five agents stays short, so most tie-breaks are still waiting to be drawn at the end.
std::unique_ptr<World> RunToTheEnd(bool reference, std::int32_t ration, std::int32_t population)
{
    auto world = MakeWorld();
    FixedClock clock(1234);
    world->SeedClock = &clock;
    world->Policy.referenceForms = reference;
    world->ResourceChoice = 7; // Cone
    world->Ration = ration;
    world->Population = population;
    FakeWindow window;
    SingleRun(*world, window);
    world->SeedClock = &World::DefaultClock();
    return world;
}

TEST(StateHash, FastAndPlainFormsOfARunHashAlike)
{
    for (const auto& [ration, population] : {std::pair{3, 12}, std::pair{10, 5}}) {
        const auto fast = RunToTheEnd(false, ration, population);
        const auto plain = RunToTheEnd(true, ration, population);
        ASSERT_TRUE(fast->TieBreaksOnDemand);
        ASSERT_FALSE(plain->TieBreaksOnDemand);
        EXPECT_EQ(StateHash(*fast), StateHash(*plain)) << "ration " << ration;
        EXPECT_EQ(StateHashText(*fast).size(), 16U);
    }
}

struct Change {
    std::string name;
    std::function<void(World&)> apply;
    bool changesHash;
};

class StateHashChange : public ::testing::TestWithParam<Change> {};

TEST_P(StateHashChange, ChangesTheHashOnlyForSimulatedState)
{
    const auto before = RunToTheEnd(false, 10, 5);
    // Some tie-breaks must still be waiting, or the base they are drawn from would not matter.
    ASSERT_FALSE(before->TieBreaksComplete);
    auto after = std::make_unique<World>(*before);
    GetParam().apply(*after);
    if (GetParam().changesHash) {
        EXPECT_NE(StateHash(*before), StateHash(*after));
    } else {
        EXPECT_EQ(StateHash(*before), StateHash(*after));
    }
}

INSTANTIATE_TEST_SUITE_P(
    OneValue, StateHashChange,
    ::testing::Values(
        Change{"FoodInTheLastCell", [](World& w) { ++w.ResourceGrid[399][399]; }, true},
        Change{"FoodAtXOneYZero", [](World& w) { ++w.ResourceGrid[1][0]; }, true},
        Change{"Occupancy", [](World& w) { ++w.OccupancyGrid[5][7]; }, true},
        // A tie-break cell already drawn, or one still waiting to be drawn.
        Change{"TieBreakDrawn",
               [](World& w) {
                   TieBreakAt(w, 200, 200);
                   ++w.TieBreakGrid[200][200];
               },
               true},
        Change{"TieBreakBase", [](World& w) { ++w.TieBreakBase; }, true},
        Change{"StatsCell", [](World& w) { ++w.StatsGrid[99][0]; }, true},
        Change{"SeasonGrid", [](World& w) { ++w.SeasonGrids[3][0][399]; }, true},
        Change{"AgentPosition", [](World& w) { ++w.Agents[49].y; }, true},
        Change{"AgentDeath", [](World& w) { ++w.Agents[0].deathIteration; }, true},
        Change{"Generator", [](World& w) { w.Generator.NextRaw(); }, true},
        Change{"UniformSource", [](World& w) { w.Uniform.Next(); }, true},
        Change{"Iterations", [](World& w) { ++w.Iterations; }, true},
        Change{"PhaseCounter", [](World& w) { ++w.PhaseCounter; }, true},
        Change{"DirectedTurn", [](World& w) { w.DirectedTurn ^= 1U; }, true},
        Change{"SurvivalSumByOneUlp",
               [](World& w) { w.SurvivalSum = std::nextafter(w.SurvivalSum, 1e30L); }, true},
        Change{"Runs", [](World& w) { ++w.Runs; }, true},
        Change{"WallClockTimes",
               [](World& w) {
                   w.RunsStartTime += 1;
                   w.RunsElapsed += 1;
               },
               false},
        Change{"PausedFlag", [](World& w) { w.Paused = 1; }, false}),
    test::RowName());

} // namespace
} // namespace morvale
