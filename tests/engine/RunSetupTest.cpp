/*
 * Tests the steps that prepare a run: placing agents, drawing tie-breaks, clearing agents and
 * occupancy, and measuring the food and how much was eaten. The grid tests share a fixture whose
 * fresh world seeds its generator from a fixed clock, so drawn numbers can be compared exactly.
 * Order matters: occupancy is cleared before agents are placed, and tie-breaks carry on the
 * sequence that placement started.
 */
#include "engine/RunSetup.hpp"
#include "support/Cell.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

class RunSetupTest : public ::testing::Test {
protected:
    // The world is given only the address of the clock, so the clock member is declared before the
    // world and outlives it.
    void SetUp() override { world->SeedClock = &clock; }

    void FillFood(std::int32_t value)
    {
        for (auto& column : world->ResourceGrid) {
            column.fill(value);
        }
    }

    FixedClock clock{0}; // seeding with 0 restarts the generator's start sequence
    std::unique_ptr<World> world = MakeWorld();
};

TEST_F(RunSetupTest, PlaceAgentsReseedsAndDrawsColumnThenRow)
{
    world->Generator.NextRaw(); // a placement must not depend on earlier draws
    world->Population = 3;
    ClearOccupancy(*world);
    PlaceAgents(*world);

    // Two draws for each agent, x before y: the first two give 346 and 78. Swapping the axes or
    // drawing all columns first would change these cells.
    const Cell expected[] = {{346, 78}, {40, 396}, {374, 358}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Agent& agent = world->Agents[i];
        EXPECT_EQ((Cell{agent.x, agent.y}), expected[i]) << i;
        EXPECT_EQ(agent.alive, 1) << i;
        EXPECT_EQ(At(world->OccupancyGrid, expected[i]), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(world->Agents[3].alive, 0);
}

TEST_F(RunSetupTest, TieBreaksContinueThePlacementsSequenceInScanOrder)
{
    world->Population = 2;
    ClearOccupancy(*world);
    PlaceAgents(*world); // four draws
    // Two agents use two draws each, so the first tie-break is the fifth number of the sequence.
    // The row index advances fastest.
    RandomizeTieBreaks(*world);

    EXPECT_EQ(world->TieBreakGrid[0][0], 778554774);
    EXPECT_EQ(world->TieBreakGrid[0][1], 821126358);
    EXPECT_EQ(world->TieBreakGrid[0][2], 407482132);
    for (const auto& column : world->TieBreakGrid) {
        for (const std::int32_t value : column) {
            ASSERT_GE(value, 0);
            ASSERT_LT(value, TieBreakRange);
        }
    }
}

TEST_F(RunSetupTest, ClearAgentsKeepsDeathIterations)
{
    for (Agent& agent : world->Agents) {
        // Every field starts non-zero, so one that survives the clearing shows; only the 77 may.
        agent = Agent{5, 6, 1, 77};
    }
    ClearAgents(*world);
    for (const Agent& agent : world->Agents) {
        EXPECT_EQ(agent.x, 0);
        EXPECT_EQ(agent.y, 0);
        EXPECT_EQ(agent.alive, 0);
        EXPECT_EQ(agent.deathIteration, 77);
    }
}

TEST_F(RunSetupTest, ClearOccupancyLeavesNoMark)
{
    EXPECT_EQ(world->OccupancyGrid[123][45], 0); // before the first run every cell holds 0
    // The mark is an agent's index, so a 0 left behind would read as agent 0.
    ClearOccupancy(*world);
    for (const auto& column : world->OccupancyGrid) {
        for (const std::int32_t mark : column) {
            ASSERT_EQ(mark, -1);
        }
    }
}

TEST_F(RunSetupTest, TotalFoodIsA32BitSum)
{
    FillFood(20000); // 3,200,000,000 does not fit
    ComputeTotalFood(*world);
    // 160,000 cells of 20,000 make 3,200,000,000; less 2^32 (4,294,967,296) that leaves
    // -1,094,967,296.
    EXPECT_EQ(world->TotalFood, -1094967296);
}

// A grid of one value with a single special cell. Both scans start at 0, so max is never below 0
// and min never above it.
struct ExtremesCase {
    std::string name;
    std::int32_t fill;
    std::int32_t special;
    Cell at;
    std::int32_t max;
    std::int32_t min;
};

class FoodExtremes : public RunSetupTest, public ::testing::WithParamInterface<ExtremesCase> {};

// The wide scans (eight cells to a register where the processor has AVX2) and the plain ones
// must agree wherever the extreme cell lies in a register and whatever its value.
TEST_P(FoodExtremes, MaximumAndMinimumStartFromZero)
{
    FillFood(GetParam().fill);
    const Cell at = GetParam().at;
    world->ResourceGrid[static_cast<std::size_t>(at.x)][static_cast<std::size_t>(at.y)] =
        GetParam().special;
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide code" : "plain code");
        world->Policy.wideCode = wide;
        // Stands for an earlier result: 12345 would beat a maximum such as 9 if the scan did not
        // start afresh.
        world->MaxGlobalFood = 12345;
        world->MinGlobalFood = 12345;
        ComputeMaxFood(*world);
        ComputeMinFood(*world);
        EXPECT_EQ(world->MaxGlobalFood, GetParam().max);
        EXPECT_EQ(world->MinGlobalFood, GetParam().min);
    }
}

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

// Fill 5 with one 9 gives maximum 9 but minimum 0, a value no cell holds. Row 203 is 25 * 8 + 3,
// so that cell lies inside a group of eight.
INSTANTIATE_TEST_SUITE_P(
    Grids, FoodExtremes,
    ::testing::Values(ExtremesCase{"AllPositiveShowsMinimumZero", 5, 9, {399, 399}, 9, 0},
                      ExtremesCase{"AllNegativeShowsMaximumZero", -3, -8, {399, 399}, 0, -8},
                      ExtremesCase{"Mixed", 0, -4, {399, 399}, 0, -4},
                      ExtremesCase{"LastCellLargest", 2, 7, {399, 399}, 7, 0},
                      ExtremesCase{"FirstCellLargest", 2, 7, {0, 0}, 7, 0},
                      ExtremesCase{"FirstCellLeast", -2, -7, {0, 0}, 0, -7},
                      ExtremesCase{"MidRegisterLargest", 1, 300, {137, 203}, 300, 0},
                      ExtremesCase{"LargestPossible", 24, Largest, {200, 5}, Largest, 0},
                      ExtremesCase{"SmallestPossible", -1, Smallest, {3, 397}, 0, Smallest},
                      ExtremesCase{"BothExtremes", Largest, Smallest, {250, 1}, Largest, Smallest}),
    test::RowName());

struct EfficiencyCase {
    std::string name;
    std::int32_t beginFood;
    std::int32_t presentFood;
    std::int32_t expected;
};

class Efficiency : public ::testing::TestWithParam<EfficiencyCase> {};

TEST_P(Efficiency, IsTheTruncatedPercentageEaten)
{
    // Comes back unchanged when the beginning food is 0, where no percentage can be formed.
    constexpr std::int32_t previous = 42;
    EXPECT_EQ(EfficiencyOf(GetParam().beginFood, GetParam().presentFood, previous),
              GetParam().expected);
}

// (1000 - 333) * 100 / 1000 is 66.7, cut to 66. In the wrapping row 3,000,000,000 becomes
// -1,294,967,296, and dividing by 30,000,000 gives -43.2, cut towards zero to -43.
INSTANTIATE_TEST_SUITE_P(
    Food, Efficiency,
    ::testing::Values(EfficiencyCase{"Truncates", 1000, 333, 66},
                      EfficiencyCase{"AllEaten", 1760000, 0, 100},
                      EfficiencyCase{"NothingEaten", 1760000, 1760000, 0},
                      EfficiencyCase{"NoFoodKeepsThePreviousValue", 0, 0, 42},
                      EfficiencyCase{"NegativeLandscape", -1000, -500, 50},
                      // (begin - present) * 100 wraps in 32 bits, as it always has.
                      EfficiencyCase{"ProductWrapsAt32Bits", 30000000, 0, -43}),
    test::RowName());

} // namespace
} // namespace morvale
