// Every table's rows are repeated by `morvale-cli run` with the row's settings and seed, as the
// README shows: the runs table of an independent sweep and the runs of an experiment, over all
// fifteen landscapes (the season landscapes with small pictures made here, Patches with its own
// fields) and all eight move rules.
#include "support/BmpFile.hpp"
#include "support/CommandLineRun.hpp"
#include "support/CsvRows.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace morvale {
namespace {

using test::CsvRow;

constexpr const char* Seasons[] = {"fall", "winter", "spring", "summer"};

// One small picture per season, of different sizes so that the seasons' grids differ.
std::vector<std::string> SeasonPictureOptions(const TemporaryFolder& folder)
{
    std::vector<std::string> options;
    int side = 24;
    for (const char* season : Seasons) {
        const std::string path = folder.File(std::string(season) + ".bmp");
        test::WriteBmp(path, side, side + 5);
        options.push_back(std::string("--") + season);
        options.push_back(path);
        side += 9;
    }
    return options;
}

// `run` with the row's settings and seed (and whatever else the table's command was given),
// compared with the row figure by figure.
void ExpectRepeatedByRun(const CsvRow& row, std::vector<std::string> settings,
                         const std::string& where)
{
    std::vector<std::string> arguments{"run",    "--ration",     row.at("ration"),
                                       "--seed", row.at("seed"), "--json"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const test::CliOutcome run = test::RunCliInProcess(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json single = nlohmann::json::parse(run.out);
    for (const char* key : {"seed", "efficiency", "iterations", "begin_food", "present_food",
                            "mean_survival", "stddev_survival"}) {
        EXPECT_EQ(std::to_string(single[key].get<std::int64_t>()), row.at(key))
            << key << " of " << where;
    }
}

struct SweepCase {
    std::string name;
    std::int32_t landscape = 0;
    std::int32_t move = 0;
};
using test::PrintTo;

class IndependentSweepRowsTest : public ::testing::TestWithParam<SweepCase> {};

// A sweep of one landscape: runs of the low rations (the longest ones) and of rations past 30,
// where the window's ration bar ends (`run` takes its ration as given), repeated by `run`.
TEST_P(IndependentSweepRowsTest, SampledRowsAreRepeatedByRun)
{
    const SweepCase& sweep = GetParam();
    const TemporaryFolder folder;
    const std::string csv = folder.File("runs.csv");
    std::vector<std::string> settings{"--landscape",  std::to_string(sweep.landscape),
                                      "--move",       std::to_string(sweep.move),
                                      "--population", "2",
                                      "--patches",    "3",
                                      "--width",      "40"};
    const std::vector<std::string> pictures = SeasonPictureOptions(folder);
    settings.insert(settings.end(), pictures.begin(), pictures.end());

    std::vector<std::string> arguments{"sweep",       "--independent",
                                       "--increment", "1",
                                       "--jobs",      "2",
                                       "--seed",      std::to_string(100 + sweep.landscape),
                                       "--runs-csv",  csv};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const test::CliOutcome result = test::RunCliInProcess(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<CsvRow> rows = test::ReadCsv(csv);
    ASSERT_EQ(rows.size(), 100U);
    for (const std::size_t index : {0, 1, 14, 29, 57, 99}) {
        ExpectRepeatedByRun(rows[index], settings, "runs-csv row " + std::to_string(index + 1));
    }
}

std::vector<SweepCase> EveryLandscapeWithEachMoveInTurn()
{
    std::vector<SweepCase> cases;
    for (std::size_t landscape = 0; landscape < ResourceGenerators.size(); ++landscape) {
        const std::size_t move = landscape % MoveRules.size();
        std::string name = std::string(ResourceGenerators[landscape].cliName) + "_" +
                           std::string(MoveRules[move].cliName);
        for (char& c : name) {
            c = c == '-' ? '_' : c;
        }
        cases.push_back(
            {name, static_cast<std::int32_t>(landscape), static_cast<std::int32_t>(move)});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLandscape, IndependentSweepRowsTest,
                         ::testing::ValuesIn(EveryLandscapeWithEachMoveInTurn()), test::RowName());

// Every landscape with every move rule in one plan; every fifth row repeated by `run`.
TEST(ExperimentRows, SampledRowsOfEveryLandscapeAndMoveAreRepeatedByRun)
{
    const TemporaryFolder folder;
    const std::vector<std::string> pictures = SeasonPictureOptions(folder);
    std::string plan = "[experiment]\nseed = 23\nmax_iterations = 300\n[factors]\n"
                       "landscape = [";
    for (std::size_t i = 0; i < ResourceGenerators.size(); ++i) {
        plan += (i == 0 ? "'" : ", '") + std::string(ResourceGenerators[i].cliName) + "'";
    }
    plan += "]\nmove = [";
    for (std::size_t i = 0; i < MoveRules.size(); ++i) {
        plan += (i == 0 ? "'" : ", '") + std::string(MoveRules[i].cliName) + "'";
    }
    plan += "]\nration = [2, 30, 75]\npopulation = 6\npatches = 3\nwidth = 40\n";
    for (std::size_t i = 0; i < pictures.size(); i += 2) {
        plan += pictures[i].substr(2) + " = '" + pictures[i + 1] + "'\n";
    }
    const std::string planPath = folder.File("plan.toml");
    std::ofstream(planPath) << plan;
    const std::string csv = folder.File("runs.csv");
    const test::CliOutcome experiment =
        test::RunCliInProcess({"experiment", planPath, "--jobs", "2", "--quiet", "--csv", csv});
    ASSERT_EQ(experiment.exitCode, 0) << experiment.err;
    const std::vector<CsvRow> rows = test::ReadCsv(csv);
    ASSERT_EQ(rows.size(), ResourceGenerators.size() * MoveRules.size() * 3);
    for (std::size_t index = 0; index < rows.size(); index += 5) {
        const CsvRow& row = rows[index];
        std::vector<std::string> settings{
            "--landscape",  row.at("landscape"),  "--move",           row.at("move"),
            "--population", row.at("population"), "--patches",        row.at("patches"),
            "--width",      row.at("width"),      "--max-iterations", "300"};
        for (const char* season : Seasons) {
            if (!row.at(season).empty()) {
                settings.push_back(std::string("--") + season);
                settings.push_back(row.at(season));
            }
        }
        ExpectRepeatedByRun(row, settings, "experiment row " + std::to_string(index + 1));
    }
}

} // namespace
} // namespace morvale
