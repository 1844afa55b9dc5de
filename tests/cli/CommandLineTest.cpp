// morvale-cli as a script calls it: arguments in, JSON or messages out, an exit code, and files
// written only when everything succeeded.
#include "support/CommandLineRun.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "CommandLine.hpp"
#include "world/Version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace morvale {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using test::PrintTo;
using test::RowName;

// Json() parses the whole of out and throws when it is empty or holds more than one JSON value, so
// tests assert the exit code before they call it. A failed run then reports its message from err
// instead of a parse error.
struct Outcome : test::CliOutcome {
    nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

// Outcome has a base and no constructor, so the braces place the returned CliOutcome straight into
// that base part.
Outcome RunCli(const std::vector<std::string>& arguments)
{
    return Outcome{test::RunCliInProcess(arguments)};
}

// Collects names without values. A set is sorted, so a comparison does not depend on the order in
// which the program prints its fields.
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
    // The seed is fixed, yet iterations and present_food are not pinned below. They are checked
    // through the relations they must keep with the other figures.
    const Outcome outcome = RunCli({"run", "--landscape", "cone", "--seed", "1", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.err, IsEmpty());
    const nlohmann::json result = outcome.Json();
    // Equality of whole sets catches a surplus field as well as a missing one, so a new statistic
    // in the output has to be added here too.
    EXPECT_EQ(KeysOf(result),
              (std::set<std::string>{"version", "begin_food", "present_food", "efficiency",
                                     "iterations", "days", "mean_survival", "stddev_survival",
                                     "max_food", "min_food", "seed"}));
    EXPECT_EQ(result["seed"], 1);
    EXPECT_EQ(result["version"], ProgramVersion());
    EXPECT_EQ(result["begin_food"], 1839705);
    EXPECT_EQ(result["max_food"], 24);
    // The cone's lowest cell holds 1, but the minimum scan starts from 0 and only goes lower.
    EXPECT_EQ(result["min_food"], 0);
    // Held as integers so that the divisions below truncate. Multiplying by 100 comes first, since
    // the fraction alone would round to 0: with 1000000 left of 1839705, 83970500 / 1839705 gives
    // 45.
    const std::int64_t begin = result["begin_food"];
    const std::int64_t present = result["present_food"];
    const std::int64_t iterations = result["iterations"];
    EXPECT_EQ(result["efficiency"], (begin - present) * 100 / begin);
    // A day is 500 iterations and a day begun does not count: 1499 iterations are 2 days.
    EXPECT_EQ(result["days"], iterations / 500);
    EXPECT_GT(iterations, 0);
}

TEST(CommandLine, SameSeedGivesTheSameOutput)
{
    // Both runs happen in this one process, so anything the first leaves behind that alters the
    // second shows up as well as an unseeded random draw.
    const std::vector<std::string> arguments{"run", "--landscape", "cone", "--seed", "1", "--json"};
    const Outcome first = RunCli(arguments);
    const Outcome second = RunCli(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Compared as text, which also means that the output of run cannot carry a field that varies
    // with the clock.
    EXPECT_EQ(first.out, second.out);
}

TEST(CommandLine, MaxIterationsStopsTheRunAsTheStopButtonWould)
{
    // A ration of 0 keeps everybody alive, so the limit is what ends this run.
    const Outcome outcome =
        RunCli({"run", "--max-iterations", "5", "--ration", "0", "--seed", "2", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json result = outcome.Json();
    // The limit names the last iteration carried out, and the counter has already moved on when
    // the run stops: limit 5 reports 6.
    EXPECT_EQ(result["iterations"], 6);
    // Nobody died, and the living count as having lived 0 iterations.
    EXPECT_EQ(result["mean_survival"], 0);
}

TEST(CommandLine, LandscapeReportsTheTotalOfTheFilledGrid)
{
    const Outcome outcome = RunCli({"landscape", "--landscape", "uniform", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json result = outcome.Json();
    // 400 x 400 cells of 11 make 160000 * 11 = 1760000.
    EXPECT_EQ(result["total_food"], 1760000);
    EXPECT_EQ(result["max_food"], 11);
    // No cell holds less than 11, but this minimum too is scanned from 0, as in the cone's run
    // above.
    EXPECT_EQ(result["min_food"], 0);
}

TEST(CommandLine, SweepOfTheZeroLandscapeWithIncrementOneMakes100Runs)
{
    // An increment of 1 steps through rations 1 to 100, and without food one run for each is
    // enough, hence the 100 runs expected below.
    const Outcome outcome =
        RunCli({"sweep", "--landscape", "zero", "--increment", "1", "--seed", "3", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_THAT(outcome.err, IsEmpty()); // progress only on a terminal
    const nlohmann::json result = outcome.Json();
    EXPECT_EQ(result["runs"], 100);
    EXPECT_EQ(result["seed"], 3);
    // The elapsed time differs from one sweep to the next, so its presence is checked and not its
    // value. It is also why sweep output cannot be compared as text.
    EXPECT_TRUE(result.contains("seconds"));
}

TEST(CommandLine, SaveOptionsWriteTheGridFiles)
{
    const TemporaryFolder folder;
    const std::string resource = folder.File("resource.dat");
    const std::string statistics = folder.File("statistics.dat");

    // No landscape is named for either command, so both work on the default, which holds no food.
    // The sizes below depend on that: a cell of two digits would lengthen the file.
    const Outcome run = RunCli({"run", "--seed", "4", "--save-resource", resource});
    const Outcome sweep = RunCli(
        {"sweep", "--increment", "1", "--seed", "4", "--save-statistics", statistics, "--json"});

    // Both exit codes are asserted before the files are touched, because file_size throws when the
    // file does not exist.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    // 320800 is 400 * 802. An exact size catches a changed separator or line end that a look at
    // the first few numbers would miss.
    EXPECT_EQ(std::filesystem::file_size(resource), 320800U);
    const std::string histogram = ReadBytes(statistics);
    EXPECT_EQ(histogram.size(), 20200U); // zero food: every run is counted at efficiency 0
    // The first two counts belong to the lowest ration: its one run at efficiency 0, then none at
    // efficiency 1.
    EXPECT_EQ(histogram.substr(0, 4), "1 0 ");
}

// Lines of a CSV file split into fields (no quoting in a series table).
std::vector<std::vector<std::string>> CsvLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    // A newline at the end of the text adds no row, since getline finds nothing after it. An empty
    // line in the middle does give a row, one without fields.
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream fieldsIn(line);
        for (std::string field; std::getline(fieldsIn, field, ',');) {
            fields.push_back(field);
        }
        // getline yields nothing after a final comma, so "a,b," would come out as two fields. The
        // empty third is added here to keep the field count right. The test for an empty line must
        // come first, as back() on an empty string is undefined.
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        lines.push_back(fields);
    }
    return lines;
}

TEST(CommandLine, SeriesAndAgentTablesEndAsTheRunEndsAndLeaveItsFiguresAlone)
{
    const TemporaryFolder folder;
    const std::string series = folder.File("series.csv");
    const std::string agents = folder.File("agents.csv");
    // Both runs share these arguments, so the recording options added below are the one difference
    // between them.
    const std::vector<std::string> run{"run", "--landscape",  "sine", "--ration", "3", "--seed",
                                       "7",   "--population", "12",   "--json"};
    std::vector<std::string> recorded = run;
    recorded.insert(recorded.end(),
                    {"--series-csv", series, "--every", "1000", "--agents-csv", agents});

    const Outcome plain = RunCli(run);
    const Outcome withSeries = RunCli(recorded);

    ASSERT_EQ(withSeries.exitCode, 0) << withSeries.err;
    // Recording must not alter the run: an extra random draw or a changed step would shift these
    // figures, and a message about the tables on standard output would show too.
    EXPECT_EQ(withSeries.out, plain.out);
    const nlohmann::json figures = withSeries.Json();
    const auto rows = CsvLines(ReadBytes(series));
    // One header and at least two rows of data, so that rows[1] and the last row below exist and
    // are different rows.
    ASSERT_GE(rows.size(), 3U);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"iteration", "day", "living", "total_food", "food_eaten",
                                        "deaths", "season", "mean_food_under_living"}));
    EXPECT_EQ(rows[1][0], "1000");
    // The table closes with a row for the end of the run, even between two multiples of 1000: a
    // run of 12345 iterations ends with the row 12345, not 12000.
    EXPECT_EQ(rows.back()[0], std::to_string(figures["iterations"].get<int>()));
    EXPECT_EQ(rows.back()[1], std::to_string(figures["days"].get<int>()));
    // Nobody is left: without an iteration limit this run goes on until the last agent has
    // starved.
    EXPECT_EQ(rows.back()[2], "0");
    EXPECT_EQ(rows.back()[3], std::to_string(figures["present_food"].get<int>()));
    std::int64_t eaten = 0;
    std::int64_t deaths = 0;
    // Starts at 1 because stoll would throw on the header's words. Columns 4 and 5 hold what
    // happened since the row before, not running totals, so their sums give the figures of the
    // whole run.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        eaten += std::stoll(rows[i][4]);
        deaths += std::stoll(rows[i][5]);
    }
    // The full population of 12. A row dropped or an interval counted twice would change the sum.
    EXPECT_EQ(deaths, 12);
    // Every meal is a ration; the rest of what the grid lost was left by the starved.
    EXPECT_EQ(eaten % 3, 0);
    EXPECT_LE(eaten, figures["begin_food"].get<std::int64_t>() -
                         figures["present_food"].get<std::int64_t>());

    const auto agentRows = CsvLines(ReadBytes(agents));
    // The header and one row for each of the 12 agents.
    ASSERT_EQ(agentRows.size(), 13U);
    std::int64_t eatenByAgents = 0;
    for (std::size_t i = 1; i < agentRows.size(); ++i) {
        // Asserted before fields 5 and 6 are read, since operator[] does not check its index.
        // CsvLines keeps a trailing empty field, so the count holds for such rows too.
        ASSERT_EQ(agentRows[i].size(), 8U) << i;
        EXPECT_FALSE(agentRows[i][5].empty()) << "every agent died, agent " << i - 1;
        eatenByAgents += std::stoll(agentRows[i][6]);
    }
    // The two tables count the same meals in two ways, by interval and by agent, and must agree on
    // the total.
    EXPECT_EQ(eatenByAgents, eaten);
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion)
{
    const Outcome outcome = RunCli({"--version"});

    EXPECT_EQ(outcome.exitCode, 0);
    // The expected text is built from the program's own functions, so this fixes the layout, two
    // lines with a newline each, and would accept whatever LicenceNotice() returns. The fixed
    // words checked next pin the notice itself.
    EXPECT_EQ(outcome.out, "morvale-cli " + std::string(ProgramVersion()) + "\n" +
                               std::string(LicenceNotice()) + "\n");
    EXPECT_THAT(outcome.out, HasSubstr("MIT licence"));
    EXPECT_THAT(outcome.err, IsEmpty());
}

// The completion and the manual page come from hidden options (the build installs their
// output); an unknown shell is bad input like any other value.
TEST(CommandLine, PrintsItsCompletionAndManualPageOnlyWhenAsked)
{
    const Outcome completion = RunCli({"--completion", "bash"});
    EXPECT_EQ(completion.exitCode, 0) << completion.err;
    EXPECT_THAT(completion.out, HasSubstr("complete -F _morvale_cli morvale-cli\n"));
    EXPECT_THAT(completion.err, IsEmpty());

    const Outcome page = RunCli({"--man-page"});
    EXPECT_EQ(page.exitCode, 0) << page.err;
    // The page source escapes the hyphen in the name with a backslash, which has to be doubled in
    // this literal.
    EXPECT_THAT(page.out, ::testing::StartsWith(".TH MORVALE\\-CLI 1 "));
    EXPECT_THAT(page.out, HasSubstr(".SS experiment\n"));
    EXPECT_THAT(page.err, IsEmpty());

    const Outcome zsh = RunCli({"--completion", "zsh"});
    // Refused with the exit code that other bad input gets, and with standard output empty, so a
    // script that redirects it to a file stores no half-made completion.
    EXPECT_EQ(zsh.exitCode, 2);
    EXPECT_THAT(zsh.err, HasSubstr("zsh"));
    EXPECT_THAT(zsh.out, IsEmpty());

    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Hidden means left out of the help while still accepted, as the calls above show. The two
    // subcommand names prove that the help was really printed.
    EXPECT_THAT(help.out, AllOf(Not(HasSubstr("--completion")), Not(HasSubstr("--man-page")),
                                HasSubstr("experiment"), HasSubstr("export")));
}

// Without --json: one aligned line per field, strings unquoted, no blank lines, no arrays.
void ExpectPlainTable(const std::string& text, const std::vector<std::string>& names)
{
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> seen;
    // npos stands for "no line read yet". The first line sets the column and later lines are held
    // to it.
    std::size_t valueColumn = std::string::npos;
    while (std::getline(lines, line)) {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on to its next check.
        ASSERT_FALSE(line.empty()) << text;
        EXPECT_THAT(line, Not(HasSubstr("\""))) << line;
        EXPECT_THAT(line, Not(HasSubstr("["))) << line;
        // The name ends at the first space and the value starts at the next character that is not
        // one. In "landscape   noisy-sine" nameEnd is 9 and value is 12.
        const std::size_t nameEnd = line.find(' ');
        ASSERT_NE(nameEnd, std::string::npos) << line;
        const std::size_t value = line.find_first_not_of(' ', nameEnd);
        ASSERT_NE(value, std::string::npos) << line;
        if (valueColumn == std::string::npos) {
            valueColumn = value;
        }
        EXPECT_EQ(value, valueColumn) << "not aligned: " << line;
        seen.push_back(line.substr(0, nameEnd));
    }
    // The names are a minimum: further lines in the table are accepted, while a missing one fails.
    // This is also what makes empty output fail, since the loop above would then check nothing.
    for (const std::string& name : names) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name << " in\n" << text;
    }
}

TEST(CommandLine, PlainOutputIsAnAlignedTable)
{
    const Outcome run = RunCli({"run", "--landscape", "cone", "--seed", "1"});
    const Outcome landscape = RunCli({"landscape", "--landscape", "noisy-sine", "--seed", "1"});
    const Outcome sweep =
        RunCli({"sweep", "--landscape", "zero", "--increment", "1", "--seed", "3"});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(landscape.exitCode, 0) << landscape.err;
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    ExpectPlainTable(run.out, {"version", "begin_food", "efficiency", "seed"});
    ExpectPlainTable(landscape.out, {"landscape", "total_food"});
    // Values start two spaces after the longest name. Here that is total_food with 10 characters,
    // so landscape with 9 is followed by three spaces.
    EXPECT_THAT(landscape.out, HasSubstr("\nlandscape   noisy-sine\n"));
    // The zero landscape leaves nothing to eat: every run is 0 % efficient.
    ExpectPlainTable(sweep.out, {"kind", "runs", "mean_efficiency", "best_ration"});
    EXPECT_THAT(sweep.out, HasSubstr("mean_efficiency  0.0 %\n"));
    // The sweep's histogram is an array, which the plain table replaces with the summary lines
    // checked above.
    EXPECT_THAT(sweep.out, Not(HasSubstr("histogram")));
}

TEST(CommandLine, RunsTableKeepsItsMetadataBesideIt)
{
    const TemporaryFolder folder;
    const std::string table = folder.File("runs.csv");

    const Outcome outcome = RunCli({"sweep", "--independent", "--jobs", "1", "--landscape", "zero",
                                    "--increment", "1", "--seed", "5", "--runs-csv", table});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The table stays plain CSV: its first line is the header.
    EXPECT_EQ(ReadBytes(table).substr(0, 11), "ration,run,");
    // The companion file's name is the table's full name with ".meta.json" after it, so the result
    // is runs.csv.meta.json and the table's own extension stays.
    const nlohmann::json meta = nlohmann::json::parse(ReadBytes(table + ".meta.json"));
    EXPECT_EQ(meta["version"], ProgramVersion());
    // The bare file name without its folder, so the pair can be moved together and the entry still
    // holds.
    EXPECT_EQ(meta["table"], "runs.csv");
    EXPECT_EQ(meta["seed"], 5);
    EXPECT_EQ(meta["landscape"], "zero");
    EXPECT_EQ(meta["runs"], 100);
    EXPECT_FALSE(meta.contains("histogram"));
}

TEST(CommandLine, FailedSaveIsReportedWithANonZeroExit)
{
    const TemporaryFolder folder;
    // The folder "missing" is never created, so the file cannot be opened for writing although the
    // arguments themselves are valid.
    const std::string path = folder.File("missing/resource.dat");

    const Outcome outcome = RunCli({"landscape", "--save-resource", path});

    // Any code but 0 will do here, whereas bad arguments must give exactly 2.
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr(path));
}

// One refused command line. The arguments leave out the save option, which the test adds to each
// row itself.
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
    // Gives every row a file that it could leave behind. The arguments must be refused before it
    // is created, which the empty folder at the end proves.
    arguments.insert(arguments.end(), {"--save-resource", folder.File("resource.dat")});

    const Outcome outcome = RunCli(arguments);

    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr(row.mentioned));
    // Parser errors and our own checks read alike: one line led by the program's name.
    EXPECT_THAT(outcome.err, ::testing::StartsWith("morvale-cli: "));
    // Exactly one newline rules out a usage text printed after the message.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(folder.Names(), IsEmpty());
}

// Several rows sit just past a limit: the fifteen landscapes have indices 0 to 14, the eight move
// rules 0 to 7, and a population ends at 50. 2147483647 is the largest 32-bit integer, so the
// counter could not go one further. EveryWithoutSeries expects the name of the option that is
// absent, not the one that was given.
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
            "LandscapeCommandUnknownLandscape", {"landscape", "--landscape", "meadow"}, "meadow"},
        BadArgumentsCase{"UnknownOption", {"run", "--colour", "red"}, "--colour"},
        BadArgumentsCase{"MaxIterationsMinusOne", {"run", "--max-iterations", "-1"}, "-1"},
        // The plan's last: a run stops after that iteration, and the counter must reach the next.
        BadArgumentsCase{"MaxIterationsPastThePlansLast",
                         {"run", "--max-iterations", "2147483647"},
                         "2147483647"},
        BadArgumentsCase{"EveryZero", {"run", "--series-csv", "series.csv", "--every", "0"}, "0"},
        BadArgumentsCase{"EveryWithoutSeries", {"run", "--every", "5"}, "--series-csv"},
        BadArgumentsCase{"UnknownSubcommand", {"walk"}, "walk"}),
    RowName());

} // namespace
} // namespace morvale
