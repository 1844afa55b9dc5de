// What the window's sweep carries from one run to the next: the food a Patches run leaves is
// the ground the next run's patches are added onto, the composite move rules' turn and phase
// counters and the iteration counter run on, and a changed increment applies at the next
// check. A reset slipped into the sweep's set-up of a run would fail here.
#include "support/HeadlessForm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvale {
namespace {

struct RunEnd {
    std::int32_t beginFood;
    std::int32_t presentFood;
    std::int32_t iterations;
    std::int32_t phaseCounter;
    std::uint8_t directedTurn;
    std::uint8_t outwardPhase;
};

class SweepCarryOverTest : public ::testing::Test, public HeadlessForm {
protected:
    SweepCarryOverTest()
    {
        // The observer runs as each run has been counted, so the world is as that run left it.
        form.SetSweepRunObserver([this](const RunRecord&) {
            const World& finished = *world;
            ends.push_back(RunEnd{finished.BeginFood, finished.PresentFood, finished.Iterations,
                                  finished.PhaseCounter, finished.DirectedTurn,
                                  finished.OutwardPhase});
        });
        form.DragTrackBar(TrackBarId::InitialPopulation, 10);
        form.TypeText(EditId::Increment, "1");
    }

    void StopAtRun(std::int32_t run)
    {
        When([this, run] { return world->Runs == run; },
             [this] { form.Click(ButtonId::MultipleRunsStop); });
    }

    std::vector<RunEnd> ends;
};

TEST_F(SweepCarryOverTest, PatchesAreAddedOntoTheFoodThePreviousRunLeft)
{
    form.SelectItem(ComboBoxId::Resource, 9); // Patches
    // A ration that starves the agents off the patch at once keeps the runs short.
    When([this] { return world->Runs == 1; },
         [this] {
             form.TypeText(EditId::Ration, "30");
             form.TypeText(EditId::Ration, "60");
         });
    StopAtRun(4);
    form.Click(ButtonId::MultipleRunsStart);

    ASSERT_EQ(ends.size(), 4U);
    // The grid was empty before the first run, so its food is exactly one set of patches.
    const std::int32_t patchFood = ends[0].beginFood;
    EXPECT_EQ(patchFood, 1830000);
    for (std::size_t run = 1; run < ends.size(); ++run) {
        EXPECT_EQ(ends[run].beginFood, ends[run - 1].presentFood + patchFood) << "run " << run + 1;
    }
}

// At the first iteration of the next run the counters have taken exactly one step on from
// where the previous run left them (the turn flips, the phase counts on); a reset would show
// turn 0 and phase counter 1 at iteration 1.
TEST_F(SweepCarryOverTest, TurnPhaseAndIterationCountersRunOnAcrossRuns)
{
    form.SelectItem(ComboBoxId::Resource, 4); // Sine
    form.SelectItem(ComboBoxId::Move, 7);     // daily in, out and maximum
    StopAtRun(5);
    std::vector<RunEnd> firstIterations;
    std::size_t awaited = 1; // the run whose first iteration is due next
    Watch([&](int) {
        if (ends.size() == awaited && world->Iterations == ends.back().iterations + 1) {
            firstIterations.push_back(RunEnd{0, 0, world->Iterations, world->PhaseCounter,
                                             world->DirectedTurn, world->OutwardPhase});
            ++awaited;
        }
    });
    form.Click(ButtonId::MultipleRunsStart);

    ASSERT_GE(firstIterations.size(), 3U);
    bool phaseWouldHaveShownAReset = false;
    for (std::size_t run = 0; run < firstIterations.size(); ++run) {
        const RunEnd& before = ends[run];
        const RunEnd& after = firstIterations[run];
        EXPECT_EQ(after.directedTurn, before.directedTurn == 0 ? 1 : 0) << "run " << run + 2;
        if (before.phaseCounter + 1 == 200) {
            EXPECT_EQ(after.phaseCounter, 1);
            EXPECT_NE(after.outwardPhase, before.outwardPhase);
        } else {
            EXPECT_EQ(after.phaseCounter, before.phaseCounter + 1) << "run " << run + 2;
            EXPECT_EQ(after.outwardPhase, before.outwardPhase) << "run " << run + 2;
        }
        phaseWouldHaveShownAReset = phaseWouldHaveShownAReset || before.phaseCounter > 1;
        EXPECT_GT(after.iterations, 1) << "run " << run + 2;
    }
    EXPECT_TRUE(phaseWouldHaveShownAReset) << "runs too short for the test to tell";
}

// On the Zero landscape every run counts at efficiency 0. Lowering the increment from 5 to 2
// during ration 1's third run ends ration 1 after that run; every later ration takes two.
TEST_F(SweepCarryOverTest, IncrementTypedDuringTheSweepAppliesAtTheNextCheck)
{
    form.TypeText(EditId::Increment, "5");
    When([this] { return world->Runs == 3; }, [this] { form.TypeText(EditId::Increment, "2"); });
    form.Click(ButtonId::MultipleRunsStart);

    EXPECT_EQ(world->StatsGrid[0][0], 3);
    for (std::size_t ration = 1; ration < 100; ++ration) {
        ASSERT_EQ(world->StatsGrid[ration][0], 2) << "ration " << ration + 1;
    }
    EXPECT_EQ(world->Runs, 3 + 99 * 2);
}

} // namespace
} // namespace morvale
