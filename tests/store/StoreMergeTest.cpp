// Joining stores of one plan: every run of every input in one store, the same run twice only
// when it agrees, another plan refused, the runs no input holds reported, and a target that
// holds more than the merge left alone. Each test works in a folder of its own.
#include "store/StoreRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "store/RunStore.hpp"
#include "store/StoreMerge.hpp"
#include "store/StoreReader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace morvale {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using RunKey = std::pair<std::int64_t, std::int32_t>;

// A store of PlanText holding `rows`, unfinished as a shard's or an interrupted one's would be.
std::string StoreOf(const TemporaryFolder& folder, const std::string& name,
                    const std::vector<RunRecord>& rows, const std::string& planText = PlanText)
{
    const std::string path = folder.File(name);
    RunStore store(path, ParsePlan(planText, "p.toml"), planText, 1);
    for (const RunRecord& row : rows) {
        store.Record(row);
    }
    store.Finish(false);
    return path;
}

std::vector<RunKey> KeysOf(const std::vector<RunRecord>& rows)
{
    std::vector<RunKey> keys;
    for (const RunRecord& row : rows) {
        keys.emplace_back(row.point, row.replicate);
    }
    return keys;
}

TEST(StoreMerge, JoinsStoresIntoOneWithEveryRunOnceAndCountsIdenticalOverlaps)
{
    const TemporaryFolder folder;
    RunRecord differing = MadeRow(1, 2);
    differing.outcome.efficiency = 7;
    const std::string first = StoreOf(folder, "a.sqlite", {MadeRow(0, 1), MadeRow(0, 2)});
    const std::string second =
        StoreOf(folder, "b.sqlite", {MadeRow(0, 2), MadeRow(1, 1), differing});
    const std::string merged = folder.File("merged.sqlite");

    const MergeReport report = MergeStores(merged, {first, second});

    EXPECT_EQ(report.total, 4);
    EXPECT_EQ(report.merged, 4);
    EXPECT_EQ(report.duplicates, 1);
    EXPECT_EQ(report.missing, 0);
    const std::vector<RunRecord> rows = ReadAll(merged);
    EXPECT_EQ(KeysOf(rows), (std::vector<RunKey>{{0, 1}, {0, 2}, {1, 1}, {1, 2}}));
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[3].outcome.efficiency, 7);
    EXPECT_EQ(StoreReader(merged).PlanHash(), StoreReader(first).PlanHash());
}

TEST(StoreMerge, KeepsWhereEveryStoresRunsWereComputed)
{
    const TemporaryFolder folder;
    const std::string first = StoreOf(folder, "a.sqlite", {MadeRow(0, 1)});
    const std::string second = StoreOf(folder, "b.sqlite", {MadeRow(1, 1)});
    // The second store's runs as if computed on another machine.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(second.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE provenance SET value = 'elsewhere' WHERE name = 'host'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string merged = folder.File("merged.sqlite");

    MergeStores(merged, {first, second});

    std::vector<ProvenanceField> expected = StoreReader(first).Provenance();
    ASSERT_FALSE(expected.empty());
    for (ProvenanceField& field : expected) {
        if (field.name == "host") {
            field.value += " | elsewhere";
        }
    }
    EXPECT_EQ(StoreReader(merged).Provenance(), expected);
}

TEST(StoreMerge, RefusesARunThatDiffersBetweenStoresAndWritesNothing)
{
    const TemporaryFolder folder;
    RunRecord other = MadeRow(0, 1);
    other.outcome.efficiency = 43;
    const std::string first = StoreOf(folder, "a.sqlite", {MadeRow(0, 1)});
    const std::string second = StoreOf(folder, "b.sqlite", {other});
    const std::string merged = folder.File("merged.sqlite");
    try {
        MergeStores(merged, {first, second});
        FAIL() << "merged two different rows of one run";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(second), HasSubstr("efficiency")));
    }
    EXPECT_FALSE(std::filesystem::exists(merged));
}

TEST(StoreMerge, RefusesAStoreOfAnotherPlanNamingIt)
{
    const TemporaryFolder folder;
    const std::string otherPlan = "[experiment]\nseed = 3\nreplicates = 2\n[factors]\n"
                                  "ration = [30, 40]\nlandscape = 'cone'\n";
    const std::string first = StoreOf(folder, "a.sqlite", {MadeRow(0, 1)});
    const std::string second = StoreOf(folder, "b.sqlite", {MadeRow(0, 2)}, otherPlan);
    try {
        MergeStores(folder.File("merged.sqlite"), {first, second});
        FAIL() << "merged stores of two plans";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), HasSubstr(second));
    }
}

TEST(StoreMerge, ReportsTheRunsNoStoreHolds)
{
    const TemporaryFolder folder;
    const std::string only = StoreOf(folder, "a.sqlite", {MadeRow(0, 1), MadeRow(1, 2)});
    const MergeReport report = MergeStores(folder.File("merged.sqlite"), {only});
    EXPECT_EQ(report.total, 4);
    EXPECT_EQ(report.merged, 2);
    EXPECT_EQ(report.missing, 2);
    std::int64_t missingInSlices = 0;
    for (const MissingShard& slice : report.missingShards) {
        missingInSlices += slice.runs;
    }
    EXPECT_EQ(missingInSlices, 2);
}

// Merging again after more shards ran may replace the last merge; a target holding a run that
// the inputs lack is never replaced, so no run is lost.
TEST(StoreMerge, ReplacesAnEarlierMergeButNeverATargetHoldingMoreRuns)
{
    const TemporaryFolder folder;
    const std::string first = StoreOf(folder, "a.sqlite", {MadeRow(0, 1)});
    const std::string second = StoreOf(folder, "b.sqlite", {MadeRow(0, 2)});
    const std::string merged = folder.File("merged.sqlite");
    MergeStores(merged, {first});
    EXPECT_EQ(MergeStores(merged, {first, second}).merged, 2);
    EXPECT_EQ(ReadAll(merged).size(), 2U);

    EXPECT_THROW(MergeStores(merged, {first}), StoreError);
    EXPECT_EQ(ReadAll(merged).size(), 2U);
}

} // namespace
} // namespace morvale
