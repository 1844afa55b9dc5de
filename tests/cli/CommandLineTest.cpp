// morvale-cli as a script calls it: arguments in, JSON or messages out, an exit code, and files
// written only when everything succeeded.
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "CommandLine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace morvale {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using test::PrintTo;
using test::RowName;

struct Outcome {
    int exitCode = 0;
    std::string out;
    std::string err;

    nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

Outcome RunCli(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"morvale-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.exitCode = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                           /*stderrIsTerminal=*/false);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::set<std::string> KeysOf(const nlohmann::json& object)
{
    std::set<std::string> keys;
    for (const auto& item : object.items()) {
        keys.insert(item.key());
    }
    return keys;
}

TEST(CommandLine, RunPrintsTheStatisticsOfTheRunAsOneJsonObject)
{
    const Outcome outcome = RunCli({"run", "--landscape", "cone", "--seed", "1", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.err, IsEmpty());
    const nlohmann::json result = outcome.Json();
    EXPECT_EQ(KeysOf(result),
              (std::set<std::string>{"begin_food", "present_food", "efficiency", "iterations",
                                     "days", "mean_survival", "stddev_survival", "max_food",
                                     "min_food", "seed"}));
    EXPECT_EQ(result["seed"], 1);
    EXPECT_EQ(result["begin_food"], 1839705);
    EXPECT_EQ(result["max_food"], 24);
    // The cone's lowest cell holds 1, but the minimum scan starts from 0 and only goes lower.
    EXPECT_EQ(result["min_food"], 0);
    const std::int64_t begin = result["begin_food"];
    const std::int64_t present = result["present_food"];
    const std::int64_t iterations = result["iterations"];
    EXPECT_EQ(result["efficiency"], (begin - present) * 100 / begin);
    EXPECT_EQ(result["days"], iterations / 500);
    EXPECT_GT(iterations, 0);
}

TEST(CommandLine, SameSeedGivesTheSameOutput)
{
    const std::vector<std::string> arguments{"run", "--landscape", "cone", "--seed", "1", "--json"};
    const Outcome first = RunCli(arguments);
    const Outcome second = RunCli(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
}

TEST(CommandLine, MaxIterationsStopsTheRunAsTheStopButtonWould)
{
    const Outcome outcome =
        RunCli({"run", "--max-iterations", "5", "--ration", "0", "--seed", "2", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json result = outcome.Json();
    EXPECT_EQ(result["iterations"], 6);
    // Nobody died, and the living count as having lived 0 iterations.
    EXPECT_EQ(result["mean_survival"], 0);
}

TEST(CommandLine, LandscapeReportsTheTotalOfTheFilledGrid)
{
    const Outcome outcome = RunCli({"landscape", "--landscape", "uniform", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json result = outcome.Json();
    EXPECT_EQ(result["total_food"], 1760000);
    EXPECT_EQ(result["max_food"], 11);
    EXPECT_EQ(result["min_food"], 0);
}

TEST(CommandLine, SweepOfTheZeroLandscapeWithIncrementOneMakes100Runs)
{
    const Outcome outcome =
        RunCli({"sweep", "--landscape", "zero", "--increment", "1", "--seed", "3", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.err, IsEmpty()); // progress only on a terminal
    const nlohmann::json result = outcome.Json();
    EXPECT_EQ(result["runs"], 100);
    EXPECT_EQ(result["seed"], 3);
    EXPECT_TRUE(result.contains("seconds"));
}

TEST(CommandLine, SaveOptionsWriteTheGridFiles)
{
    const TemporaryFolder folder;
    const std::string resource = folder.File("resource.dat");
    const std::string statistics = folder.File("statistics.dat");

    const Outcome run = RunCli({"run", "--seed", "4", "--save-resource", resource});
    const Outcome sweep = RunCli(
        {"sweep", "--increment", "1", "--seed", "4", "--save-statistics", statistics, "--json"});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    EXPECT_EQ(std::filesystem::file_size(resource), 320800U);
    const std::string histogram = ReadBytes(statistics);
    EXPECT_EQ(histogram.size(), 20200U); // zero food: every run is counted at efficiency 0
    EXPECT_EQ(histogram.substr(0, 4), "1 0 ");
}

TEST(CommandLine, FailedSaveIsReportedWithANonZeroExit)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("missing/resource.dat");

    const Outcome outcome = RunCli({"landscape", "--save-resource", path});

    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr(path));
}

struct BadArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* mentioned; // the offending text, which the message must name
};

class BadArgumentsTest : public ::testing::TestWithParam<BadArgumentsCase> {};

TEST_P(BadArgumentsTest, FailWithAMessageAndWriteNothing)
{
    const BadArgumentsCase& row = GetParam();
    const TemporaryFolder folder;
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"--save-resource", folder.File("resource.dat")});

    const Outcome outcome = RunCli(arguments);

    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr(row.mentioned));
    EXPECT_THAT(outcome.out, Not(HasSubstr("{")));
    EXPECT_THAT(folder.Names(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadArgumentsTest,
    ::testing::Values(
        BadArgumentsCase{"UnknownLandscape", {"run", "--landscape", "meadow"}, "meadow"},
        BadArgumentsCase{"LandscapeIndex15", {"run", "--landscape", "15"}, "15"},
        BadArgumentsCase{"MoveIndex8", {"run", "--move", "8"}, "8"},
        BadArgumentsCase{"Population51", {"run", "--population", "51"}, "51"},
        BadArgumentsCase{"PopulationMinusOne", {"run", "--population", "-1"}, "-1"},
        BadArgumentsCase{"RationNotANumber", {"run", "--ration", "x"}, "x"},
        BadArgumentsCase{
            "LandscapeCommandUnknownLandscape", {"landscape", "--landscape", "meadow"}, "meadow"}),
    RowName());

} // namespace
} // namespace morvale
