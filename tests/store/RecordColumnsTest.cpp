// The record's column table against the places that follow it: a record with every column set
// comes back whole from the run store and from packing, and the store's runs table keeps the
// columns of its layout version.
#include "support/TemporaryFolder.hpp"

#include "records/RecordPacking.hpp"
#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"
#include "store/StoreSchema.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace morvale {
namespace {

// Every column away from its default, text with what CSV and SQL must quote.
RunRecord EveryColumnSet()
{
    RunRecord record;
    record.point = 3;
    record.replicate = 2;
    PlanPoint& p = record.values;
    // Landscape and move are numbers in the record but TEXT columns in the store, so these two
    // also exercise the translation to names and back: 7 is read back beside the name "cone", 5
    // beside "in-and-maximum".
    p.landscape = 7;
    p.move = 5;
    p.population = 37;
    p.ration = 44;
    p.patches = 6;
    p.width = 21;
    p.pictures = {"fall, late.png", "say \"snow\".bmp", "spring\n.png", "summer'.png"};
    RunFigures& o = record.outcome;
    // Close to the top of the 64-bit range, where a double cannot hold every integer: a path that
    // went through floating point would round this value and fail the comparison.
    o.seed = std::numeric_limits<std::int64_t>::max() - 1;
    o.beginFood = 1839705;
    o.presentFood = -12;
    o.efficiency = 61;
    o.iterations = 31415;
    o.days = 62;
    o.meanSurvival = std::numeric_limits<std::int64_t>::min() + 1;
    // Above 2147483647, so a path that narrows the figure to a signed 32-bit integer changes it.
    o.stddevSurvival = 4000000000;
    o.maxFood = 240;
    o.minFood = 1;
    o.hitMaxIterations = true;
    o.error = "Division by zero, at 'day' 3";
    o.wallSeconds = 0.1234567890123;
    return record;
}

// Walks the column table rather than naming fields, so a column added there is compared with no
// change here. EXPECT lets the loop go on after a mismatch, and one run reports every column that
// differs; path only words the message.
void ExpectSameColumns(const RunRecord& expected, const RunRecord& actual, const char* path)
{
    for (const RecordColumn& column : RecordColumns()) {
        EXPECT_EQ(column.read(actual), column.read(expected))
            << "the column '" << column.name << "' after " << path;
    }
}

TEST(RecordColumns, ARecordWithEveryColumnSetComesBackWholeFromTheStoreAndFromPacking)
{
    const RunRecord sample = EveryColumnSet();
    // A column lost on the way could come back at its default and still match a sample that left
    // it there. This check rules that out first, so a new column also needs a value in
    // EveryColumnSet.
    for (const RecordColumn& column : RecordColumns()) {
        ASSERT_NE(column.read(sample), column.read(RunRecord{}))
            << "the sample leaves '" << column.name << "' at its default";
    }

    ExpectSameColumns(sample, UnpackRecord(PackRecord(sample)), "packing");

    const TemporaryFolder folder;
    const std::string path = folder.File("store.sqlite");
    // Four rations by two replicates give points 0 to 3 and replicates 1 and 2, so the sample's
    // point 3, replicate 2 is the plan's last run.
    const std::string planText = "[factors]\nration = [1, 2, 3, 4]\n[experiment]\nreplicates = 2\n";
    {
        // The inner scope closes the store before the reader opens it, so the row compared below
        // has come from the file.
        RunStore store(path, ParsePlan(planText, "p.toml"), planText, 1);
        store.Record(sample);
        store.Finish(false);
    }
    std::vector<StoredRun> read;
    StoreReader(path).ForEachRun([&read](const StoredRun& run) { read.push_back(run); });
    // An ASSERT, because read[0] below needs the row to exist.
    ASSERT_EQ(read.size(), 1U);
    ExpectSameColumns(sample, read[0].row, "the store");
    EXPECT_EQ(read[0].landscape, "cone");
    EXPECT_EQ(read[0].move, "in-and-maximum");
}

TEST(RecordColumns, PackedBytesCutShortOrRunningOnAreRefused)
{
    std::vector<std::byte> bytes = PackRecord(EveryColumnSet());
    const std::vector<std::byte> whole = bytes;
    bytes.pop_back();
    EXPECT_THROW(UnpackRecord(bytes), RecordValueError);
    // Starts again from the whole bytes: pushing onto the shortened ones would only restore the
    // length, not make a record one byte too long.
    bytes = whole;
    bytes.push_back(std::byte{0});
    EXPECT_THROW(UnpackRecord(bytes), RecordValueError);
}

// Stores of layout 1 hold these columns; the runs CSV's header lists them in this order. A
// change here is a new layout: raise StoreLayoutVersion, and write the new list below.
TEST(RecordColumns, TheRunsTableHoldsTheColumnsOfItsLayoutVersion)
{
    // Stops here once the version is raised, before the new columns are held against the list of
    // layout 1.
    ASSERT_EQ(sqlite::StoreLayoutVersion, 1);
    const std::vector<std::string> layoutOne{"point INTEGER",
                                             "replicate INTEGER",
                                             "landscape TEXT",
                                             "move TEXT",
                                             "population INTEGER",
                                             "ration INTEGER",
                                             "patches INTEGER",
                                             "width INTEGER",
                                             "fall TEXT",
                                             "winter TEXT",
                                             "spring TEXT",
                                             "summer TEXT",
                                             "seed INTEGER",
                                             "begin_food INTEGER",
                                             "present_food INTEGER",
                                             "efficiency INTEGER",
                                             "iterations INTEGER",
                                             "days INTEGER",
                                             "mean_survival INTEGER",
                                             "stddev_survival INTEGER",
                                             "max_food INTEGER",
                                             "min_food INTEGER",
                                             "hit_max_iterations INTEGER",
                                             "error TEXT",
                                             "wall_seconds REAL"};
    std::vector<std::string> columns;
    for (const RecordColumn& column : RecordColumns()) {
        // Builds entries such as "point INTEGER" in table order; comparing the vectors then
        // catches a column added, removed, renamed, moved or given another SQL type.
        columns.push_back(std::string(column.name) + ' ' + sqlite::SqlType(column.kind));
    }
    EXPECT_EQ(columns, layoutOne);
}

TEST(RecordColumns, OutcomesAreFoundByNameAndIndexBothWays)
{
    // With no outcomes the loop below would pass without checking anything.
    ASSERT_GT(OutcomeCount(), 0U);
    for (std::size_t outcome = 0; outcome < OutcomeCount(); ++outcome) {
        EXPECT_EQ(OutcomeIndex(OutcomeName(outcome)), outcome);
        EXPECT_EQ(OutcomeColumn(outcome).role, ColumnRole::Outcome);
    }
    EXPECT_EQ(OutcomeName(*OutcomeIndex("efficiency")), "efficiency");
    // The result is tested for holding an index at all, so an outcome at index 0 would still count
    // as found.
    EXPECT_FALSE(OutcomeIndex("ration")) << "a factor is no outcome";
    EXPECT_FALSE(OutcomeIndex("happiness"));
}

} // namespace
} // namespace morvale
