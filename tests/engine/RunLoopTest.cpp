/*
 * Checks single runs, the loop beneath them and one agent's step against a fake window that
 * records what it is told. Some tests go through SingleRun, which prepares the world and reports
 * at the end; others prepare the world by hand and call RunLoop, or call StepAgent directly.
 * During a run a test acts through the window's onPump callback, reading the iteration count and
 * setting flags such as StopRequested and Paused on the shared World. An iteration is counted
 * before its pump and its agents act after it, so a stop set in that pump leaves the iteration
 * counted but unplayed.
 */
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/Cell.hpp"
#include "support/FakeWindow.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace morvale {
namespace {

constexpr std::size_t UniformLandscape = 2;
constexpr std::size_t StayPutRule = 1;

// Tests rely on the defaults of a fresh world: ten agents, ration 1 and a landscape without food.
// The world keeps a pointer to clock, so clock is declared first and is destroyed last.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { world->SeedClock = &clock; }

    // Sets StopRequested at the pump of the given iteration, before its agents act.
    void StopAtIteration(std::int32_t iteration)
    {
        // This replaces whatever callback was installed, so a test that needs other work at the
        // pump must write its own stop.
        window.onPump = [this, iteration](int) {
            if (world->Iterations == iteration) {
                world->StopRequested = 1;
            }
        };
    }

    // Counts the alive flags themselves, which gives a check that does not depend on the running
    // total in world->Living.
    int LivingAgents() const
    {
        int count = 0;
        for (const Agent& agent : world->Agents) {
            count += agent.alive;
        }
        return count;
    }

    FixedClock clock{1700000000};
    std::unique_ptr<World> world = MakeWorld();
    FakeWindow window;
};

// ---- Whole single runs ----

TEST_F(RunLoopTest, ZeroLandscapeAtStartKillsEveryAgentInTheFirstIteration)
{
    world->Efficiency = 37;   // no food to begin with: the efficiency keeps its last value
    world->StopRequested = 1; // left over from an earlier run; a new run clears it
    SingleRun(*world, window);

    EXPECT_EQ(world->Iterations, 1);
    EXPECT_EQ(world->Living, 0);
    for (std::int32_t i = 0; i < world->Population; ++i) {
        EXPECT_EQ(world->Agents[static_cast<std::size_t>(i)].alive, 0) << i;
        EXPECT_EQ(world->Agents[static_cast<std::size_t>(i)].deathIteration, 1) << i;
    }
    // All ten agents die in iteration 1, so the mean survival is 10 / 10 = 1 and the deviation is
    // 0.
    const std::map<EditId, std::string> shown{
        {EditId::BeginFood, "0"},     {EditId::PresentFood, "0"},
        {EditId::Efficiency, "37"},   {EditId::Iterations, "1"},
        {EditId::Days, "0"},          {EditId::Mean, "1"},
        {EditId::StdDev, "0"},        {EditId::MaxGlobalFood, "0"},
        {EditId::MinGlobalFood, "0"}, {EditId::InitialPopulation, "10"},
        {EditId::Ration, "1"}};
    for (const auto& [id, text] : shown) {
        EXPECT_EQ(window.EditText(id), text) << static_cast<int>(id);
    }
    EXPECT_EQ(window.TrackBarPosition(TrackBarId::InitialPopulation), 10);
    EXPECT_EQ(window.TrackBarPosition(TrackBarId::Ration), 1);
    EXPECT_EQ(window.panels[PanelId::Start], colours::DarkGreen);
    EXPECT_EQ(window.panels[PanelId::Pause], colours::Olive);
    EXPECT_EQ(window.panels[PanelId::Resume], colours::Olive);
    EXPECT_EQ(window.panels[PanelId::Stop], colours::Red);
    EXPECT_EQ(window.panels[PanelId::Step], colours::DarkRed);
    EXPECT_EQ(window.sounds, std::vector<std::string>{std::string(sounds::Asterisk)});
    EXPECT_EQ(window.cursors, (std::vector<Cursor>{Cursor::HourGlass, Cursor::Cross}));
    // The iteration in which the last agent dies still ends with its delay.
    EXPECT_EQ(window.sleeps, std::vector<std::int32_t>{0});
}

TEST_F(RunLoopTest, StoppedRunCountsOneIterationMoreThanTheAgentsActed)
{
    world->ResourceChoice = UniformLandscape;
    world->Population = 5;
    // Six iterations are played and the seventh is only counted, hence six sleeps. The 400 x 400
    // cells start with 11 each, 1,760,000 in all, and 5 agents eating 1 in 6 iterations take 30,
    // which leaves 1,759,970.
    StopAtIteration(7);
    SingleRun(*world, window);

    EXPECT_EQ(world->Iterations, 7);
    EXPECT_EQ(world->Living, 5);
    EXPECT_EQ(window.sleeps.size(), 6U);
    EXPECT_EQ(world->BeginFood - world->PresentFood, 5 * 6); // one ration per agent and iteration
    EXPECT_EQ(window.EditText(EditId::BeginFood), "1760000");
    EXPECT_EQ(window.EditText(EditId::PresentFood), "1759970");
    EXPECT_EQ(window.EditText(EditId::MaxGlobalFood), "11");
    EXPECT_EQ(window.EditText(EditId::MinGlobalFood), "0");
    EXPECT_EQ(window.EditText(EditId::Iterations), "7");
    // The survival sums hold no deaths; the living agents count as having lived 0 iterations.
    EXPECT_EQ(window.EditText(EditId::Mean), "0");
}

TEST_F(RunLoopTest, RationZeroRunsUntilStopped)
{
    // A cell with food 0 still covers a ration of 0, so nobody starves on the bare landscape and
    // the run has no end of its own.
    world->Ration = 0;
    StopAtIteration(1000);
    SingleRun(*world, window);

    EXPECT_EQ(world->Iterations, 1000);
    EXPECT_EQ(world->Living, 10);
    EXPECT_EQ(LivingAgents(), 10);
    EXPECT_EQ(window.EditText(EditId::Days), "2");
}

TEST_F(RunLoopTest, DirectedTurnAlternatesAndOutwardPhaseTurnsEvery199Iterations)
{
    world->Ration = 0;
    world->DirectedTurn = 0; // a single run sets both flags before it starts
    world->OutwardPhase = 0;
    std::vector<std::int32_t> phaseInversions;
    std::int32_t seen = 0;
    // The run starts with the phase at 1, so the first change recorded is the first real
    // inversion.
    std::uint8_t lastPhase = 1;
    window.onPump = [&](int) {
        // Look at an iteration once, however many pumps it has. This also skips the pump before
        // the first iteration, when both counts are 0.
        if (world->Iterations == seen) {
            return;
        }
        seen = world->Iterations;
        EXPECT_EQ(world->DirectedTurn, seen % 2 == 0 ? 1 : 0) << "iteration " << seen;
        if (world->OutwardPhase != lastPhase) {
            phaseInversions.push_back(seen);
            lastPhase = world->OutwardPhase;
        }
        if (seen == 600) {
            world->StopRequested = 1;
        }
    };
    SingleRun(*world, window);

    // The first inversion comes 199 iterations after iteration 1, and the next ones at 200 + 199 =
    // 399 and 399 + 199 = 598. The stop at 600 lies just past the third.
    EXPECT_EQ(phaseInversions, (std::vector<std::int32_t>{200, 399, 598}));
}

// ---- Pause, step, stop and delay, driven from the pumps as the buttons would ----

TEST_F(RunLoopTest, PauseStepStopAndResume)
{
    world->Ration = 0;
    int pausedPumps = 0;
    std::int32_t iterationsAtStep = -1;
    std::size_t sleepsAtStep = 0;
    std::int32_t iterationsAtStop = -1;
    std::size_t sleepsAtStop = 0;
    window.onPump = [&](int) {
        if (world->Iterations > 20) {
            world->StopRequested = 1; // a run that no longer waits must not run for ever
        }
        // The test on pausedPumps makes this a single press; without it the pause could be set
        // again after the step has lifted it.
        if (world->Iterations == 3 && pausedPumps == 0) {
            world->Paused = 1; // Pause
        }
        if (world->Paused == 0) {
            return;
        }
        // The pump that presses Pause counts as the first paused one, because Paused is already
        // set when this line is reached.
        ++pausedPumps;
        if (pausedPumps == 5) { // Step
            iterationsAtStep = world->Iterations;
            sleepsAtStep = window.sleeps.size();
            // A step is a resume with StepRequested set: the loop plays the waiting iteration,
            // then pauses again and clears the flag. The paused pumps from the sixth on therefore
            // belong to iteration 4.
            world->StepRequested = 1;
            world->Paused = 0;
        } else if (pausedPumps == 10) { // Stop while paused
            iterationsAtStop = world->Iterations;
            sleepsAtStop = window.sleeps.size();
            world->StopRequested = 1;
        } else if (pausedPumps == 15) { // Resume
            world->Paused = 0;
        }
    };
    SingleRun(*world, window);

    EXPECT_EQ(iterationsAtStep, 3);
    EXPECT_EQ(sleepsAtStep, 2U);
    // The step let exactly iteration 3 run; iteration 4 then waited.
    EXPECT_EQ(iterationsAtStop, 4);
    EXPECT_EQ(sleepsAtStop, 3U);
    // Stop took effect only after Resume, once iteration 4 had run in full.
    EXPECT_EQ(pausedPumps, 15);
    // Iteration 5 was begun and counted before the stop was seen, so four iterations were played
    // and four sleeps recorded.
    EXPECT_EQ(world->Iterations, 5);
    EXPECT_EQ(window.sleeps.size(), 4U);
    EXPECT_EQ(world->StepRequested, 0);
}

TEST_F(RunLoopTest, DelayIsReadAfreshInEveryIteration)
{
    world->Ration = 0;
    // The text is set at the pump of its iteration and read after it. A negative delay becomes 0,
    // and leading blanks are accepted. Iteration 6 is stopped before its delay, so five sleeps
    // remain.
    const std::map<std::int32_t, std::string> delayText{
        {1, "-5"}, {2, "7"}, {3, " 0"}, {4, " 12"}, {5, "2147483647"}};
    window.onPump = [&](int) {
        if (const auto found = delayText.find(world->Iterations); found != delayText.end()) {
            window.edits[EditId::Delay] = found->second;
        }
        if (world->Iterations == 6) {
            world->StopRequested = 1;
        }
    };
    SingleRun(*world, window);

    // A delay typed far beyond the bar's range pauses ten seconds, not for weeks.
    EXPECT_EQ(window.sleeps, (std::vector<std::int32_t>{0, 7, 0, 12, MaxDelayMilliseconds}));
}

TEST_F(RunLoopTest, DelayThatIsNoNumberEndsTheRunWithoutItsReport)
{
    window.edits[EditId::Delay] = "abc";
    try {
        SingleRun(*world, window);
        // FAIL returns from the test, so the checks below are reached only by way of the
        // exception.
        FAIL() << "the run ignored the delay text";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
    }
    // The delay is read after the iteration is counted but before its agents act. The exception
    // then leaves SingleRun before the closing sound, cursor, panel colours and figures.
    EXPECT_EQ(world->Iterations, 1);
    EXPECT_EQ(LivingAgents(), 10); // on the Zero landscape they would all have died
    EXPECT_TRUE(window.sounds.empty());
    EXPECT_EQ(window.cursors.back(), Cursor::HourGlass);
    EXPECT_EQ(window.panels.count(PanelId::Start), 0U);
    EXPECT_EQ(window.EditText(EditId::Iterations), "");
}

TEST_F(RunLoopTest, HiddenRunIgnoresPauseStepAndDelayAndDrawsNothing)
{
    world->Population = 3;
    ClearOccupancy(*world);
    ClearAgents(*world);
    // RunLoop does not place agents, so the test does it, after clearing the old marks and agents,
    // and sets Living to match.
    PlaceAgents(*world);
    world->Living = 3;
    FillUniform(*world, LandscapeSettings{});
    window.canvas.ClearDirty();
    world->DisplayOn = 0;
    // Each of these settings would show if it were heeded: the pause would hold the run, the step
    // flag would be cleared, and the text "abc" would throw. The pump still runs while hidden,
    // which is how the stop arrives.
    world->Paused = 1;
    world->StepRequested = 1;
    window.edits[EditId::Delay] = "abc";
    StopAtIteration(4);
    RunLoop(*world, window);

    EXPECT_EQ(world->Iterations, 4);
    EXPECT_TRUE(window.sleeps.empty());
    EXPECT_EQ(world->Paused, 1);
    EXPECT_EQ(world->StepRequested, 1);
    EXPECT_FALSE(window.canvas.Dirty());
}

TEST_F(RunLoopTest, PopulationIsReadAfreshAtEveryAgent)
{
    world->Population = 10;
    ClearOccupancy(*world);
    ClearAgents(*world);
    PlaceAgents(*world);
    world->Living = 10;
    window.onPump = [&](int pump) {
        if (pump == 1) {
            // The loop ends on Living, which stays at 10 here and falls to 7 when agents 0 to 2
            // starve, so the run goes on until the stop.
            world->Population = 3; // lowered before the first iteration
        }
        if (world->Iterations == 5) {
            world->StopRequested = 1;
        }
    };
    RunLoop(*world, window);

    // Only the first three were stepped, and they starved; the rest live on unstepped.
    EXPECT_EQ(world->Iterations, 5);
    EXPECT_EQ(world->Living, 7);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(world->Agents[i].alive, i < 3 ? 0 : 1) << i;
    }
}

// The tie-break value that the k-th of a loop's 160,000 draws gives cell (x, y), k = 400x + y.
std::int32_t TieBreakDrawnFor(IntegerGenerator generator, Cell cell)
{
    // The generator is passed by value, so skipping ahead leaves the caller's copy where it was.
    // Cell (200, 200) skips 200 * 400 + 200 = 80,200 draws and takes the next one.
    for (std::int32_t k = 0; k < cell.x * GridSize + cell.y; ++k) {
        generator.NextRaw();
    }
    return RandomBelow(generator, TieBreakRange);
}

TEST_F(RunLoopTest, EveryStartDrawsFreshTieBreaksInScanOrder)
{
    // One agent on a bare landscape with ration 0: the tie-break values alone decide its move.
    const Cell centre{200, 200};
    world->Population = 1;
    world->Ration = 0;
    ClearOccupancy(*world);
    // The state is set once, outside the loop, so the second start continues from where the first
    // one's draws ended and must see new values.
    world->Generator.SetState(987654321);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        Agent& agent = world->Agents[0];
        // Free the cell the agent stands on before the next line overwrites its coordinates;
        // otherwise the mark from the previous start would stay behind.
        At(world->OccupancyGrid, {agent.x, agent.y}) = -1;
        agent = Agent{centre.x, centre.y, 1, 0};
        At(world->OccupancyGrid, centre) = 0;
        world->Living = 1;
        world->Iterations = 0;
        world->StopRequested = 0;
        // Leftover sums, which RunLoop must reset to 0 when it starts.
        world->SurvivalSum = 5;
        world->SurvivalSquareSum = 25;

        // Copied before the run, since the loop advances the world's own generator.
        IntegerGenerator reference = world->Generator;
        Cell expected = centre;
        std::int32_t best = TieBreakDrawnFor(reference, centre);
        for (std::int32_t i = centre.x - 1; i <= centre.x + 1; ++i) {
            for (std::int32_t j = centre.y - 1; j <= centre.y + 1; ++j) {
                // The search starts from the centre's value and needs a strictly greater one, so
                // on a tie the agent stays, or keeps the neighbour found first with x in the outer
                // loop and y in the inner.
                if (const std::int32_t value = TieBreakDrawnFor(reference, {i, j}); value > best) {
                    best = value;
                    expected = Cell{i, j};
                }
            }
        }
        // Stopping at iteration 2 gives the agent exactly one move.
        StopAtIteration(2);
        RunLoop(*world, window);

        EXPECT_EQ((Cell{agent.x, agent.y}), expected);
        EXPECT_EQ(world->SurvivalSum, 0);
        EXPECT_EQ(world->SurvivalSquareSum, 0);
        // Later users of the generator continue after the whole set of draws.
        for (std::int32_t k = 0; k < GridSize * GridSize; ++k) {
            // The lookups above worked on copies, so reference is still at the start of the draws
            // and must advance by all 160,000, including those for cells the agent never looked
            // at.
            reference.NextRaw();
        }
        EXPECT_EQ(world->Generator.State(), reference.State());
    }
}

// ---- One agent step ----

// Agent 0 alone at (10, 10) with Maximum Food, ration 3, and an empty neighbourhood.
class AgentStepTest : public RunLoopTest {
protected:
    void SetUp() override
    {
        RunLoopTest::SetUp();
        // The marks must be cleared before Put, or the mark of agent 0 would be wiped too.
        ClearOccupancy(*world);
        world->Population = 1;
        world->Living = 1;
        world->Ration = 3;
        world->Iterations = 1;
        world->DisplayOn = 1;
        Put(0, home);
    }

    // Writes the agent and its mark together, since a step reads both. A cell holds one mark, so a
    // second agent put there replaces the first one's index, and a mark at an agent's former cell
    // is not removed.
    void Put(std::int32_t index, Cell cell)
    {
        world->Agents[static_cast<std::size_t>(index)] = Agent{cell.x, cell.y, 1, 0};
        At(world->OccupancyGrid, cell) = index;
    }

    void Step(std::int32_t index)
    {
        // StepAgent takes its agent from CurrentAgent, so this has to be set first.
        world->CurrentAgent = index;
        StepAgent(*world, window);
    }

    // The grid is drawn 20 pixels in from the canvas's left and top edges.
    Rgb PixelOf(Cell cell) const { return window.canvas.Pixel(cell.x + 20, cell.y + 20); }

    const Cell home{10, 10};
};

TEST_F(AgentStepTest, EatsMovesAndRedrawsTheTwoCells)
{
    // The agent eats before it looks around: 9 - 3 leaves 6, which is less than the 8 next door,
    // so it moves. Compared before the meal, 9 against 8 would have kept it at home.
    At(world->ResourceGrid, home) = 9;
    At(world->ResourceGrid, {11, 10}) = 8;
    Step(0);

    EXPECT_EQ(At(world->ResourceGrid, home), 6);
    EXPECT_EQ((Cell{world->Agents[0].x, world->Agents[0].y}), (Cell{11, 10}));
    EXPECT_EQ(At(world->OccupancyGrid, home), -1);
    EXPECT_EQ(At(world->OccupancyGrid, {11, 10}), 0);
    EXPECT_EQ(PixelOf(home), colours::Yellow); // ramp colour of the 6 left behind
    EXPECT_EQ(PixelOf({11, 10}), colours::White);
}

TEST_F(AgentStepTest, ExactlyOneRationFeedsTheAgentOnceMore)
{
    // Food equal to the ration is enough. The meal leaves 0, and in the next step 0 is less than
    // 3, so the agent starves.
    At(world->ResourceGrid, home) = 3;
    Step(0);
    EXPECT_EQ(world->Agents[0].alive, 1);
    EXPECT_EQ(At(world->ResourceGrid, home), 0);
    EXPECT_EQ((Cell{world->Agents[0].x, world->Agents[0].y}), home);

    world->Iterations = 2;
    Step(0);
    EXPECT_EQ(world->Agents[0].alive, 0);
    EXPECT_EQ(world->Agents[0].deathIteration, 2);
    EXPECT_EQ(world->Living, 0);
}

TEST_F(AgentStepTest, DyingAgentLeavesItsMarkAndZeroFoodAndIsNotRedrawn)
{
    At(world->ResourceGrid, home) = -7;
    window.canvas.SetPixel(home.x + 20, home.y + 20, colours::White);
    world->Iterations = 12;
    Step(0);

    EXPECT_EQ(world->Agents[0].alive, 0);
    EXPECT_EQ(world->Agents[0].deathIteration, 12);
    EXPECT_EQ(world->Living, 0);
    EXPECT_EQ(At(world->ResourceGrid, home), 0);
    // The mark is still the dead agent's index 0, not the -1 of a free cell.
    EXPECT_EQ(At(world->OccupancyGrid, home), 0);
    EXPECT_EQ(PixelOf(home), colours::White);
    EXPECT_EQ(world->SurvivalSum, 12);
    // A death adds its iteration to one sum and the square to the other: 12 and 12 * 12 = 144.
    EXPECT_EQ(world->SurvivalSquareSum, 144);
}

TEST_F(AgentStepTest, DeadAgentsMarkKeepsOthersOut)
{
    world->Ration = 0;
    world->Population = 2;
    world->Living = 2;
    const Cell neighbour{11, 10};
    Put(1, neighbour);
    At(world->ResourceGrid, home) = -1; // agent 0 starves here; its cell is set to 0
    for (std::int32_t i = 10; i <= 12; ++i) {
        for (std::int32_t j = 9; j <= 11; ++j) {
            if (!(Cell{i, j} == home) && !(Cell{i, j} == neighbour)) {
                // With -9 all round, agent 1 has just two cells with food 0 to compare, its own
                // and the dead agent's, so the mark alone decides the outcome.
                At(world->ResourceGrid, {i, j}) = -9;
            }
        }
    }
    At(world->TieBreakGrid, home) = 100; // would draw agent 1 over if the cell were free
    Step(0);
    Step(1);

    EXPECT_EQ(world->Agents[0].alive, 0);
    EXPECT_EQ((Cell{world->Agents[1].x, world->Agents[1].y}), neighbour);
}

TEST_F(AgentStepTest, AgentLeavingASharedCellClearsItsMark)
{
    world->Population = 2;
    world->Living = 2;
    Put(1, home); // the shared cell carries the higher index
    At(world->ResourceGrid, home) = 20;
    At(world->ResourceGrid, {9, 9}) = 30;
    Step(1);

    EXPECT_EQ((Cell{world->Agents[1].x, world->Agents[1].y}), (Cell{9, 9}));
    // Leaving writes -1 without looking for others in the cell, so the grid now shows it as free
    // although agent 0 still stands there. A mark of -1 does not prove that a cell is empty.
    EXPECT_EQ(At(world->OccupancyGrid, home), -1);
    EXPECT_EQ((Cell{world->Agents[0].x, world->Agents[0].y}), home);
}

TEST_F(AgentStepTest, UsesTheMoveRuleInForce)
{
    world->MoveChoice = static_cast<std::int32_t>(StayPutRule);
    At(world->ResourceGrid, home) = 9;
    // Under Maximum Food the 50 would win over the 6 left at home, so staying shows that
    // MoveChoice was followed.
    At(world->ResourceGrid, {11, 11}) = 50;
    Step(0);
    EXPECT_EQ((Cell{world->Agents[0].x, world->Agents[0].y}), home);
}

// Many iterations counted at once must leave the turn, the phase and its counter as that many
// iterations begun one by one: at the counter's turn, one short of it, several turns on, and a
// counter already past the phase's length.
TEST(BeginIterations, CountsAsManyIterationsBegunOneByOne)
{
    for (const std::int32_t counter : {0, 1, 150, 198, 199, 250}) {
        // The counts sit around the turns. From counter 150 the phase length of 199 is reached
        // after 49, and again 199 and 398 later, at 248 and 447. Count 0 must change nothing.
        for (const std::int32_t count : {0, 1, 2, 48, 49, 50, 198, 199, 200, 248, 249, 447, 5000}) {
            for (const std::uint8_t phase : {std::uint8_t{0}, std::uint8_t{1}}) {
                SCOPED_TRACE(testing::Message() << "counter " << counter << ", count " << count
                                                << ", phase " << int{phase});
                const auto oneByOne = MakeWorld();
                const auto atOnce = MakeWorld();
                for (World* world : {oneByOne.get(), atOnce.get()}) {
                    world->Iterations = 7;
                    world->PhaseCounter = counter;
                    world->OutwardPhase = phase;
                    // Set opposite to the phase, so that both start values of the turn are covered
                    // and a mix-up of the two flags would show.
                    world->DirectedTurn = 1 - phase;
                }
                for (std::int32_t i = 0; i < count; ++i) {
                    BeginIteration(*oneByOne);
                }
                BeginIterations(*atOnce, count);
                EXPECT_EQ(atOnce->Iterations, oneByOne->Iterations);
                EXPECT_EQ(atOnce->PhaseCounter, oneByOne->PhaseCounter);
                EXPECT_EQ(atOnce->OutwardPhase, oneByOne->OutwardPhase);
                EXPECT_EQ(atOnce->DirectedTurn, oneByOne->DirectedTurn);
            }
        }
    }
}

} // namespace
} // namespace morvale
