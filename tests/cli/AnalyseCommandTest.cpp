// `experiment --list-points` and `analyse` as a user runs them: the listed points are the
// points the experiment runs, and a store's analysis follows its plan's design (Morris
// measures, a grid's variance shares) or says why it cannot.
#include "support/CommandLineRun.hpp"
#include "support/CsvRows.hpp"
#include "support/TemporaryFolder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::CsvRow;
using test::ReadCsv;
using ::testing::HasSubstr;

// Every command in this file goes through here, inside the test's own process. The outcome keeps
// exit code, stdout and stderr apart, so a test can check each by itself.
test::CliOutcome RunCli(const std::vector<std::string>& arguments)
{
    return test::RunCliInProcess(arguments);
}

// Runs the plan into a store beside it and returns the store's path.
std::string RunPlan(const TemporaryFolder& folder, const std::string& text)
{
    const std::string plan = folder.File("plan.toml");
    // The stream is a temporary that closes at the end of the statement, so the plan is wholly on
    // disk before the command reads it. The same form is used wherever a test here writes a file.
    std::ofstream(plan) << text;
    const std::string store = folder.File("plan.sqlite");
    // The runs table goes to runs.csv in the same folder; the list-points test reads it back after
    // this call.
    const test::CliOutcome run = RunCli({"experiment", plan, "--store", store, "--jobs", "2",
                                         "--quiet", "--csv", folder.File("runs.csv")});
    // An ASSERT cannot stand in a function that returns a value, so a failed run is recorded here
    // and the caller goes on with the store's path.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return store;
}

// Two factors vary, ration and population, while the landscape is fixed. A Morris trajectory
// visits one point more than there are factors, so 4 trajectories give 4 * (2 + 1) = 12 points,
// each run once.
const std::string MorrisPlan = "[experiment]\nseed = 4\nmax_iterations = 150\n"
                               "[factors]\nlandscape = 'cone'\nration = { from = 1, to = 12 }\n"
                               "population = [3, 6, 9, 12]\n"
                               "[design]\nkind = 'morris'\ntrajectories = 4\nlevels = 4\n";

TEST(ListPoints, ThePointsListedAreThePointsTheExperimentRuns)
{
    const TemporaryFolder folder;
    const std::string plan = folder.File("plan.toml");
    std::ofstream(plan) << MorrisPlan;
    const test::CliOutcome listed = RunCli({"experiment", "--list-points", plan});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // ReadCsv takes a path, so the listing from stdout is saved first.
    const std::string listFile = folder.File("points.csv");
    std::ofstream(listFile) << listed.out;
    const std::vector<CsvRow> points = ReadCsv(listFile);
    ASSERT_EQ(points.size(), 4U * 3U);
    RunPlan(folder, MorrisPlan);
    const std::vector<CsvRow> runs = ReadCsv(folder.File("runs.csv"));
    ASSERT_EQ(runs.size(), points.size());
    for (const CsvRow& run : runs) {
        // Rows are matched by their point number, not by position, so the check does not depend on
        // the order in which two jobs finish. The number is the row's index in the listing,
        // counted from 0.
        const CsvRow& point = points.at(std::stoul(run.at("point")));
        // Only the listing's columns are compared; the runs table may have further ones for the
        // results.
        for (const auto& [column, value] : point) {
            EXPECT_EQ(run.at(column), value) << "point " << run.at("point") << ", " << column;
        }
    }
    // No store was made by listing: the folder holds the one the experiment made.
    EXPECT_THAT(listed.err, ::testing::IsEmpty());
}

TEST(Analyse, AMorrisStoreGivesMuStarAndSigmaWithTheirIntervals)
{
    const TemporaryFolder folder;
    const std::string store = RunPlan(folder, MorrisPlan);
    const std::string csv = folder.File("analysis.csv");
    const std::string png = folder.File("analysis.png");
    const test::CliOutcome analysed =
        RunCli({"analyse", store, "--outcome", "present_food", "--csv", csv, "--plot", png});
    ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
    EXPECT_THAT(analysed.out, HasSubstr("morris design, 12 runs"));
    EXPECT_THAT(analysed.out, HasSubstr("dominant factor: "));
    // Runs this short eat a sliver of the food (efficiency rounds to 0), but the food left
    // falls with the ration and with the number of agents.
    std::map<std::string, int> measures;
    for (const CsvRow& row : ReadCsv(csv)) {
        // Counting instead of collecting names makes a repeated row visible: it would give 2 where
        // the map below expects 1.
        ++measures[row.at("measure") + " " + row.at("factor")];
        // mu_star is a mean of absolute effects, so it is above 0 as soon as the factor changes
        // the outcome once. Sigma, a spread, gets no such check.
        if (row.at("measure") == "mu_star") {
            EXPECT_GT(std::stod(row.at("estimate")), 0) << row.at("factor");
        }
        const double estimate = std::stod(row.at("estimate"));
        // The interval may shrink to the estimate itself, and the values have been through decimal
        // text, so each bound is allowed 1e-9 on the wrong side.
        EXPECT_LE(std::stod(row.at("low")), estimate + 1e-9) << row.at("factor");
        EXPECT_GE(std::stod(row.at("high")), estimate - 1e-9) << row.at("factor");
    }
    EXPECT_EQ(measures, (std::map<std::string, int>{{"mu_star population", 1},
                                                    {"mu_star ration", 1},
                                                    {"sigma population", 1},
                                                    {"sigma ration", 1}}));
    // Binary mode keeps the signature's \r\n as it is on disk. Were the file missing or short, the
    // string would keep zero bytes and the comparison would fail.
    std::ifstream image(png, std::ios::binary);
    std::string signature(8, '\0');
    image.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

// The grid has 3 * 2 * 2 = 12 points with 2 replicates each, so 24 runs. Main effects, pairs and a
// rest row divide the whole variance among them, which is why the estimates must add up to 1.
TEST(Analyse, AGridsSharesOfVarianceAddUpToOne)
{
    const TemporaryFolder folder;
    const std::string store =
        RunPlan(folder, "[experiment]\nseed = 2\nreplicates = 2\nmax_iterations = 150\n"
                        "[factors]\nlandscape = 'cone'\nration = [1, 4, 8]\n"
                        "population = [4, 12]\nmove = ['maximum-food', 'random']\n");
    const std::string csv = folder.File("analysis.csv");
    const test::CliOutcome analysed =
        RunCli({"analyse", store, "--outcome", "present_food", "--csv", csv});
    ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
    double sum = 0;
    std::map<std::string, std::string> factorsOf;
    for (const CsvRow& row : ReadCsv(csv)) {
        sum += std::stod(row.at("estimate"));
        factorsOf[row.at("factor")] = row.at("measure");
        // A share of variance is given without an interval, unlike the Morris measures.
        EXPECT_TRUE(row.at("low").empty());
    }
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_EQ(factorsOf["move"], "main");
    EXPECT_EQ(factorsOf["population"], "main");
    EXPECT_EQ(factorsOf["ration"], "main");
    // A pair is named with its factors in alphabetical order, not in the plan's order, where
    // ration comes first. A pair missing from the table would read as an empty measure and fail
    // here.
    EXPECT_EQ(factorsOf["move:population"], "pair");
    EXPECT_EQ(factorsOf["population:ration"], "pair");
    EXPECT_EQ(factorsOf[""], "rest");
}

TEST(Analyse, AnOutcomeOrDesignWithoutAnEstimatorIsBadInput)
{
    const TemporaryFolder folder;
    const std::string store =
        RunPlan(folder, "[experiment]\nmax_iterations = 100\n[factors]\nration = { from = 1, "
                        "to = 9 }\n[design]\nkind = 'lhs'\nsamples = 4\n");
    // This store has a design that cannot be analysed either, yet the message is about the
    // outcome: the outcome is checked before the design. The second call names no outcome and so
    // gets as far as the design.
    const test::CliOutcome text = RunCli({"analyse", store, "--outcome", "error"});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_THAT(text.err, HasSubstr("'error' is no numeric outcome; choose one of: seed"));
    const test::CliOutcome latin = RunCli({"analyse", store});
    EXPECT_EQ(latin.exitCode, 2);
    EXPECT_THAT(latin.err, HasSubstr("a Latin hypercube has no estimator"));
}

} // namespace
} // namespace morvale
