// The engine's fast forms (tie-breaks on demand or drawn all at once, cached landscapes, the
// fast step and its branch-free maximum-food search) against its plain reference forms: same
// seeds, same landscapes and rules, and every statistic, grid cell, agent, the generator's final
// state and (where the run draws) the canvas must agree.
#include "engine/FastStep.hpp"
#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "engine/TieBreaks.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/FakeWindow.hpp"
#include "world/WideCode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>

namespace morvale {
namespace {

struct Outcome {
    std::unique_ptr<World> world;
    FakeWindow window;
};

// A season grid with some structure, so runs on the season landscapes do something.
void FillSeasons(World& world, std::int32_t scale)
{
    for (auto& grid : world.SeasonGrids) {
        for (std::int32_t x = 0; x < GridSize; ++x) {
            for (std::int32_t y = 0; y < GridSize; ++y) {
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                    (x * 7 + y * 3) % 13 * scale;
            }
        }
    }
}

// One row of runs: a short one drawn into a seen canvas, or a long one (past the point where the
// fast form draws every tie-break value) into a canvas nobody sees.
struct RunShape {
    std::int32_t ration;
    std::int32_t population;
    std::int64_t seed;
    std::int32_t lastIteration;
    bool canvasSeen;
    // Run a second time in the same world first (with the next seed), as a sweep does: after a
    // long run, the fast form draws the next run's whole table at its start.
    bool afterAnother = false;
    // Food on the season landscapes, times this.
    std::int32_t seasonScale = 1;
};

std::unique_ptr<Outcome> RunOnce(bool reference, std::int32_t landscape, std::int32_t move,
                                 const RunShape& shape, bool wide = true)
{
    auto outcome = std::make_unique<Outcome>();
    outcome->world = MakeWorld();
    World& world = *outcome->world;
    FixedClock clock(shape.seed);
    world.SeedClock = &clock;
    world.Policy.referenceForms = reference;
    world.Policy.wideCode = wide;
    world.ResourceChoice = landscape;
    world.MoveChoice = move;
    world.Ration = shape.ration;
    world.Population = shape.population;
    FillSeasons(world, shape.seasonScale);
    outcome->window.canvasSeen = shape.canvasSeen;
    const std::int32_t lastIteration = shape.lastIteration;
    outcome->window.onPump = [&world, lastIteration](int) {
        if (world.Iterations > lastIteration) {
            world.StopRequested = 1;
        }
    };
    if (shape.afterAnother) {
        SingleRun(world, outcome->window);
        clock.Set(shape.seed + 1);
        // The pump before the next run's first iteration must not see this run's count.
        world.Iterations = 0;
    }
    SingleRun(world, outcome->window);
    world.SeedClock = &World::DefaultClock();
    return outcome;
}

void ExpectSameRun(const World& fast, const World& reference)
{
    EXPECT_EQ(fast.Iterations, reference.Iterations);
    EXPECT_EQ(fast.BeginFood, reference.BeginFood);
    EXPECT_EQ(fast.PresentFood, reference.PresentFood);
    EXPECT_EQ(fast.Efficiency, reference.Efficiency);
    EXPECT_EQ(fast.SurvivalSum, reference.SurvivalSum);
    EXPECT_EQ(fast.SurvivalSquareSum, reference.SurvivalSquareSum);
    EXPECT_EQ(fast.Living, reference.Living);
    EXPECT_EQ(fast.CurrentAgent, reference.CurrentAgent);
    EXPECT_EQ(fast.TargetX, reference.TargetX);
    EXPECT_EQ(fast.TargetY, reference.TargetY);
    EXPECT_EQ(fast.BestFood, reference.BestFood);
    EXPECT_EQ(fast.Generator.State(), reference.Generator.State());
    EXPECT_TRUE(fast.ResourceGrid == reference.ResourceGrid);
    EXPECT_TRUE(fast.OccupancyGrid == reference.OccupancyGrid);
    for (std::size_t i = 0; i < MaxAgents; ++i) {
        EXPECT_EQ(fast.Agents[i].x, reference.Agents[i].x) << "agent " << i;
        EXPECT_EQ(fast.Agents[i].y, reference.Agents[i].y) << "agent " << i;
        EXPECT_EQ(fast.Agents[i].alive, reference.Agents[i].alive) << "agent " << i;
        EXPECT_EQ(fast.Agents[i].deathIteration, reference.Agents[i].deathIteration);
    }
    // Every tie-break value the fast form drew is the one the full set of draws holds.
    for (std::size_t x = 0; x < GridSize; ++x) {
        for (std::size_t y = 0; y < GridSize; ++y) {
            const std::int32_t drawn = fast.TieBreakGrid[x][y];
            if (drawn >= 0) {
                ASSERT_EQ(drawn, reference.TieBreakGrid[x][y]) << "cell " << x << ", " << y;
            }
        }
    }
}

// Blocks where only the rarest rules decide: keys (food and tie-break) exactly equal, and an own
// cell whose key is the lowest there is. One maximum-food agent at (200, 200) with every
// tie-break drawn steps once in each form; the cell it goes to must be the same.
struct Block {
    const char* name;
    std::int32_t ownFood; // after eating (ration 0)
    std::int32_t ownTie;
    // Neighbours in scan order (column by column), own cell skipped: food, tie-break, held.
    std::array<std::array<std::int32_t, 3>, 8> neighbours;
    std::int32_t expectedX;
    std::int32_t expectedY;
};

std::pair<std::int32_t, std::int32_t> StepInBlock(const Block& block, bool reference,
                                                  bool wide = true)
{
    constexpr std::int32_t Home = 200;
    auto world = MakeWorld();
    FakeWindow window;
    world->Policy.referenceForms = reference;
    world->Policy.wideCode = wide;
    world->MoveChoice = 0;
    world->Ration = 0;
    world->Population = 1;
    world->Living = 1;
    ClearOccupancy(*world);
    RandomizeTieBreaksOnDemand(*world);
    CompleteTieBreaks(*world);
    world->Agents[0] = Agent{Home, Home, 1, 0};
    world->OccupancyGrid[Home][Home] = 0;
    world->ResourceGrid[Home][Home] = block.ownFood;
    world->TieBreakGrid[Home][Home] = block.ownTie;
    std::size_t next = 0;
    for (std::size_t i = Home - 1; i <= Home + 1; ++i) {
        for (std::size_t j = Home - 1; j <= Home + 1; ++j) {
            if (i == Home && j == Home) {
                continue;
            }
            const auto& [food, tie, held] = block.neighbours[next++];
            world->ResourceGrid[i][j] = food;
            world->TieBreakGrid[i][j] = tie;
            world->OccupancyGrid[i][j] = held != 0 ? 7 : -1;
        }
    }
    CheckFoodForWideSearch(*world);
    if (reference) {
        world->CurrentAgent = 0;
        StepAgent(*world, window);
    } else {
        StepAgentsFast(*world, window, 1, false);
    }
    return {world->Agents[0].x, world->Agents[0].y};
}

TEST(FastSearch, KeepsTheOwnCellAndScanOrderOnExactlyEqualKeys)
{
    const Block blocks[] = {
        {"a free neighbour equal to the own cell",
         5,
         9,
         {{{5, 9, 0}, {5, 9, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {5, 9, 0}, {1, 0, 0}}},
         200,
         200},
        {"two equal neighbours above the own cell",
         5,
         9,
         {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {6, 3, 0}, {1, 0, 0}, {6, 3, 0}, {1, 0, 0}, {1, 0, 0}}},
         200,
         199},
        {"an own cell with key 0 among held cells",
         0,
         0,
         {{{0, 0, 1}, {0, 0, 1}, {9, 5, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
         200,
         200},
        {"an own cell with key 0 and a free neighbour with key 0",
         0,
         0,
         {{{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
         200,
         200},
        {"a greater tie-break on equal food",
         5,
         9,
         {{{5, 8, 0},
           {5, 10, 1},
           {5, 11, 0},
           {4, 99, 0},
           {5, 11, 0},
           {1, 0, 0},
           {1, 0, 0},
           {1, 0, 0}}},
         199,
         201},
        {"food at both ends of the wide keys' range",
         0,
         9,
         {{{-WideKeyFoodLimit, 9, 0},
           {WideKeyFoodLimit - 2, 5, 0},
           {1, 0, 0},
           {WideKeyFoodLimit - 1, 3, 0},
           {WideKeyFoodLimit - 1, 2, 0},
           {1, 0, 0},
           {1, 0, 0},
           {1, 0, 0}}},
         200,
         199},
        {"food beyond the wide keys' range",
         5,
         9,
         {{{1, 0, 0},
           {WideKeyFoodLimit, 5, 0},
           {1, 0, 0},
           {WideKeyFoodLimit - 1, 7, 0},
           {1, 0, 0},
           {1, 0, 0},
           {1, 0, 0},
           {1, 0, 0}}},
         199,
         200},
    };
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.name);
        const auto expected = std::make_pair(block.expectedX, block.expectedY);
        EXPECT_EQ(StepInBlock(block, true), expected) << "reference";
        EXPECT_EQ(StepInBlock(block, false), expected) << "fast";
        EXPECT_EQ(StepInBlock(block, false, false), expected) << "fast, plain keyed search";
    }
}

// Food far beyond the wide search's keys, from the landscape or grown by a ration below 0: the
// fast form must notice and search without them.
TEST(FastSearch, AgreesWithReferenceWhereFoodLeavesTheWideKeysRange)
{
    constexpr std::int32_t Fall = 11;
    const std::int32_t longRun = 3 * SearchPolicy().stepsBeforeFullTieBreaks / 40;
    const RunShape shapes[] = {
        {0, 40, 21, longRun, false, true, 100'000'000},
        {-(WideKeyFoodLimit / 4), 40, 22, longRun, false, true},
    };
    for (const RunShape& shape : shapes) {
        SCOPED_TRACE(::testing::Message()
                     << "ration " << shape.ration << ", food scale " << shape.seasonScale);
        const auto fast = RunOnce(false, Fall, 0, shape);
        const auto reference = RunOnce(true, Fall, 0, shape);
        ExpectSameRun(*fast->world, *reference->world);
    }
}

TEST(FastSearch, TakesTheWideKeysOnlyWhereFoodAndRationFitThem)
{
    struct Case {
        const char* name;
        std::int32_t food;
        std::int32_t ration;
        bool fits;
    };
    const Case cases[] = {
        {"food and ration at the low ends", -WideKeyFoodLimit, 0, true},
        {"food and ration at the high ends", WideKeyFoodLimit - 1, WideKeyFoodLimit - 1, true},
        {"food just below the range", -WideKeyFoodLimit - 1, 0, false},
        {"food just above the range", WideKeyFoodLimit, 0, false},
        {"the largest food", std::numeric_limits<std::int32_t>::max(), 0, false},
        {"a ration below 0, which feeds the cell", 0, -1, false},
        {"a ration past the range", 0, WideKeyFoodLimit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = MakeWorld();
        world->ResourceGrid[123][45] = c.food;
        world->Ration = c.ration;
        CheckFoodForWideSearch(*world);
        EXPECT_EQ(world->FoodFitsWideSearch, c.fits);
    }
}

class FastForms : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(FastForms, AgreeWithReferenceFormsOnEveryMoveRuleAndSeveralSeeds)
{
    const std::int32_t landscape = GetParam();
    // The long rows run well past stepsBeforeFullTieBreaks agent steps where the landscape feeds
    // them (ration 0 always does), so the search over the whole tie-break table is compared too,
    // in the middle of the grid and at its edges.
    const std::int32_t longRun = 3 * SearchPolicy().stepsBeforeFullTieBreaks / 40;
    const RunShape shapes[] = {
        {1, 12, 11, 400, true},      {3, 12, 12, 400, true},     {6, 12, 13, 400, true},
        {1, 50, 14, longRun, false}, {0, 40, 15, longRun, true}, {0, 30, 16, longRun, false, true},
    };
    for (std::int32_t move = 0; move < static_cast<std::int32_t>(MoveRuleCount); ++move) {
        for (const RunShape& shape : shapes) {
            SCOPED_TRACE(::testing::Message()
                         << "move " << move << ", ration " << shape.ration << ", population "
                         << shape.population << ", seed " << shape.seed);
            const auto fast = RunOnce(false, landscape, move, shape);
            const auto reference = RunOnce(true, landscape, move, shape);
            ExpectSameRun(*fast->world, *reference->world);
            if (!shape.canvasSeen && SearchPolicy().WideCodeInUse()) {
                // The long rows again with the plain paths this processor would skip.
                const auto plain = RunOnce(false, landscape, move, shape, false);
                SCOPED_TRACE("plain paths");
                ExpectSameRun(*plain->world, *reference->world);
            }
            if (shape.canvasSeen) {
                EXPECT_TRUE(std::equal(fast->window.canvas.Data(),
                                       fast->window.canvas.Data() +
                                           FakeWindow::ClientWidth * FakeWindow::ClientHeight,
                                       reference->window.canvas.Data()))
                    << "the fast step draws what the reference step draws";
            }
            ASSERT_FALSE(HasFailure());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLandscapes, FastForms, ::testing::Range(0, 15),
                         [](const ::testing::TestParamInfo<std::int32_t>& row) {
                             std::string name(
                                 ResourceGenerators[static_cast<std::size_t>(row.param)].cliName);
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace morvale
