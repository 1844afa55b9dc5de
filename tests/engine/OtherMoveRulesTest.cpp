/*
 * Checks the move rules that stay, wander, or step towards or away from the centre, and the
 * composite rules that switch between such steps. A test places agent 0, sets marks, food or flags
 * in the world, applies a rule through its function pointer and reads the target back. Applying a
 * rule here does not carry out the move, so one placement can serve many calls. The random tests
 * also depend on the generator's state, which runs on from call to call.
 */
#include "engine/MoveRules.hpp"
#include "engine/RunSetup.hpp"
#include "support/Cell.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

// An empty world with agent 0 standing on `agent`, its record and its mark in place.
class MoveRuleTest : public ::testing::Test {
protected:
    void SetUp() override { ClearOccupancy(*world); }

    // Writes the record and the mark together but does not erase an earlier mark, so tests that
    // place the agent repeatedly clear the occupancy first.
    void PlaceAgent(Cell cell)
    {
        world->CurrentAgent = 0;
        world->Agents[0] = Agent{cell.x, cell.y, 1, 0};
        At(world->OccupancyGrid, cell) = 0;
    }

    void MarkAllNeighbours(Cell cell, std::int32_t agent)
    {
        for (std::int32_t i = cell.x - 1; i <= cell.x + 1; ++i) {
            for (std::int32_t j = cell.y - 1; j <= cell.y + 1; ++j) {
                // Skips the agent's own cell, whose mark the tests set separately, and positions
                // beyond the border, so the helper also works for edges and corners.
                if (i >= 0 && i < GridSize && j >= 0 && j < GridSize && !(Cell{i, j} == cell)) {
                    At(world->OccupancyGrid, {i, j}) = agent;
                }
            }
        }
    }

    Cell Apply(MoveRule rule, Cell from)
    {
        rule(*world, from.x, from.y);
        return TargetOf(*world);
    }

    std::unique_ptr<World> world = MakeWorld();
};

// ---- Stay Put ----

struct StayPutCase {
    std::string name;
    std::int32_t foodLeft;
    bool stays;
};

class StayPut : public MoveRuleTest, public ::testing::WithParamInterface<StayPutCase> {};

// The ration is 4, so 4 left is still enough to stay, while 3 sends the agent to the neighbour
// with 50.
TEST_P(StayPut, StaysWhileTheCellCanFeedTheAgentOnceMore)
{
    const Cell agent{120, 80};
    const Cell richer{121, 80};
    PlaceAgent(agent);
    world->Ration = 4;
    At(world->ResourceGrid, agent) = GetParam().foodLeft;
    At(world->ResourceGrid, richer) = 50;
    EXPECT_EQ(Apply(&MoveStayPut, agent), GetParam().stays ? agent : richer);
}

INSTANTIATE_TEST_SUITE_P(
    FoodLeft, StayPut,
    ::testing::Values(StayPutCase{"MoreThanRation", 9, true}, StayPutCase{"ExactlyRation", 4, true},
                      StayPutCase{"OneBelowRationMovesAsMaximumFood", 3, false},
                      StayPutCase{"NegativeMovesAsMaximumFood", -2, false}),
    test::RowName());

// ---- Random ----

TEST_F(MoveRuleTest, RandomDrawsTheColumnBeforeTheRow)
{
    // From the start state the generator's first draws give RandomBelow(3) = 1, 2, 2, 0.
    const Cell agent{200, 200};
    PlaceAgent(agent);
    // A draw d shifts a coordinate by 1 - d: the 1 leaves x at 200 and the 2 takes y to 199.
    // Drawing the row first would give (199, 200).
    EXPECT_EQ(Apply(&MoveRandom, agent), (Cell{200, 199}));
}

TEST_F(MoveRuleTest, RandomRedrawsBothCoordinatesAfterHittingAMark)
{
    const Cell agent{200, 200};
    PlaceAgent(agent);
    At(world->OccupancyGrid, {200, 199}) = 4; // where the first pair of draws lands
    // The second pair, 2 and 0, gives x = 199 and y = 201. Keeping the old x and redrawing y alone
    // would end on (200, 201).
    EXPECT_EQ(Apply(&MoveRandom, agent), (Cell{199, 201}));
}

TEST_F(MoveRuleTest, RandomStaysInsideTheGridAndOffOtherAgentsMarks)
{
    const Cell cells[] = {{0, 0}, {399, 399}, {0, 399}, {399, 0}, {0, 57}, {200, 399}, {13, 14}};
    for (const Cell agent : cells) {
        ClearOccupancy(*world);
        PlaceAgent(agent);
        // Marks a neighbour along x that lies inside the grid: x + 1, or 398 when the agent stands
        // at 399.
        At(world->OccupancyGrid, {agent.x < 399 ? agent.x + 1 : agent.x - 1, agent.y}) = 7;
        for (int draw = 0; draw < 500; ++draw) {
            const Cell target = Apply(&MoveRandom, agent);
            ASSERT_LE(std::abs(target.x - agent.x), 1) << agent;
            ASSERT_LE(std::abs(target.y - agent.y), 1) << agent;
            // Must come before the mark is read, because the target is used as a grid index below.
            // A failed ASSERT leaves the test at once.
            ASSERT_TRUE(target.x >= 0 && target.x < GridSize && target.y >= 0 &&
                        target.y < GridSize)
                << agent << " -> " << target;
            ASSERT_NE(At(world->OccupancyGrid, target), 7) << agent << " -> " << target;
        }
    }
}

TEST_F(MoveRuleTest, RandomFoldsTheOutwardStepOntoTheEdge)
{
    const Cell agent{0, 200};
    PlaceAgent(agent);
    constexpr int draws = 30000;
    int onEdge = 0;
    for (int draw = 0; draw < draws; ++draw) {
        onEdge += Apply(&MoveRandom, agent).x == 0 ? 1 : 0;
    }
    // At x = 0 the three shifts lead to -1, 0 and 1, and -1 is folded back to 0, so two of three
    // draws stay on the edge. Drawing again instead of folding would give about 1/2, far outside
    // the tolerance.
    EXPECT_NEAR(static_cast<double>(onEdge) / draws, 2.0 / 3.0, 0.015);
}

TEST_F(MoveRuleTest, RandomEndsWhenEveryReachableCellCarriesAnotherMark)
{
    for (const Cell agent : {Cell{150, 150}, Cell{0, 0}, Cell{399, 200}}) {
        ClearOccupancy(*world);
        PlaceAgent(agent);
        // Has to come after PlaceAgent, which wrote the agent's own 0 here. With this mark no
        // reachable cell is acceptable, and a rule that redrew until it found one would never
        // return.
        At(world->OccupancyGrid, agent) = 1; // another agent was placed on the same cell
        MarkAllNeighbours(agent, 2);
        EXPECT_EQ(Apply(&MoveRandom, agent), agent);
    }
}

// Unlike the test above, the own cell keeps mark 0, so it is the one acceptable landing place.
TEST_F(MoveRuleTest, RandomStaysWhenOnlyTheOwnCellIsFree)
{
    const Cell agent{150, 150};
    PlaceAgent(agent);
    MarkAllNeighbours(agent, 2);
    EXPECT_EQ(Apply(&MoveRandom, agent), agent);
}

// ---- Converge and Diverge ----

struct DirectedCase {
    std::string name;
    MoveRule rule;
    Cell from;
    Cell to;
};

class DirectedStep : public MoveRuleTest, public ::testing::WithParamInterface<DirectedCase> {};

TEST_P(DirectedStep, StepsOneCellOnEachAxis)
{
    PlaceAgent(GetParam().from);
    EXPECT_EQ(Apply(GetParam().rule, GetParam().from), GetParam().to);
}

// The centre is (200, 200) and the axes are handled separately: converging from (0, 399) raises x
// and lowers y, giving (1, 398). When diverging, a coordinate of exactly 200 counts as the upper
// side, so (200, 10) goes to (201, 9). An axis already at the border keeps its value while the
// other may still move, as in (0, 150) to (0, 149).
INSTANTIATE_TEST_SUITE_P(
    Cells, DirectedStep,
    ::testing::Values(DirectedCase{"ConvergeFromBottomLeft", &MoveConverge, {0, 399}, {1, 398}},
                      DirectedCase{"ConvergeAlongCentreColumn", &MoveConverge, {200, 5}, {200, 6}},
                      DirectedCase{"ConvergeAlongCentreRow", &MoveConverge, {300, 200}, {299, 200}},
                      DirectedCase{"ConvergeStaysOnCentre", &MoveConverge, {200, 200}, {200, 200}},
                      DirectedCase{"DivergeFromCentre", &MoveDiverge, {200, 200}, {201, 201}},
                      DirectedCase{"DivergeSlidesAlongEdge", &MoveDiverge, {0, 150}, {0, 149}},
                      DirectedCase{"DivergeDiagonally", &MoveDiverge, {100, 300}, {99, 301}},
                      DirectedCase{"DivergeOnCentreColumn", &MoveDiverge, {200, 10}, {201, 9}},
                      DirectedCase{"DivergeStaysInTopLeft", &MoveDiverge, {0, 0}, {0, 0}},
                      DirectedCase{
                          "DivergeStaysInBottomRight", &MoveDiverge, {399, 399}, {399, 399}},
                      DirectedCase{"DivergeStaysInTopRight", &MoveDiverge, {399, 0}, {399, 0}}),
    test::RowName());

// A directed rule has a single candidate and looks for no way round: if that cell carries a
// foreign mark, the agent stays although other neighbours are free.
TEST_F(MoveRuleTest, DirectedStepStaysWhenItsOneCandidateIsTaken)
{
    const DirectedCase cases[] = {{"Converge", &MoveConverge, {0, 399}, {1, 398}},
                                  {"DivergeFromCentre", &MoveDiverge, {200, 200}, {201, 201}},
                                  {"DivergeAlongEdge", &MoveDiverge, {0, 150}, {0, 149}}};
    for (const DirectedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOccupancy(*world);
        PlaceAgent(c.from);
        At(world->OccupancyGrid, c.to) = 9; // another agent's mark, living or dead
        EXPECT_EQ(Apply(c.rule, c.from), c.from);

        At(world->OccupancyGrid, c.to) = 0; // its own mark does not block it
        EXPECT_EQ(Apply(c.rule, c.from), c.to);
    }
}

// ---- Composite rules, reached through the table as the run loop reaches them ----

struct CompositeCase {
    std::string name;
    // Position in the MoveRules table, so reordering that table changes which rule a case tests.
    std::size_t ruleIndex;
    std::uint8_t directedTurn;
    std::uint8_t outwardPhase;
    Cell expected;
};

class CompositeRule : public MoveRuleTest, public ::testing::WithParamInterface<CompositeCase> {};

// From (100, 100) the richest neighbour is (99, 100); converging leads to (101, 101) and
// diverging to (99, 99), so each kind of step has its own answer.
TEST_P(CompositeRule, ChoosesTheStepByTheRunsFlags)
{
    const CompositeCase& c = GetParam();
    const Cell agent{100, 100};
    PlaceAgent(agent);
    At(world->ResourceGrid, {99, 100}) = 12;
    world->DirectedTurn = c.directedTurn;
    world->OutwardPhase = c.outwardPhase;
    EXPECT_EQ(Apply(MoveRules[c.ruleIndex].rule, agent), c.expected);
}

constexpr Cell MaximumFoodTarget{99, 100};
constexpr Cell ConvergeTarget{101, 101};
constexpr Cell DivergeTarget{99, 99};

// A DirectedTurn of 0 gives the Maximum Food step in all three rules. On a directed turn, rule 5
// converges with OutwardPhase 1 and rule 6 diverges with OutwardPhase 0, so neither follows the
// phase. Rule 7 does: 1 leads outward and 0 inward.
INSTANTIATE_TEST_SUITE_P(
    Flags, CompositeRule,
    ::testing::Values(CompositeCase{"InAndMaximumFoodTurn", 5, 0, 1, MaximumFoodTarget},
                      CompositeCase{"InAndMaximumDirectedTurn", 5, 1, 1, ConvergeTarget},
                      CompositeCase{"OutAndMaximumFoodTurn", 6, 0, 0, MaximumFoodTarget},
                      CompositeCase{"OutAndMaximumDirectedTurn", 6, 1, 0, DivergeTarget},
                      CompositeCase{"DailyOutwardFoodTurn", 7, 0, 1, MaximumFoodTarget},
                      CompositeCase{"DailyInwardFoodTurn", 7, 0, 0, MaximumFoodTarget},
                      CompositeCase{"DailyOutwardDirectedTurn", 7, 1, 1, DivergeTarget},
                      CompositeCase{"DailyInwardDirectedTurn", 7, 1, 0, ConvergeTarget}),
    test::RowName());

} // namespace
} // namespace morvale
