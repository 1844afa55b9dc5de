// A plan run on its own thread: followed to its end with every run stored, stopped early with
// the finished runs kept and resumed to the same store, and a store that cannot be made
// reported as its message instead of escaping the thread. Runs under ThreadSanitizer in CI.
#include "drive/BackgroundPlan.hpp"

#include "store/StoreReader.hpp"
#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace morvale::drive {
namespace {

// 2 landscapes x 3 rations x 2 replicates; at ration 0 a run goes on to the bound.
const std::string PlanText = "[experiment]\nseed = 4\nreplicates = 2\nmax_iterations = 200000\n"
                             "[factors]\nlandscape = [\"cone\", \"funnel\"]\nration = [0, 1, 2]\n";
constexpr std::int64_t PlanRuns = 12;

void WaitUntilFinished(const BackgroundPlan& run)
{
    while (!run.Finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::int64_t StoredRuns(const std::string& store)
{
    std::int64_t runs = 0;
    StoreReader(store).ForEachRun([&runs](const StoredRun&) { ++runs; });
    return runs;
}

TEST(BackgroundPlanThreadsTest, StoppedEarlyKeepsItsRunsAndResumesToTheWholePlan)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    {
        BackgroundPlan run(StoredPlanRequest{{PlanText, "plan.toml"}, store, 1, false}, {});
        run.AskToStop();
        WaitUntilFinished(run);
        run.Wait();
        ASSERT_EQ(run.Error(), "");
        EXPECT_TRUE(run.Report().cancelled);
        EXPECT_LT(run.RunsStored(), PlanRuns);
        EXPECT_EQ(StoredRuns(store), run.RunsStored());
    }
    BackgroundPlan resumed(StoredPlanRequest{{PlanText, "plan.toml"}, store, 2, false}, {});
    WaitUntilFinished(resumed);
    resumed.Wait();
    ASSERT_EQ(resumed.Error(), "");
    EXPECT_FALSE(resumed.Report().cancelled);
    EXPECT_EQ(resumed.RunsStored(), PlanRuns);
    EXPECT_EQ(resumed.Report().progress.total, PlanRuns);
    EXPECT_EQ(StoredRuns(store), PlanRuns);
}

TEST(BackgroundPlanThreadsTest, AStoreThatCannotBeMadeIsReportedNotThrown)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    std::filesystem::create_directory(store);
    BackgroundPlan run(StoredPlanRequest{{PlanText, "plan.toml"}, store, 1, false}, {});
    WaitUntilFinished(run);
    run.Wait();
    EXPECT_NE(run.Error().find(store), std::string::npos) << run.Error();
    EXPECT_EQ(run.RunsStored(), 0);
}

// Destroyed while it runs: it asks the run to stop and waits, and what finished is stored.
TEST(BackgroundPlanThreadsTest, DestroyedWhileRunningWaitsForItsRuns)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    std::int64_t seen = 0;
    {
        BackgroundPlan run(StoredPlanRequest{{PlanText, "plan.toml"}, store, 2, false}, {});
        while (run.RunsStored() == 0 && !run.Finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seen = run.RunsStored();
    }
    EXPECT_GE(StoredRuns(store), seen);
}

} // namespace
} // namespace morvale::drive
