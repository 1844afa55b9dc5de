// `morvale-cli experiment` and `export` as a user runs them: any row repeated by `run` with the
// row's factors and seed, resumption and its counts, refusal of another plan, and exports.
#include "support/BmpFile.hpp"
#include "support/CommandLineRun.hpp"
#include "support/CsvRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "CommandLine.hpp"
#include "world/Version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace morvale {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

using Outcome = test::CliOutcome;

// The command line runs inside the test process, and its exit code, output and error text come
// back together as one Outcome.
Outcome RunCli(const std::vector<std::string>& arguments)
{
    return test::RunCliInProcess(arguments);
}

using test::CsvRow;
using test::ReadCsv;
using test::WriteBmp;

// Returns the path so it can be passed straight to the command line. Writing the same name again
// replaces the old text, which the resumption test relies on to change a plan while keeping its
// path.
std::string WritePlan(const TemporaryFolder& folder, const std::string& name,
                      const std::string& text)
{
    const std::string path = folder.File(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(path) << text;
    return path;
}

// Runs the plan, then repeats every row with `run` and compares each figure.
void ExpectEveryRowRepeatedByRun(const std::string& planText,
                                 const TemporaryFolder& folder = TemporaryFolder())
{
    // When the caller gives no folder, the default argument's temporary one lives until the whole
    // call has ended, so the plan and the table outlast the repeats below.
    const std::string plan = WritePlan(folder, "plan.toml", planText);
    const std::string csv = folder.File("runs.csv");
    // Two jobs make runs overlap, so a row whose figures depended on the other runs would differ
    // from the same run made alone.
    const Outcome experiment = RunCli({"experiment", plan, "--jobs", "2", "--csv", csv});
    ASSERT_EQ(experiment.exitCode, 0) << experiment.err;
    const std::vector<CsvRow> rows = ReadCsv(csv);
    // Without this check an empty table would skip the loop and pass with nothing compared.
    ASSERT_FALSE(rows.empty());
    for (const CsvRow& row : rows) {
        // The cells go back as the text the table holds, with no conversion between. The limit of
        // 300 is fixed here rather than read from the row, so each plan given to this helper must
        // set max_iterations = 300, or long runs would stop at different points.
        std::vector<std::string> arguments{"run",
                                           "--landscape",
                                           row.at("landscape"),
                                           "--move",
                                           row.at("move"),
                                           "--population",
                                           row.at("population"),
                                           "--ration",
                                           row.at("ration"),
                                           "--patches",
                                           row.at("patches"),
                                           "--width",
                                           row.at("width"),
                                           "--seed",
                                           row.at("seed"),
                                           "--max-iterations",
                                           "300",
                                           "--json"};
        // An empty season cell means the row has no picture for that season, so its option is left
        // out instead of being passed with an empty path.
        for (const char* season : {"fall", "winter", "spring", "summer"}) {
            if (!row.at(season).empty()) {
                arguments.push_back(std::string("--") + season);
                arguments.push_back(row.at(season));
            }
        }
        const Outcome run = RunCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json single = nlohmann::json::parse(run.out);
        // The table holds text and the JSON holds integers, so each integer is turned into decimal
        // text first; a cell reading 12.0 would not match 12. EXPECT lets the remaining figures be
        // compared after a mismatch, and the message names the point and replicate.
        for (const char* key :
             {"begin_food", "present_food", "efficiency", "iterations", "days", "mean_survival",
              "stddev_survival", "max_food", "min_food", "seed"}) {
            EXPECT_EQ(std::to_string(single[key].get<std::int64_t>()), row.at(key))
                << key << " of point " << row.at("point") << " replicate " << row.at("replicate");
        }
    }
}

TEST(ExperimentCommand, EveryRowIsRepeatedByRunWithItsFactorsAndSeed)
{
    // The factors are fully crossed: 4 landscapes x 3 moves x 2 rations x 2 populations make 48
    // points, and 2 replicates make 96 rows, each repeated by its own run.
    ExpectEveryRowRepeatedByRun(
        "[experiment]\nseed = 19\nreplicates = 2\nmax_iterations = 300\n[factors]\n"
        "landscape = ['cone', 'random', 'noisy-sine', 'funnel']\n"
        "move = ['maximum-food', 'random', 'daily-in-out-max']\n"
        "ration = [3, 40]\npopulation = [1, 8]\n");
}

TEST(ExperimentCommand, APatchesRowIsRepeatedByRunWithItsPatchesAndWidth)
{
    // Each factor has one value and no replicates are asked for, so this is a single row. It shows
    // that the patches and width cells are enough to rebuild the landscape.
    ExpectEveryRowRepeatedByRun("[experiment]\nseed = 5\nmax_iterations = 300\n[factors]\n"
                                "landscape = 'patches'\npatches = 3\nwidth = 40\n"
                                "ration = 2\npopulation = 6\n");
}

TEST(ExperimentCommand, APictureRowIsRepeatedByRunWithTheSamePicture)
{
    // The folder is made here and handed to the helper because the plan must name a picture that
    // exists before the experiment starts and still exists when `run` reads it again.
    const TemporaryFolder folder;
    const std::string picture = folder.File("summer.bmp");
    WriteBmp(picture, 420, 410);
    // The path stands in single quotes, which TOML takes literally, so backslashes in a path are
    // not read as escapes. Two landscapes, two moves and two rations give 8 rows.
    ExpectEveryRowRepeatedByRun("[experiment]\nseed = 8\nmax_iterations = 300\n[factors]\n"
                                "landscape = ['summer', 'cone']\nsummer = '" +
                                    picture +
                                    "'\nmove = ['maximum-food', 'random']\n"
                                    "ration = [1, 2]\npopulation = 6\n",
                                folder);
}

TEST(ExperimentCommand, ResumesWithOnlyTheMissingRunsAndRefusesAnotherPlansStore)
{
    const TemporaryFolder folder;
    // The text ends inside [factors], so the line appended later becomes one more factor of the
    // same table.
    const std::string text = "[experiment]\nseed = 1\nreplicates = 2\n[factors]\n"
                             "landscape = 'cone'\nration = [20, 30, 50]\n";
    const std::string plan = WritePlan(folder, "plan.toml", text);
    // The store takes the plan's name with another extension and lies beside it, without being
    // named on the command line.
    const std::string store = folder.File("plan.sqlite");

    const Outcome first = RunCli({"experiment", plan, "--quiet"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Three rations with 2 replicates each make 6 runs, all new because no store exists yet.
    EXPECT_THAT(first.out, AllOf(HasSubstr("6 computed, 0 reused"), HasSubstr(store)));
    const Outcome again = RunCli({"experiment", plan, "--quiet"});
    EXPECT_THAT(again.out, HasSubstr("0 computed, 6 reused"));

    // One population value leaves the count at 3 x 1 x 2 = 6 runs, so the refusal has to come from
    // comparing the plans and not from a different number of runs. The path stays the same, so the
    // command meets the first plan's store.
    WritePlan(folder, "plan.toml", text + "population = 4\n");
    const Outcome refused = RunCli({"experiment", plan, "--quiet"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, AllOf(HasSubstr("different plan"), HasSubstr(store)));

    const Outcome fresh = RunCli({"experiment", plan, "--quiet", "--fresh"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    // All 6 are computed again: nothing of the old store counts towards the new plan, although it
    // is kept under another name.
    EXPECT_THAT(fresh.out, HasSubstr("6 computed, 0 reused"));
    // Only the start of the new name is checked; what follows ".old-" is left open.
    EXPECT_THAT(fresh.err, HasSubstr("the old store is now " + store + ".old-"));
}

TEST(ExperimentCommand, ExportOfTheStoreGivesTheTablesOfTheExperiment)
{
    const TemporaryFolder folder;
    const std::string plan = WritePlan(folder, "plan.json",
                                       R"({"experiment": {"seed": 4, "replicates": 3},
                      "factors": {"landscape": ["cone", "funnel"], "ration": [30, 60]}})");
    const std::string csv = folder.File("runs.csv");
    const std::string summary = folder.File("summary.csv");
    const std::string picture = folder.File("efficiency.png");
    const Outcome experiment = RunCli(
        {"experiment", plan, "--quiet", "--csv", csv, "--summary-csv", summary, "--plot", picture});
    ASSERT_EQ(experiment.exitCode, 0) << experiment.err;
    // Two landscapes x two rations x 3 replicates give 12 runs. The summary has one row for each
    // of the 4 points, and its n is the 3 replicates behind that row.
    EXPECT_EQ(ReadCsv(csv).size(), 12U);
    const std::vector<CsvRow> points = ReadCsv(summary);
    ASSERT_EQ(points.size(), 4U);
    EXPECT_EQ(points[0].at("n"), "3");
    // The size only rules out an empty or barely started picture; what it shows is not compared.
    EXPECT_GT(std::filesystem::file_size(picture), 1000U);

    const std::string again = folder.File("again.csv");
    const Outcome exported = RunCli({"export", folder.File("plan.sqlite"), "--csv", again});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The rows are taken by value, so the erasure works on a copy. With wall_seconds gone, the
    // comparison covers every other column and the order of the rows, but says nothing of timing.
    auto withoutTimes = [](std::vector<CsvRow> rows) {
        for (CsvRow& row : rows) {
            row.erase("wall_seconds");
        }
        return rows;
    };
    EXPECT_EQ(withoutTimes(ReadCsv(again)), withoutTimes(ReadCsv(csv)));

    // Each table's metadata names the version and the plan that made its rows.
    for (const auto& [table, kind] :
         {std::pair{csv, "experiment runs"}, std::pair{summary, "experiment summary"}}) {
        // The metadata lies beside its table under the full name plus a suffix, as in
        // runs.csv.meta.json.
        std::ifstream file(table + ".meta.json");
        ASSERT_TRUE(file) << table;
        const nlohmann::json meta = nlohmann::json::parse(file);
        EXPECT_EQ(meta.at("kind"), kind);
        EXPECT_EQ(meta.at("version"), std::string(ProgramVersion()));
        // One program made both the store and the table here, so the two versions must agree.
        EXPECT_EQ(meta.at("store_version"), std::string(ProgramVersion()));
        // Only the length of the hash is held, so a change in how plans are hashed passes as long
        // as it gives 16 characters.
        EXPECT_EQ(meta.at("plan_hash").get<std::string>().size(), 16U) << meta.dump();
    }
}

// Each run's series in the store is the series `run` gives with the row's settings and seed.
TEST(ExperimentCommand, ARecordingPlansSeriesAreThoseOfRunAndExportAndPlotThem)
{
    const TemporaryFolder folder;
    const std::string plan = WritePlan(folder, "plan.toml",
                                       "[experiment]\nseed = 5\nreplicates = 2\n"
                                       "max_iterations = 3000\n[factors]\n"
                                       "landscape = ['cone', 'funnel']\nration = [8, 60]\n"
                                       "[record]\nevery = 300\nagents = true\n");
    const std::string runs = folder.File("runs.csv");
    const std::string series = folder.File("series.csv");
    const std::string agents = folder.File("agents.csv");
    const std::string picture = folder.File("series.png");
    const Outcome experiment =
        RunCli({"experiment", plan, "--quiet", "--jobs", "2", "--csv", runs, "--series-csv", series,
                "--agents-csv", agents, "--series-plot", picture});
    ASSERT_EQ(experiment.exitCode, 0) << experiment.err;
    EXPECT_GT(std::filesystem::file_size(picture), 1000U);
    const std::vector<CsvRow> runRows = ReadCsv(runs);
    // Two landscapes x two rations x 2 replicates are 8 runs. The plan sets no population, and the
    // agents table is expected to have ten rows for each run.
    ASSERT_EQ(runRows.size(), 8U);
    EXPECT_EQ(ReadCsv(agents).size(), 8U * 10U);
    // Series rows are grouped by point and replicate, and keep their file order within a group, so
    // they can be matched by index with the rows of a single run.
    std::map<std::pair<std::string, std::string>, std::vector<CsvRow>> stored;
    for (CsvRow row : ReadCsv(series)) {
        const std::pair key{row.at("point"), row.at("replicate")};
        stored[key].push_back(row);
    }
    for (const CsvRow& run : runRows) {
        const std::string single = folder.File("single.csv");
        // The limit of 3000 and the interval of 300 repeat the plan's own values; changing one
        // side alone would give series of different lengths. Move and population are left at their
        // defaults on both sides.
        const Outcome repeated = RunCli(
            {"run", "--landscape", run.at("landscape"), "--ration", run.at("ration"), "--seed",
             run.at("seed"), "--max-iterations", "3000", "--series-csv", single, "--every", "300"});
        ASSERT_EQ(repeated.exitCode, 0) << repeated.err;
        const std::vector<CsvRow> own = ReadCsv(single);
        // A run with no stored series gets an empty group here, which the size check then reports.
        // That check also keeps kept[i] within range in the loop.
        const std::vector<CsvRow>& kept = stored[{run.at("point"), run.at("replicate")}];
        ASSERT_EQ(kept.size(), own.size()) << "point " << run.at("point");
        for (std::size_t i = 0; i < own.size(); ++i) {
            // The loop goes over the columns of the single run's series, so the stored rows may
            // carry more, such as point and replicate, without failing.
            for (const auto& [column, value] : own[i]) {
                EXPECT_EQ(kept[i].at(column), value)
                    << column << " of point " << run.at("point") << " row " << i;
            }
        }
        // The series must end at the run's last iteration, even when that is not a multiple of
        // 300.
        EXPECT_EQ(own.back().at("iteration"), run.at("iterations"));
    }

    // A plan without [record] keeps no series: asking for them says so and writes nothing.
    const std::string plain =
        WritePlan(folder, "plain.toml", "[factors]\nlandscape = 'cone'\nration = 60\n");
    // This has to succeed first, so that the export below fails for want of series and not for
    // want of a store.
    ASSERT_EQ(RunCli({"experiment", plain, "--quiet"}).exitCode, 0);
    const Outcome refused =
        RunCli({"export", folder.File("plain.sqlite"), "--series-csv", folder.File("no.csv")});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_THAT(refused.err, HasSubstr("[record]"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("no.csv")));
}

TEST(ExperimentCommand, ABadPlanOrStoreIsAnErrorBeforeAnyRun)
{
    const TemporaryFolder folder;
    const std::string plan = WritePlan(folder, "plan.toml", "[factors]\nration = [1, 200]\n");
    const Outcome outcome = RunCli({"experiment", plan});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr("plan.toml: line 2: factors.ration: 200 is out of range"));
    // No store may be left behind, since the plan is refused before one is created.
    EXPECT_FALSE(std::filesystem::exists(folder.File("plan.sqlite")));

    const Outcome missing = RunCli({"export", folder.File("none.sqlite"), "--csv", "x.csv"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.err, HasSubstr("none.sqlite"));

    // The template needs no plan path and goes to standard output, so it can be redirected into a
    // new plan file.
    const Outcome example = RunCli({"experiment", "--template"});
    EXPECT_EQ(example.exitCode, 0);
    EXPECT_THAT(example.out, HasSubstr("[factors]"));
}

} // namespace
} // namespace morvale
