// `morvale-cli experiment` and `export` with a search plan, as a user runs them: the template is
// a search plan, a search stores and exports its evaluations, best and plots, and what a search
// cannot do is refused with exit code 2 before any file is written.
#include "support/CommandLineRun.hpp"
#include "support/CsvRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "ExitCodes.hpp"
#include "plans/Plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace morvale {
namespace {

using ::testing::HasSubstr;

// 32 evaluations in generations of 16 make two generations. The best 3 points are then run again
// with 4 replicates in place of 2. The ranges span 20 * 50 = 1000 points, so the search samples
// them and cannot try them all.
const std::string SearchPlan = "[experiment]\nseed = 11\nmax_iterations = 20000\n"
                               "[factors]\nlandscape = 'cone'\nration = { from = 1, to = 20 }\n"
                               "population = { from = 1, to = 50 }\n"
                               "[search]\nmaximise = 'efficiency'\nevaluations = 32\n"
                               "generation_size = 16\nreplicates = 2\nrecheck = 3\n"
                               "recheck_replicates = 4\nseed = 1\n";

// The stream is a temporary that is destroyed at the end of its statement, so the text is flushed
// and the file closed before the path is handed to a command.
std::string Written(const TemporaryFolder& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder.File(name);
    std::ofstream(path) << text;
    return path;
}

TEST(SearchCommand, TheTemplateIsASearchPlan)
{
    const test::CliOutcome printed = test::RunCliInProcess({"experiment", "--template", "search"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    // Reading the printed text with the real plan parser shows that a user can run the template as
    // it comes.
    const Plan plan = ParsePlan(printed.out, "template.toml");
    // Must be an ASSERT, because the next line dereferences search.
    ASSERT_TRUE(plan.search);
    EXPECT_EQ(plan.search->evaluations, 400);
    // A template name that does not exist counts as bad input.
    EXPECT_EQ(test::RunCliInProcess({"experiment", "--template", "grid"}).exitCode,
              cli::ExitBadInput);
}

TEST(SearchCommand, StoresAndExportsItsEvaluationsBestAndPlots)
{
    const TemporaryFolder folder;
    const std::string plan = Written(folder, "search.toml", SearchPlan);
    // Run without --quiet, since the progress text on standard error is checked next.
    const test::CliOutcome search = test::RunCliInProcess(
        {"experiment", plan, "--jobs", "2", "--best-csv", folder.File("best.csv"),
         "--convergence-plot", folder.File("convergence.png")});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    // 32 evaluations / 16 per generation = 2. The figure after "best" is left open.
    EXPECT_THAT(search.err, HasSubstr("search: generation 2 of 2, 32 of 32 evaluations, best "
                                      "efficiency_mean "));
    const std::vector<test::CsvRow> best = test::ReadCsv(folder.File("best.csv"));
    // One row for each point rechecked. They carry the recheck's 4 replicates and not the search's
    // 2.
    ASSERT_EQ(best.size(), 3U);
    EXPECT_EQ(best[0].at("rank"), "1");
    EXPECT_EQ(best[0].at("replicates"), "4");
    // The lower bound may equal the mean, as it would if all replicates agreed.
    EXPECT_LE(std::stod(best[0].at("efficiency_low")), std::stod(best[0].at("efficiency")));
    EXPECT_GT(std::filesystem::file_size(folder.File("convergence.png")), 0U);

    // No option named the store: it lies beside the plan and takes its name, search.toml giving
    // search.sqlite.
    const std::string store = folder.File("search.sqlite");
    ASSERT_EQ(test::RunCliInProcess(
                  {"export", store, "--evaluations-csv", folder.File("evaluations.csv")})
                  .exitCode,
              0);
    const std::vector<test::CsvRow> evaluations = test::ReadCsv(folder.File("evaluations.csv"));
    ASSERT_EQ(evaluations.size(), 32U);
    // Rows follow the order of evaluation, and generations and candidates count from 0. Rows 0 to
    // 15 are generation 0, so row 16 opens generation 1 with candidate 0.
    EXPECT_EQ(evaluations[16].at("generation"), "1");
    EXPECT_EQ(evaluations[16].at("candidate"), "0");

    const test::CliOutcome analyse = test::RunCliInProcess({"analyse", store});
    EXPECT_EQ(analyse.exitCode, cli::ExitBadInput);
    EXPECT_THAT(analyse.err, HasSubstr("holds a search, whose points follow no design"));

    // One objective has no front; nothing asked for alongside is written either.
    const test::CliOutcome front =
        test::RunCliInProcess({"export", store, "--csv", folder.File("runs.csv"), "--front-plot",
                               folder.File("front.png")});
    EXPECT_EQ(front.exitCode, cli::ExitBadInput);
    EXPECT_THAT(front.err, HasSubstr("a front plot shows a search of two objectives"));
    // The runs table could have been written on its own. Its absence shows that the whole request
    // is checked before the first file is opened.
    EXPECT_FALSE(std::filesystem::exists(folder.File("runs.csv")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("front.png")));
}

TEST(SearchCommand, RefusesWhatASearchCannotDo)
{
    const TemporaryFolder folder;
    const std::string bad = Written(folder, "bad.toml",
                                    "[factors]\nration = [1, 2]\n[search]\nmaximise = 'joy'\n"
                                    "evaluations = 40\n");
    const test::CliOutcome unknown = test::RunCliInProcess({"experiment", bad});
    EXPECT_EQ(unknown.exitCode, cli::ExitBadInput);
    EXPECT_THAT(unknown.err, HasSubstr("bad.toml: line 4: search.maximise: unknown outcome"));

    const std::string plan = Written(folder, "search.toml", SearchPlan);
    // The plan is the one that runs successfully in the test above, so the shard option alone
    // causes the refusal.
    const test::CliOutcome shard = test::RunCliInProcess({"experiment", plan, "--shard", "1/2"});
    EXPECT_EQ(shard.exitCode, cli::ExitBadInput);
    EXPECT_THAT(shard.err, HasSubstr("cannot be split into shards"));
    // A plain plan's store holds no search to export.
    const std::string plain = Written(folder, "plain.toml",
                                      "[experiment]\nmax_iterations = 3000\n[factors]\n"
                                      "ration = [20, 40]\n");
    // Asserted because the export below needs the store this run leaves in plain.sqlite. Without
    // it the export would fail for another reason.
    ASSERT_EQ(test::RunCliInProcess({"experiment", plain, "--quiet"}).exitCode, 0);
    const test::CliOutcome none = test::RunCliInProcess(
        {"export", folder.File("plain.sqlite"), "--best-csv", folder.File("best.csv")});
    EXPECT_EQ(none.exitCode, cli::ExitBadInput);
    EXPECT_THAT(none.err, HasSubstr("holds no search"));
}

} // namespace
} // namespace morvale
