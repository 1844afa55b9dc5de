/*
 * Checks the search that sends an agent to the richest free cell around it. Each test writes food,
 * tie-break values and marks straight into the world's grids, runs the rule for one cell and
 * compares the target that the rule leaves in the world. Food is compared first, then the
 * tie-break value, and a remaining tie goes to the cell held so far. The parameterised suites put
 * their numbers into tables and share the fixture's helpers.
 */
#include "engine/MoveRules.hpp"
#include "engine/RunSetup.hpp"
#include "support/Cell.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

// Listed in scan order, x ascending and then y ascending, with the agent's own cell left out.
constexpr std::array<Cell, 8> NeighbourOffsets{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};

// An empty world with agent 0 about to move: no marks, no food, all tie-break values 0.
class MaximumFoodSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearOccupancy(*world);
        world->CurrentAgent = 0;
    }

    void Food(Cell cell, std::int32_t amount) { At(world->ResourceGrid, cell) = amount; }
    void TieBreak(Cell cell, std::int32_t value) { At(world->TieBreakGrid, cell) = value; }
    void Mark(Cell cell, std::int32_t agent) { At(world->OccupancyGrid, cell) = agent; }

    // The rule reports its choice through the world, so the target is read right after the call.
    // The helper updates no mark or agent record, which lets a test call it again from the same
    // cell.
    Cell Move(Cell from)
    {
        MoveMaximumFood(*world, from.x, from.y);
        return TargetOf(*world);
    }

    std::unique_ptr<World> world = MakeWorld();
};

TEST_F(MaximumFoodSearch, RichestNeighbourWinsInEveryDirection)
{
    const Cell agent{100, 100};
    for (const Cell offset : NeighbourOffsets) {
        const Cell richest{agent.x + offset.x, agent.y + offset.y};
        Food(agent, 3);
        for (const Cell other : NeighbourOffsets) {
            Food({agent.x + other.x, agent.y + other.y}, 4);
        }
        // Has to follow the inner loop, which writes 4 to all eight neighbours and so also takes
        // the 5 away from the winner of the previous pass.
        Food(richest, 5);
        EXPECT_EQ(Move(agent), richest);
    }
}

TEST_F(MaximumFoodSearch, StaysWhenNoNeighbourIsRicher)
{
    const Cell agent{100, 100};
    Food(agent, 6);
    for (const Cell offset : NeighbourOffsets) {
        Food({agent.x + offset.x, agent.y + offset.y}, 5);
    }
    EXPECT_EQ(Move(agent), agent);
}

struct OwnCellTieCase {
    std::string name;
    std::int32_t neighbourTieBreak;
    bool moves;
};

class MaximumFoodOwnCellTie : public MaximumFoodSearch,
                              public ::testing::WithParamInterface<OwnCellTieCase> {};

TEST_P(MaximumFoodOwnCellTie, TieBreakDecidesBetweenOwnCellAndAnEquallyRichNeighbour)
{
    const Cell agent{50, 60};
    // Offset (1, -1), so this cell is scanned after the agent's own.
    const Cell neighbour{51, 59};
    Food(agent, 7);
    Food(neighbour, 7);
    TieBreak(agent, 500);
    TieBreak(neighbour, GetParam().neighbourTieBreak);
    EXPECT_EQ(Move(agent), GetParam().moves ? neighbour : agent);
}

// The own cell holds 500: 501 is greater and wins, while 500 and 499 are not, so a neighbour needs
// a strictly greater value.
INSTANTIATE_TEST_SUITE_P(TieBreaks, MaximumFoodOwnCellTie,
                         ::testing::Values(OwnCellTieCase{"GreaterDrawsTheAgentAway", 501, true},
                                           OwnCellTieCase{"EqualStays", 500, false},
                                           OwnCellTieCase{"SmallerStays", 499, false}),
                         test::RowName());

struct NeighbourTieCase {
    std::string name;
    Cell firstOffset; // scanned before secondOffset
    std::int32_t firstTieBreak;
    Cell secondOffset;
    std::int32_t secondTieBreak;
    bool firstWins;
};

class MaximumFoodNeighbourTie : public MaximumFoodSearch,
                                public ::testing::WithParamInterface<NeighbourTieCase> {};

TEST_P(MaximumFoodNeighbourTie, GreatestTieBreakThenScanOrderWins)
{
    const NeighbourTieCase& c = GetParam();
    const Cell agent{200, 200};
    const Cell first{agent.x + c.firstOffset.x, agent.y + c.firstOffset.y};
    const Cell second{agent.x + c.secondOffset.x, agent.y + c.secondOffset.y};
    Food(agent, 1);
    // The own cell is poorer, 1 against 8, so even this huge tie-break value must not hold the
    // agent: tie-breaks count only between cells of equal food.
    TieBreak(agent, 999999999);
    Food(first, 8);
    Food(second, 8);
    TieBreak(first, c.firstTieBreak);
    TieBreak(second, c.secondTieBreak);
    EXPECT_EQ(Move(agent), c.firstWins ? first : second);
}

// In the third case (199, 201) beats (200, 199) at 500 each, because the lower x is scanned first
// even though its y is greater.
INSTANTIATE_TEST_SUITE_P(
    TieBreaks, MaximumFoodNeighbourTie,
    ::testing::Values(
        NeighbourTieCase{"LaterGreaterTieBreakWins", {-1, -1}, 100, {1, 1}, 900, false},
        // The later cell is compared with the target so far, not with the agent's own cell.
        NeighbourTieCase{"EarlierGreaterTieBreakHolds", {-1, -1}, 900, {1, 1}, 600, true},
        NeighbourTieCase{"EqualGoesToScanOrder", {-1, 1}, 500, {0, -1}, 500, true},
        NeighbourTieCase{"EqualGoesToScanOrderAcrossColumns", {0, 1}, 500, {1, -1}, 500, true}),
    test::RowName());

TEST_F(MaximumFoodSearch, IgnoresCellsMarkedByOtherAgents)
{
    const Cell agent{10, 10};
    Mark(agent, 0);
    Food(agent, 1);
    Food({11, 11}, 9);
    Mark({11, 11}, 3); // another agent, living or dead
    // The second best cell, which must win while the 9 at (11, 11) is barred by mark 3.
    Food({9, 9}, 5);
    EXPECT_EQ(Move(agent), (Cell{9, 9}));

    Mark({11, 11}, 0); // the agent's own mark keeps the cell free for it
    EXPECT_EQ(Move(agent), (Cell{11, 11}));
}

TEST_F(MaximumFoodSearch, BoxedInAgentStaysEvenOnACellMarkedByAnother)
{
    const Cell agent{30, 40};
    Food(agent, 0);
    Mark(agent, 1); // two agents were placed on one cell; the other has the higher index
    for (const Cell offset : NeighbourOffsets) {
        const Cell neighbour{agent.x + offset.x, agent.y + offset.y};
        Food(neighbour, 20);
        TieBreak(neighbour, 7);
        // Gives the neighbours the marks 1 to 9 without 5: offset (-1, -1) yields 1 and (1, 1)
        // yields 9. None of them is 0, so no neighbour is free for agent 0.
        Mark(neighbour, 2 + offset.x + 3 * (offset.y + 1));
    }
    EXPECT_EQ(Move(agent), agent);
}

TEST_F(MaximumFoodSearch, OwnCellIsACandidateWhateverItsMark)
{
    const Cell agent{30, 40};
    Food(agent, 9);
    Mark(agent, 1);
    // A free neighbour that would win if the foreign mark on the own cell ruled that cell out.
    Food({31, 40}, 5);
    EXPECT_EQ(Move(agent), agent);
}

TEST_F(MaximumFoodSearch, ComparesFoodAsSignedNumbers)
{
    const Cell agent{70, 70};
    Food(agent, -1);
    for (const Cell offset : NeighbourOffsets) {
        Food({agent.x + offset.x, agent.y + offset.y}, -5);
    }
    EXPECT_EQ(Move(agent), agent);

    // This half tells signed from unsigned: read as unsigned, -1 would be the largest value and
    // the agent would stay instead of moving to the 0.
    Food({69, 71}, 0);
    EXPECT_EQ(Move(agent), (Cell{69, 71}));
}

struct EdgeCase {
    std::string name;
    Cell agent;
    Cell bestInside;
};

class MaximumFoodAtEdges : public MaximumFoodSearch,
                           public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MaximumFoodAtEdges, ConsidersOnlyCellsInsideTheGrid)
{
    const EdgeCase& c = GetParam();
    // Lure a search that wraps around: the cells a wrapped neighbourhood would reach are rich.
    for (const Cell offset : NeighbourOffsets) {
        const std::int32_t i = c.agent.x + offset.x;
        const std::int32_t j = c.agent.y + offset.y;
        if (i < 0 || i >= GridSize || j < 0 || j >= GridSize) {
            // Adding GridSize before the remainder keeps -1 from staying negative: with 400
            // columns, -1 becomes 399. For an agent at (0, 0) the offset (-1, -1) thus puts 100 on
            // (399, 399), which would beat the 5 inside.
            Food({(i + GridSize) % GridSize, (j + GridSize) % GridSize}, 100);
        }
    }
    Food(c.agent, 1);
    Food(c.bestInside, 5);
    EXPECT_EQ(Move(c.agent), c.bestInside);
}

// The two NextTo cases have their whole neighbourhood inside the grid and so place no lure; they
// check that the outermost row or column is still searched.
INSTANTIATE_TEST_SUITE_P(Edges, MaximumFoodAtEdges,
                         ::testing::Values(EdgeCase{"TopLeftCorner", {0, 0}, {0, 1}},
                                           EdgeCase{"BottomRightCorner", {399, 399}, {399, 398}},
                                           EdgeCase{"TopRightCorner", {399, 0}, {398, 1}},
                                           EdgeCase{"LeftEdge", {0, 200}, {0, 201}},
                                           EdgeCase{"NextToTheLeftEdge", {1, 200}, {0, 199}},
                                           EdgeCase{"NextToTheBottomEdge", {200, 398}, {201, 399}}),
                         test::RowName());

} // namespace
} // namespace morvale
