// The run store on disk: what it keeps, what it refuses, how it resumes, and what survives a
// failed write. Each test works in a folder of its own; the exports have their own file.
#include "store/StoreRows.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvale {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;

TEST(RunStore, KeepsRowsAndThePlanAndResumesWithTheRunsDoneWithoutError)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    {
        RunStore store(path, plan, PlanText, 2);
        store.Record(MadeRow(1, 2));
        store.Record(MadeRow(0, 1, "Division by zero"));
        store.Finish(false);
    }
    {
        RunStore store(path, plan, PlanText, 2);
        EXPECT_EQ(store.DoneRuns(), (std::vector<bool>{false, false, false, true}));
        // The failed run is computed again and replaces its row.
        store.Record(MadeRow(0, 1));
        store.Finish(false);
    }
    const std::vector<RunRecord> rows = ReadAll(path);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].point, 0);
    EXPECT_EQ(rows[0].outcome.error, "");
    EXPECT_EQ(rows[1].point, 1);
    EXPECT_EQ(rows[1].replicate, 2);
    EXPECT_EQ(rows[1].outcome.seed, 1001);
    EXPECT_EQ(rows[1].values.landscape, 7);
    EXPECT_EQ(StoreReader(path).PlanText(), PlanText);
}

// A store keeps a plan's text without its file name: the text itself says JSON or TOML, and the
// store's plan reads back as the plan it was made by either way.
TEST(RunStore, APlanReadFromAStoreIsJsonOrTomlAsItsTextSays)
{
    EXPECT_EQ(StoredPlanName(PlanText, "a"), "a.toml");
    EXPECT_EQ(StoredPlanName("", "a"), "a.toml");
    EXPECT_EQ(StoredPlanName("# a { in a comment\n[experiment]\n", "a"), "a.toml");
    EXPECT_EQ(StoredPlanName(" \r\n\t{\"experiment\": {}}", "dir.x/a"), "dir.x/a.json");

    const TemporaryFolder folder;
    const std::string json = R"(  {"experiment": {"seed": 2, "replicates": 2},)"
                             R"( "factors": {"ration": [30, 40], "landscape": "cone"}})";
    const Plan plan = ParsePlan(json, "p.json");
    for (const auto& [name, text] : {std::pair{"toml.sqlite", PlanText}, {"json.sqlite", json}}) {
        const std::string path = folder.File(name);
        {
            RunStore store(path, ParsePlan(text, StoredPlanName(text, "p")), text, 1);
        }
        EXPECT_EQ(StoreReader(path).ParsedPlan().hash, plan.hash) << name;
    }
}

TEST(RunStore, RefusesAStoreOfAnotherPlanNamingBothHashes)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    {
        RunStore store(path, plan, PlanText, 1);
    }
    const std::string otherText = PlanText + "population = 3\n";
    const Plan other = ParsePlan(otherText, "p.toml");
    try {
        RunStore store(path, other, otherText, 1);
        FAIL() << "opened a store of another plan";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(plan.hash), HasSubstr(other.hash),
                                        HasSubstr("different plan"), HasSubstr("--fresh")));
    }
    // --fresh moves it aside whole; the plan then gets a new store.
    const std::string moved = MoveStoreAside(path);
    EXPECT_TRUE(std::filesystem::exists(moved));
    EXPECT_FALSE(std::filesystem::exists(path));
    RunStore store(path, other, otherText, 1);
    EXPECT_EQ(StoreReader(moved).PlanHash(), plan.hash);
}

TEST(RunStore, RefusesAFileThatIsNotAStoreAndAStoreInUse)
{
    const TemporaryFolder folder;
    const Plan plan = ParsePlan(PlanText, "p.toml");
    const std::string notes = folder.File("notes.txt");
    std::ofstream(notes) << "these are not runs, but a text of some length to look like a file "
                            "of its own and not an empty database\n";
    EXPECT_THROW(RunStore(notes, plan, PlanText, 1), StoreError);
    EXPECT_THROW(StoreReader{notes}, StoreError);
    EXPECT_THROW(RunStore(folder.File("no/such/folder/s.sqlite"), plan, PlanText, 1), StoreError);

    const std::string path = folder.File("busy.sqlite");
    {
        RunStore first(path, plan, PlanText, 1);
        const std::string holder = "process " + std::to_string(::getpid()) + " (";
        try {
            RunStore second(path, plan, PlanText, 1);
            FAIL() << "two experiments opened one store";
        } catch (const StoreError& error) {
            EXPECT_THAT(error.what(),
                        AllOf(HasSubstr("in use by another running experiment"), HasSubstr(path),
                              HasSubstr(holder), HasSubstr("busy.sqlite.lock")));
        }
        // --fresh would move the store from under its writer.
        EXPECT_THROW(MoveStoreAside(path), StoreError);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // Let go with the first: the store opens again, and nothing is left beside it.
    {
        RunStore again(path, plan, PlanText, 1);
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"busy.sqlite", "notes.txt"}));
}

// What a killed writer leaves: its lock file, with its pid, and no lock held. Never a block.
TEST(RunStore, ALockFileLeftByAnEndedProcessIsTakenOver)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("s.sqlite");
    WriteBytes(path + ".lock", "process 4194304 (morvale-cli) on elsewhere\n");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    {
        RunStore store(path, plan, PlanText, 1);
        EXPECT_THAT(ReadBytes(path + ".lock"),
                    HasSubstr("process " + std::to_string(::getpid()) + " ("));
        store.Record(MadeRow(0, 1));
        store.Finish(false);
    }
    EXPECT_EQ(ReadAll(path).size(), 1U);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"s.sqlite"}));
}

// The count of runs as another program sees it through a read-only connection.
std::int64_t CountThroughReadOnlyUri(const std::string& path)
{
    sqlite3* db = nullptr;
    const std::string uri = "file:" + path + "?mode=ro";
    std::int64_t count = -1;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A writer holds rows it has not committed yet; readers see the committed ones, the writer is
// never stopped by them, and a reader opened before a commit sees it in its next read.
TEST(RunStore, ReadersSeeTheCommittedRunsWhileTheStoreIsBeingWritten)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("s.sqlite");
    const std::string text = "[experiment]\nreplicates = 10\n";
    const Plan plan = ParsePlan(text, "p.toml");
    {
        RunStore store(path, plan, text, 1);
        store.Record(MadeRow(0, 1));
        store.Record(MadeRow(0, 2));
        store.Commit();
        store.Record(MadeRow(0, 3));
        const StoreReader early(path);
        std::vector<std::int32_t> seen;
        early.ForEachRun([&seen](const StoredRun& run) { seen.push_back(run.row.replicate); });
        EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(CountThroughReadOnlyUri(path), 2);
        EXPECT_EQ(early.PlanText(), text);

        store.Commit();
        store.Record(MadeRow(0, 4));
        seen.clear();
        early.ForEachRun([&seen](const StoredRun& run) { seen.push_back(run.row.replicate); });
        EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(CountThroughReadOnlyUri(path), 3);
        store.Finish(false);
        EXPECT_EQ(ReadAll(path).size(), 4U);
    }
    // Read once more after the writer has gone: the reader closes last and folds the log into
    // the file, as the writer would, rather than leave log files beside a finished store.
    EXPECT_EQ(ReadAll(path).size(), 4U);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"s.sqlite"}));
}

// A disk that fills up: the file-size limit stands in for it, as the grid files' tests do.
TEST(RunStore, AFullDiskDuringACommitIsAnErrorAndKeepsEveryRunCommittedBefore)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("full.sqlite");
    const std::string text = "[experiment]\nreplicates = 5000\n";
    const Plan plan = ParsePlan(text, "p.toml");
    {
        RunStore store(path, plan, text, 1);
        store.Record(MadeRow(0, 1));
        store.Record(MadeRow(0, 2));
        store.Commit();
    }
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    std::string message;
    {
        RunStore store(path, plan, text, 1);
        rlimit limited = old;
        limited.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
        try {
            for (std::int32_t replicate = 3; replicate <= 5000; ++replicate) {
                store.Record(MadeRow(0, replicate, std::string(200, 'x')));
            }
            store.Commit();
        } catch (const StoreWriteError& error) {
            message = error.what();
        }
        setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_THAT(message, AllOf(HasSubstr("full.sqlite"), HasSubstr("committed before")));
    const std::vector<RunRecord> rows = ReadAll(path);
    ASSERT_GE(rows.size(), 2U);
    EXPECT_EQ(rows[0].replicate, 1);
    EXPECT_EQ(rows[1].replicate, 2);
}

// A store of PlanText with a row for every run, changed by `sql` when it is not empty.
std::string StoreChangedBy(const TemporaryFolder& folder, const std::string& sql)
{
    const std::string path = folder.File("store.sqlite");
    {
        RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
        for (std::int64_t point = 0; point < 2; ++point) {
            for (std::int32_t replicate = 1; replicate <= 2; ++replicate) {
                store.Record(MadeRow(point, replicate));
            }
        }
        store.Finish(true);
    }
    if (!sql.empty()) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    return path;
}

struct HostileStoreRow {
    std::string name;
    std::function<std::string(const TemporaryFolder&)> make; // makes the store, gives its path
    std::string problem;                                     // part of both messages
    // Resuming works and only the export is refused: the layout holds and only a row is damaged
    // (resuming reads no figures), or the file is empty, as a store killed before its first
    // commit is left, and the experiment makes its store there.
    bool resumes = false;
};

using test::PrintTo;
using test::RowName;

class HostileStores : public ::testing::TestWithParam<HostileStoreRow> {};

// Never a crash, never a silently wrong or empty export, and a file that is not a usable store
// of ours is left exactly as it was.
TEST_P(HostileStores, AreRefusedOnResumeAndOnExportWithAClearMessage)
{
    const HostileStoreRow& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = row.make(folder);
    const bool regularFile = std::filesystem::is_regular_file(path);
    const std::string before = regularFile ? ReadBytes(path) : "";
    const std::string csv = folder.File("runs.csv");
    try {
        const StoreReader reader(path);
        WriteRunsCsv(reader, csv);
        WriteSummaryCsv(reader, folder.File("summary.csv"));
        FAIL() << "exported";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(path), HasSubstr(row.problem)));
    }
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(folder.File("summary.csv")));
    if (row.resumes) {
        RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
        EXPECT_EQ(store.DoneRuns().size(), 4U);
        return;
    }
    try {
        RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
        FAIL() << "resumed";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(path), HasSubstr(row.problem)));
    }
    if (regularFile) {
        EXPECT_EQ(ReadBytes(path), before) << "the refused file was changed";
    }
}

// A store whose runs table holds the same columns in another order (as a later program might
// make it): rows are written and read by column name, so every figure lands where it belongs.
TEST(RunStore, WritesAndReadsColumnsByNameWhateverTheirOrderInTheTable)
{
    const TemporaryFolder folder;
    const std::string path = StoreChangedBy(
        folder, "ALTER TABLE runs RENAME TO old_runs;"
                "CREATE TABLE runs AS SELECT wall_seconds, error, hit_max_iterations, min_food, "
                "max_food, stddev_survival, mean_survival, days, iterations, efficiency, "
                "present_food, begin_food, seed, summer, spring, winter, fall, width, patches, "
                "ration, population, move, landscape, replicate, point FROM old_runs;"
                "DROP TABLE old_runs; DELETE FROM runs WHERE point = 1");
    {
        RunStore store(path, ParsePlan(PlanText, "p.toml"), PlanText, 1);
        RunRecord row = MadeRow(1, 2);
        row.outcome.efficiency = 77;
        row.outcome.days = 5;
        store.Record(row);
        store.Finish(false);
    }
    const std::vector<RunRecord> rows = ReadAll(path);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].outcome.efficiency, 42);
    EXPECT_EQ(rows[0].outcome.seed, 1000);
    EXPECT_EQ(rows[2].point, 1);
    EXPECT_EQ(rows[2].replicate, 2);
    EXPECT_EQ(rows[2].outcome.efficiency, 77);
    EXPECT_EQ(rows[2].outcome.days, 5);
    EXPECT_EQ(rows[2].outcome.seed, 1001);
    EXPECT_EQ(rows[2].values.landscape, 7);
}

// Cut to half its length, as a copy that stopped midway would leave it.
std::string TruncatedStore(const TemporaryFolder& folder)
{
    const std::string path = StoreChangedBy(folder, "");
    const std::uintmax_t size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    RunStore, HostileStores,
    ::testing::Values(
        HostileStoreRow{"EmptyFile",
                        [](const TemporaryFolder& folder) {
                            WriteBytes(folder.File("s.sqlite"), "");
                            return folder.File("s.sqlite");
                        },
                        "the file is empty", true},
        HostileStoreRow{"TruncatedFile", TruncatedStore, "damaged"},
        HostileStoreRow{"SomeoneElsesSqliteFile",
                        [](const TemporaryFolder& folder) {
                            const std::string path = folder.File("notes.sqlite");
                            sqlite3* db = nullptr;
                            sqlite3_open(path.c_str(), &db);
                            sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr,
                                         nullptr);
                            sqlite3_close(db);
                            return path;
                        },
                        "is not a run store of morvale-cli"},
        HostileStoreRow{
            "OursWithoutTheRunsTable",
            [](const TemporaryFolder& folder) { return StoreChangedBy(folder, "DROP TABLE runs"); },
            "it has no table 'runs'"},
        HostileStoreRow{"OursWithoutTheEfficiencyColumn",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(folder,
                                                  "ALTER TABLE runs DROP COLUMN efficiency");
                        },
                        "its table 'runs' has no column 'efficiency'"},
        HostileStoreRow{"OursFromANewerLayout",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(folder, "PRAGMA user_version = 2");
                        },
                        "made by a newer morvale-cli (store layout 2"},
        HostileStoreRow{"OursWithoutItsPlan",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(folder, "DELETE FROM experiment");
                        },
                        "it holds no plan"},
        HostileStoreRow{"ARowWithTextForAFigure",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(
                                folder, "UPDATE runs SET efficiency = 'high' WHERE point = 1");
                        },
                        "point 1, replicate 1: the column 'efficiency' holds a value of the wrong "
                        "type",
                        true},
        HostileStoreRow{"ARowWithAnUnknownLandscape",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(folder, "UPDATE runs SET landscape = 'hill'");
                        },
                        "the column 'landscape' names no landscape ('hill'", true},
        HostileStoreRow{"ARowWithAnUnknownMoveRule",
                        [](const TemporaryFolder& folder) {
                            return StoreChangedBy(folder,
                                                  "UPDATE runs SET move = 'fly' WHERE point = 1");
                        },
                        "store.sqlite cannot be used: the run at point 1, replicate 1: the column "
                        "'move' names no move rule ('fly'; the move rules are maximum-food, "
                        "stay-put, random, converge, diverge, in-and-maximum, out-and-maximum, "
                        "daily-in-out-max)",
                        true},
        HostileStoreRow{"AFolderWhereTheFileShouldBe",
                        [](const TemporaryFolder& folder) {
                            std::filesystem::create_directory(folder.File("s.sqlite"));
                            return folder.File("s.sqlite");
                        },
                        "it is a folder"},
        // Read-only files and folders do not stop root, as CI runs; these fail for everyone.
        HostileStoreRow{"ADevice", [](const TemporaryFolder&) { return std::string("/dev/full"); },
                        "it is not a regular file"},
        HostileStoreRow{
            "InAMissingFolder",
            [](const TemporaryFolder& folder) { return folder.File("no/such/folder/s.sqlite"); },
            "cannot open the store"},
        HostileStoreRow{
            "UnderProc",
            [](const TemporaryFolder&) { return std::string("/proc/self/morvale-store.sqlite"); },
            "the store /proc/self/morvale-store.sqlite"}),
    RowName());

// Only for a user whom permissions stop (not root): a read-only store cannot be resumed, though
// its export still reads every row; a finished store in a read-only folder can be neither
// resumed nor read, since SQLite makes the store's log and index files beside it to read it.
TEST(RunStore, AReadOnlyStoreOrFolderIsRefusedWhereItMustBeWritten)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    const TemporaryFolder folder;
    const std::string path = StoreChangedBy(folder, "");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read);
    try {
        RunStore store(path, plan, PlanText, 1);
        FAIL() << "resumed a read-only store";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(path), HasSubstr("the file is read-only")));
    }
    EXPECT_EQ(ReadAll(path).size(), 4U);

    // A finished store, with no log beside it.
    const TemporaryFolder readOnly;
    const std::string finished = StoreChangedBy(readOnly, "");
    fs::permissions(readOnly.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(RunStore(finished, plan, PlanText, 1), StoreError);
    try {
        ReadAll(finished);
        FAIL() << "read a store in a read-only folder";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr(finished), HasSubstr("is read-only")));
    }
    fs::permissions(readOnly.Path(), fs::perms::owner_all);

    // While an experiment writes the store its log is there: a reader who cannot write the
    // folder reads through it.
    RunStore writer(finished, plan, PlanText, 1);
    writer.Record(MadeRow(0, 1));
    writer.Commit();
    fs::permissions(readOnly.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ReadAll(finished).size(), 4U);
    fs::permissions(readOnly.Path(), fs::perms::owner_all);
}

} // namespace
} // namespace morvale
