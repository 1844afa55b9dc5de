// Series rows and agent records in the run store and on their way to it: kept with their run,
// replaced with it, packed for MPI, and absent (but harmless) in stores of plans that do not
// record. Each test works in a folder of its own.
#include "support/TemporaryFolder.hpp"

#include "records/RecordPacking.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

namespace morvale {
namespace {

// Runs with known series rows and agents go through packing or a store, and what is read back is
// compared with what went in. Each RunStore lives in a block of its own, so it is closed before
// the file is read or opened again. The two plans differ only in the [record] table.
const std::string PlainPlan = "[experiment]\nseed = 2\nreplicates = 2\n[factors]\n"
                              "ration = [30, 40]\nlandscape = 'cone'\n";
const std::string RecordingPlan = PlainPlan + "[record]\nevery = 250\nagents = true\n";

// A run with rows and agents whose fields reach the ends of their types.
RunRecord ObservedRun(std::int64_t point, std::int32_t replicate, std::int32_t rows)
{
    RunRecord run;
    run.point = point;
    run.replicate = replicate;
    run.values.landscape = 7;
    run.values.ration = 30;
    for (std::int32_t i = 1; i <= rows; ++i) {
        SeriesRow row;
        // Steps of 250 match the `every = 250` of RecordingPlan, starting at 250 rather than 0.
        row.iteration = 250 * i;
        row.day = row.iteration / IterationsPerDay;
        row.living = 10 - i;
        // The value differs in each row and lies next to the 64-bit limit, where a detour through
        // a double would round it.
        row.totalFood = std::numeric_limits<std::int64_t>::max() - i;
        row.foodEaten = std::numeric_limits<std::int64_t>::min() + i;
        row.deaths = i;
        row.season = i % 2 == 0 ? -1 : 3;
        // A third has no exact binary form, so the comparison holds only if the double comes back
        // with every bit.
        row.meanFoodUnderLiving = 1.0 / 3.0 + i;
        run.observed.series.push_back(row);
    }
    // The sixth field is absent, then the 32-bit maximum, then 0, so an absent value must stay
    // distinct from zero. These agents are there even when `rows` is 0.
    run.observed.agents = {
        {0, 1, 2, 399, 398, std::nullopt, std::numeric_limits<std::int64_t>::max(), 5},
        {1, 0, 0, 0, 0, std::numeric_limits<std::int32_t>::max(), -30, 0},
        {2, 7, 8, 9, 10, 0, 0, std::numeric_limits<std::int64_t>::max()}};
    return run;
}

using RunKey = std::pair<std::int64_t, std::int32_t>;

// Joins the reader's two streams by run. A run with neither rows nor agents gets no entry, and
// each vector keeps the order in which the reader delivers.
std::map<RunKey, RunObservations> ReadObservations(const std::string& path)
{
    std::map<RunKey, RunObservations> read;
    const StoreReader reader(path);
    reader.ForEachSeriesRow(
        [&read](std::int64_t point, std::int32_t replicate, const SeriesRow& row) {
            read[{point, replicate}].series.push_back(row);
        });
    reader.ForEachAgent(
        [&read](std::int64_t point, std::int32_t replicate, const AgentRecord& agent) {
            read[{point, replicate}].agents.push_back(agent);
        });
    return read;
}

TEST(StoredSeries, ComeBackWholeFromTheStoreAndFromPacking)
{
    const RunRecord run = ObservedRun(1, 2, 4);
    EXPECT_EQ(UnpackRecord(PackRecord(run)).observed, run.observed);

    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    {
        RunStore store(path, ParsePlan(RecordingPlan, "p.toml"), RecordingPlan, 1);
        store.Record(run);
        // A second run with a different row count, recorded after a higher point, shows that rows
        // stay with their own run.
        store.Record(ObservedRun(0, 1, 1));
        store.Finish(false);
    }
    const auto read = ReadObservations(path);
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read.at({1, 2}), run.observed);
    EXPECT_EQ(read.at({0, 1}), ObservedRun(0, 1, 1).observed);
}

TEST(StoredSeries, ARunMadeAgainReplacesAllOfItsRows)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    const Plan plan = ParsePlan(RecordingPlan, "p.toml");
    {
        RunStore store(path, plan, RecordingPlan, 1);
        RunRecord failed = ObservedRun(0, 1, 5);
        failed.outcome.error = "Division by zero";
        store.Record(failed);
        store.Finish(false);
    }
    {
        RunStore store(path, plan, RecordingPlan, 1);
        // Two rows replace five: if only matching rows were overwritten, rows 3 to 5 of the failed
        // run would remain and the comparison would fail.
        store.Record(ObservedRun(0, 1, 2));
        store.Finish(false);
    }
    EXPECT_EQ(ReadObservations(path).at({0, 1}), ObservedRun(0, 1, 2).observed);
}

TEST(StoredSeries, PackedCountsBeyondTheBytesAreRefused)
{
    std::vector<std::byte> bytes = PackRecord(ObservedRun(0, 1, 3));
    // The agents' count is the 8 bytes before the three agents (41 bytes each).
    const std::size_t count = bytes.size() - 3 * 41 - sizeof(std::uint64_t);
    // This is 2^63 - 1, while only 3 * 41 = 123 bytes follow the count.
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 2;
    std::memcpy(bytes.data() + count, &huge, sizeof huge);
    EXPECT_THROW(UnpackRecord(bytes), RecordValueError);
}

// A plan without [record] keeps the hash it had before plans could record, so its stores
// resume; its store has no series, and asking to export them says why.
TEST(StoredSeries, APlanWithoutRecordKeepsItsHashAndItsStoreHasNoSeries)
{
    // The literal pins the hash, so a change in how plans are hashed fails here.
    EXPECT_EQ(ParsePlan(PlainPlan, "p.toml").hash, "f01025e5809ca95b");
    EXPECT_NE(ParsePlan(RecordingPlan, "p.toml").hash, ParsePlan(PlainPlan, "p.toml").hash);
    // Same interval but no agents: the `agents` key must count in the hash too.
    EXPECT_NE(ParsePlan(PlainPlan + "[record]\nevery = 250\n", "p.toml").hash,
              ParsePlan(RecordingPlan, "p.toml").hash);

    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    {
        RunStore store(path, ParsePlan(PlainPlan, "p.toml"), PlainPlan, 1);
        // The run has no series rows but still carries three agents, which this store must leave
        // out for the checks below to hold.
        store.Record(ObservedRun(0, 1, 0));
        store.Finish(false);
    }
    const StoreReader reader(path);
    EXPECT_FALSE(reader.HasObservations());
    EXPECT_TRUE(ReadObservations(path).empty());
    try {
        WriteSeriesCsv(reader, folder.File("series.csv"));
        FAIL() << "a store without series exported them";
    } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find("[record]"), std::string::npos) << error.what();
    }
    // The refusal has to come before the output is created, leaving no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("series.csv")));
}

// `name` becomes the test's suffix, so it must be unique and alphanumeric; `table` is the text put
// under [record], and `message` is a part the error must contain.
struct BadRecordTable {
    std::string name;
    std::string table;
    std::string message;
};

class BadRecordTables : public ::testing::TestWithParam<BadRecordTable> {};

TEST_P(BadRecordTables, AreRefusedNamingTheKey)
{
    try {
        ParsePlan(PlainPlan + "[record]\n" + GetParam().table, "p.toml");
        FAIL() << "accepted";
    } catch (const PlanError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
    }
}

// 2147483648 is 2^31, one more than a signed 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Plans, BadRecordTables,
    ::testing::Values(BadRecordTable{"NegativeEvery", "every = -1\n", "record.every"},
                      BadRecordTable{"EveryBeyond32Bits", "every = 2147483648\n", "record.every"},
                      BadRecordTable{"AgentsNotABoolean", "agents = 1\n", "record.agents"},
                      BadRecordTable{"UnknownKey", "columns = 3\n", "record.columns"}),
    [](const ::testing::TestParamInfo<BadRecordTable>& row) { return row.param.name; });

} // namespace
} // namespace morvale
