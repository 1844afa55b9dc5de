// The scheduler of an independent sweep: runs come back in any order, the ration still ends
// with the first run in run order that completes its cell, and later runs are dropped.
#include "runs/SweepScheduler.hpp"

#include <gtest/gtest.h>

namespace morvale {
namespace {

RunRecord Row(std::int32_t ration, std::int32_t run, std::int32_t efficiency)
{
    RunRecord row;
    row.values.ration = ration;
    row.replicate = run;
    row.outcome.efficiency = efficiency;
    return row;
}

// The first run of every ration, in ration order: work that is certainly needed.
void TakeFirstRunOfEveryRation(SweepScheduler& scheduler)
{
    for (std::int32_t ration = 1; ration <= LastRation; ++ration) {
        RunOrder order;
        ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
        ASSERT_EQ(order.ration, ration);
        ASSERT_EQ(order.run, 1);
    }
}

TEST(SweepScheduler, KeepsRunOrderWhateverOrderRunsComeBackIn)
{
    SweepScheduler scheduler(2);
    TakeFirstRunOfEveryRation(scheduler);
    RunOrder second;
    RunOrder third;
    ASSERT_EQ(scheduler.TryNext(second), SweepScheduler::Status::Work);
    ASSERT_EQ(scheduler.TryNext(third), SweepScheduler::Status::Work);
    EXPECT_EQ(second.ration, 1);
    EXPECT_EQ(second.run, 2);
    EXPECT_EQ(third.run, 3);

    // Runs 2 and 3 would complete the cell of efficiency 40 without run 1; in run order the
    // ration ends at run 2, and run 3 is dropped.
    scheduler.Complete(Row(1, 3, 40));
    scheduler.Complete(Row(1, 2, 40));
    EXPECT_EQ(scheduler.RunsRecorded(), 0) << "run 1 is still under way";
    scheduler.Complete(Row(1, 1, 40));
    EXPECT_EQ(scheduler.RationsEnded(), 1);
    EXPECT_EQ(scheduler.RunsRecorded(), 2);

    const std::vector<RationResult> results = scheduler.TakeResults();
    ASSERT_EQ(results[0].rows.size(), 2U);
    EXPECT_EQ(results[0].rows[0].replicate, 1);
    EXPECT_EQ(results[0].rows[1].replicate, 2);
}

TEST(SweepScheduler, NeededRunsComeFirstThenAFewSpeculativeOnesOfTheLowestRations)
{
    SweepScheduler scheduler(9);
    TakeFirstRunOfEveryRation(scheduler);
    RunOrder order;
    for (std::int32_t run = 2; run <= SweepScheduler::RunsInFlightPerRation; ++run) {
        ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
        EXPECT_EQ(order.ration, 1);
        EXPECT_EQ(order.run, run);
    }
    ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
    EXPECT_EQ(order.ration, 2);
    EXPECT_EQ(order.run, 2);

    // Ration 5's first run came back without ending it: its next run is needed, and goes first.
    scheduler.Complete(Row(5, 1, 0));
    ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
    EXPECT_EQ(order.ration, 5);
    EXPECT_EQ(order.run, 2);
}

TEST(SweepScheduler, FinishesWhenEveryRationHasEnded)
{
    SweepScheduler scheduler(1);
    RunOrder order;
    for (std::int32_t ration = 1; ration <= LastRation; ++ration) {
        ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
        scheduler.Complete(Row(order.ration, order.run, 0));
    }
    EXPECT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Finished);
    EXPECT_FALSE(scheduler.Next().has_value());
    EXPECT_EQ(scheduler.RunsRecorded(), LastRation);
}

TEST(SweepScheduler, AFailedRunEndsItsRation)
{
    SweepScheduler scheduler(9);
    RunOrder order;
    ASSERT_EQ(scheduler.TryNext(order), SweepScheduler::Status::Work);
    RunRecord failed = Row(1, 1, 0);
    failed.outcome.error = "Floating point division by zero";
    scheduler.Complete(failed);
    EXPECT_EQ(scheduler.RationsEnded(), 1);
    EXPECT_EQ(scheduler.TakeResults()[0].rows.at(0).outcome.error,
              "Floating point division by zero");
}

} // namespace
} // namespace morvale
