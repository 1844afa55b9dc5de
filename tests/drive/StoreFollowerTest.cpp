// Following a store while a writer adds to it: each look brings exactly the runs the last one
// did not see (a failed run stored again among them), the plan's run count and the plots' data;
// and the pace and time left from the looks.
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "drive/StoreFollower.hpp"
#include "store/RunStore.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morvale {
namespace {

// Two rations, three replicates: six runs.
const std::string PlanText = "[experiment]\nseed = 2\nreplicates = 3\n[factors]\n"
                             "ration = [30, 40]\nlandscape = 'cone'\n";

RunRecord Row(std::int64_t point, std::int32_t replicate, const std::string& error = "")
{
    RunRecord row;
    row.point = point;
    row.replicate = replicate;
    row.values.landscape = 7;
    row.values.ration = point == 0 ? 30 : 40;
    row.outcome.seed = 1000 + point * 10 + replicate;
    row.outcome.efficiency = 40 + replicate;
    row.outcome.error = error;
    return row;
}

using Keys = std::set<std::pair<std::int64_t, std::int32_t>>;

Keys KeysOf(const drive::StoreLook& look)
{
    Keys keys;
    for (const StoredRun& run : look.runs) {
        keys.insert({run.row.point, run.row.replicate});
    }
    return keys;
}

TEST(StoreFollower, EachLookBringsOnlyWhatTheWriterCommittedSinceTheLastOne)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    RunStore store(path, plan, PlanText, 1);
    store.Record(Row(1, 2));
    store.Record(Row(0, 1, "Division by zero"));
    store.Commit();

    // A clock that stands still: making the plots takes no time, so no look defers them.
    drive::StoreFollower follower(path, [] { return 0.0; });
    const drive::StoreLook first = follower.Look();
    EXPECT_EQ(KeysOf(first), (Keys{{0, 1}, {1, 2}}));
    EXPECT_EQ(first.stored, 2);
    EXPECT_EQ(first.planned, 6);
    EXPECT_FALSE(first.hasSeries);
    // The failed run is not a point's figure; the other is ration 40's.
    ASSERT_EQ(first.efficiency.size(), 1U);
    ASSERT_EQ(first.efficiency[0].points.size(), 1U);
    EXPECT_EQ(first.efficiency[0].points[0].ration, 40);

    const drive::StoreLook nothingNew = follower.Look();
    EXPECT_TRUE(nothingNew.runs.empty());
    EXPECT_FALSE(nothingNew.plotsMade);
    EXPECT_TRUE(nothingNew.efficiency.empty());
    EXPECT_EQ(nothingNew.stored, 2);

    // A run waiting for its commit is not seen yet; once committed it is, and so is the failed
    // run stored again without its error.
    store.Record(Row(0, 3));
    const RunRecord rerun = Row(0, 1);
    store.Record(rerun);
    EXPECT_TRUE(follower.Look().runs.empty());
    store.Commit();
    const drive::StoreLook later = follower.Look();
    EXPECT_EQ(KeysOf(later), (Keys{{0, 1}, {0, 3}}));
    EXPECT_EQ(later.stored, 3);
    for (const StoredRun& run : later.runs) {
        EXPECT_EQ(run.row.outcome.error, "");
        EXPECT_EQ(run.landscape, "cone");
    }
    EXPECT_TRUE(later.plotsMade);
    EXPECT_EQ(later.efficiency.at(0).points.size(), 2U);
}

TEST(StoreFollower, PlotsMadeAMomentAgoWaitTwentyTimesAsLongAndThenShowTheRunsThatCame)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
    store.Record(Row(0, 1));
    store.Commit();
    // Every reading of the clock is a second later: the first plots take a second.
    double seconds = 0;
    drive::StoreFollower follower(path, [&seconds] { return seconds++; });
    ASSERT_TRUE(follower.Look().plotsMade);

    store.Record(Row(1, 1));
    store.Commit();
    const drive::StoreLook deferred = follower.Look();
    EXPECT_EQ(KeysOf(deferred), (Keys{{1, 1}}));
    EXPECT_FALSE(deferred.plotsMade);
    EXPECT_TRUE(deferred.efficiency.empty());

    // Looks at seconds 3, 4, ...: the plots are due at second 20 (made at 0 in a second), and
    // then hold the run that came without them.
    int looks = 0;
    drive::StoreLook due;
    while (!due.plotsMade && looks < 30) {
        due = follower.Look();
        ++looks;
        EXPECT_TRUE(due.runs.empty());
    }
    EXPECT_EQ(looks, 18);
    ASSERT_TRUE(due.plotsMade);
    ASSERT_EQ(due.efficiency.size(), 1U);
    EXPECT_EQ(due.efficiency[0].points.size(), 2U);
    EXPECT_FALSE(follower.Look().plotsMade);
}

TEST(StoreFollower, AStoreThatIsNotThereYetFailsEachLookUntilItIsMade)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("later.sqlite");
    drive::StoreFollower follower(path);
    EXPECT_THROW(follower.Look(), StoreError);
    RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
    store.Record(Row(0, 2));
    store.Commit();
    EXPECT_EQ(KeysOf(follower.Look()), (Keys{{0, 2}}));
}

struct PaceCase {
    std::string name;
    std::vector<std::pair<double, std::int64_t>> looks;
    std::optional<double> runsPerSecond;
    std::optional<double> secondsLeftOf100;
};
using test::PrintTo;

class StorePaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(StorePaceTest, RateAndTimeLeftFollowTheRecentLooks)
{
    drive::StorePace pace;
    for (const auto& [seconds, stored] : GetParam().looks) {
        pace.Add(seconds, stored);
    }
    const std::optional<double> rate = pace.RunsPerSecond();
    ASSERT_EQ(rate.has_value(), GetParam().runsPerSecond.has_value());
    if (rate) {
        EXPECT_DOUBLE_EQ(*rate, *GetParam().runsPerSecond);
        EXPECT_DOUBLE_EQ(pace.SecondsLeft(100).value(), *GetParam().secondsLeftOf100);
    } else {
        EXPECT_FALSE(pace.SecondsLeft(100).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, StorePaceTest,
    ::testing::Values(
        PaceCase{"OneLookHasNoPace", {{0, 10}}, std::nullopt, std::nullopt},
        PaceCase{"Steady", {{0, 10}, {1, 12}, {2, 14}}, 2.0, 43.0},
        PaceCase{"NoNewRunsHasNoPace", {{0, 100}, {5, 100}}, std::nullopt, std::nullopt},
        // Looks older than half a minute no longer count: the pace is the
        // recent one.
        PaceCase{"OldLooksDropOut", {{0, 0}, {40, 80}, {50, 90}, {60, 100}}, 1.0, 0.0},
        PaceCase{"PastThePlanNothingIsLeft", {{0, 0}, {10, 120}}, 12.0, 0.0}),
    test::RowName());

TEST(ClockText, MinutesBelowAnHourAndHoursAbove)
{
    EXPECT_EQ(drive::ClockText(0), "0:00");
    EXPECT_EQ(drive::ClockText(125.4), "2:05");
    EXPECT_EQ(drive::ClockText(3723), "1:02:03");
    EXPECT_EQ(drive::ClockText(-5), "0:00");
}

} // namespace
} // namespace morvale
