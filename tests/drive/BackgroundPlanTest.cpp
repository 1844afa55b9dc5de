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

// True once `holds` does; false when it still does not after a minute, which no run of these
// plans takes.
template <typename Condition> bool WithinAMinute(Condition holds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WaitUntilFinished(BackgroundPlan& run)
{
    ASSERT_TRUE(WithinAMinute([&run] { return run.Finished(); })) << "the run never finished";
    run.Wait();
}

StoredPlanRequest RequestFor(const std::string& store, int jobs)
{
    StoredPlanRequest request;
    request.plan = {PlanText, "plan.toml"};
    request.storePath = store;
    request.jobs = jobs;
    return request;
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
        BackgroundPlan run(RequestFor(store, 1), {});
        run.AskToStop();
        WaitUntilFinished(run);
        ASSERT_EQ(run.Error(), "");
        EXPECT_TRUE(run.Report().cancelled);
        EXPECT_LT(run.RunsStored(), PlanRuns);
        EXPECT_EQ(StoredRuns(store), run.RunsStored());
    }
    BackgroundPlan resumed(RequestFor(store, 2), {});
    WaitUntilFinished(resumed);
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
    BackgroundPlan run(RequestFor(store, 1), {});
    WaitUntilFinished(run);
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
        BackgroundPlan run(RequestFor(store, 2), {});
        ASSERT_TRUE(WithinAMinute([&run] { return run.RunsStored() > 0 || run.Finished(); }))
            << "no run was stored";
        seen = run.RunsStored();
        ASSERT_GT(seen, 0) << "finished with no run stored: " << run.Error();
    }
    EXPECT_GE(StoredRuns(store), seen);
}

} // namespace
} // namespace morvale::drive
