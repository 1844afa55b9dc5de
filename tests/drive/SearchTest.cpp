// Searches run through the plan driver on the cone landscape, whose efficiency falls with the
// ration and rises with the population, over a grid of 1,000 points: the best found matches the
// full grid's best with a tenth of its runs (ten points of the thousand lie in that interval),
// calibration finds settings that reproduce the outcomes of other settings (about thirty do),
// and the evaluations are the same with one worker or two and after a stop and a resume.
#include "drive/Search.hpp"

#include "analysis/Summary.hpp"
#include "store/StoreReader.hpp"
#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

namespace morvale::drive {
namespace {

const std::string Factors = "[factors]\nlandscape = 'cone'\nration = { from = 1, to = 20 }\n"
                            "population = { from = 1, to = 50 }\n";
const std::string Experiment = "[experiment]\nseed = 11\nmax_iterations = 20000\n" + Factors;

PreparedExperiment Prepared(const std::string& text)
{
    return PreparePlan({text, "s.toml"}, nullptr);
}

SearchReport Search(const std::string& text, const std::string& store, int jobs,
                    const std::atomic<bool>* cancel = nullptr,
                    const std::function<void(const SearchProgress&)>& onGeneration = {})
{
    StoredPlanRequest request;
    request.plan = {text, "s.toml"};
    request.storePath = store;
    request.jobs = jobs;
    request.cancel = cancel;
    return RunSearchIntoStore(request, Prepared(text), {}, onGeneration);
}

// Each point's mean efficiency over its replicates, with its 95% interval, from a grid's store.
std::map<std::int64_t, RunningStats> GridEfficiency(const std::string& text,
                                                    const std::string& store)
{
    StoredPlanRequest request;
    request.plan = {text, "g.toml"};
    request.storePath = store;
    request.jobs = 2;
    RunPlanIntoStore(request, Prepared(text));
    std::map<std::int64_t, RunningStats> points;
    StoreReader(store).ForEachRun(
        [&points](const StoredRun& run) { points[run.row.point].Add(run.row.outcome.efficiency); });
    return points;
}

TEST(Search, FindsTheGridsBestWithATenthOfItsRuns)
{
    const TemporaryFolder folder;
    const std::string grid =
        "[experiment]\nseed = 11\nmax_iterations = 20000\nreplicates = 4\n" + Factors;
    const std::map<std::int64_t, RunningStats> points =
        GridEfficiency(grid, folder.File("grid.sqlite"));
    ASSERT_EQ(points.size(), 1000U);
    const RunningStats* best = &points.begin()->second;
    for (const auto& [point, stats] : points) {
        best = stats.Mean() > best->Mean() ? &stats : best;
    }
    // Several seeds of the search, each held to the goal.
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE("search seed " + std::to_string(seed));
        const SearchReport report =
            Search(Experiment +
                       "[search]\nmaximise = 'efficiency'\nevaluations = 160\n"
                       "generation_size = 16\nreplicates = 2\nrecheck = 4\n"
                       "recheck_replicates = 8\nseed = " +
                       std::to_string(seed) + "\n",
                   folder.File("search-" + std::to_string(seed) + ".sqlite"), 2);
        EXPECT_LE(report.computed, 400); // of the grid's 4,000
        ASSERT_FALSE(report.tables.best.empty());
        const double found = report.tables.best[0].figures[0].mean;
        EXPECT_GE(found, best->Mean() - best->HalfInterval95());
        EXPECT_LE(found, best->Mean() + best->HalfInterval95());
    }
}

TEST(Search, CalibratesToTheOutcomesOfOtherSettings)
{
    const TemporaryFolder folder;
    // Settings of the grid (ration 5, population 30) run with 8 replicates: the targets.
    const std::string observed = "[experiment]\nseed = 99\nmax_iterations = 20000\nreplicates = 8\n"
                                 "[factors]\nlandscape = 'cone'\nration = 5\npopulation = 30\n";
    RunningStats efficiency;
    RunningStats iterations;
    StoredPlanRequest request;
    request.plan = {observed, "o.toml"};
    request.storePath = folder.File("observed.sqlite");
    RunPlanIntoStore(request, Prepared(observed));
    StoreReader(request.storePath).ForEachRun([&](const StoredRun& run) {
        efficiency.Add(run.row.outcome.efficiency);
        iterations.Add(static_cast<double>(run.row.outcome.iterations));
    });
    // Each distance counted in the observed replicates' spread: calibration within the noise.
    const std::string targets =
        "targets = { efficiency = " + std::to_string(efficiency.Mean()) +
        ", iterations = " + std::to_string(iterations.Mean()) +
        " }\nscales = { efficiency = " + std::to_string(efficiency.StdDev()) +
        ", iterations = " + std::to_string(iterations.StdDev()) + " }\n";
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE("search seed " + std::to_string(seed));
        const SearchReport report =
            Search(Experiment + "[search]\n" + targets +
                       "evaluations = 160\ngeneration_size = 16\nreplicates = 3\nrecheck = 5\n"
                       "recheck_replicates = 8\nseed = " +
                       std::to_string(seed) + "\n",
                   folder.File("calibration-" + std::to_string(seed) + ".sqlite"), 2);
        ASSERT_FALSE(report.tables.best.empty());
        // Targets come by name: efficiency, then iterations.
        ASSERT_EQ(report.tables.bestFigureNames[0], "efficiency");
        const SearchFigureInterval& found = report.tables.best[0].figures[0];
        const SearchFigureInterval& foundIterations = report.tables.best[0].figures[1];
        // Within the replicate noise: the means differ by less than both intervals together.
        EXPECT_NEAR(found.mean, efficiency.Mean(),
                    efficiency.HalfInterval95() + (found.high - found.low) / 2);
        EXPECT_NEAR(foundIterations.mean, iterations.Mean(),
                    iterations.HalfInterval95() + (foundIterations.high - foundIterations.low) / 2);
    }
}

const std::string FrontSearch =
    Experiment + "[search]\nmaximise = 'efficiency'\nminimise = 'iterations'\n"
                 "evaluations = 48\ngeneration_size = 16\nreplicates = 2\nrecheck = 4\n"
                 "recheck_replicates = 3\nseed = 8\n";

void ExpectSameTables(const SearchTables& a, const SearchTables& b)
{
    ASSERT_EQ(a.evaluations.size(), b.evaluations.size());
    for (std::size_t e = 0; e < a.evaluations.size(); ++e) {
        EXPECT_EQ(a.evaluations[e].point, b.evaluations[e].point) << "evaluation " << e;
        EXPECT_EQ(a.evaluations[e].figures, b.evaluations[e].figures) << "evaluation " << e;
    }
    ASSERT_EQ(a.best.size(), b.best.size());
    for (std::size_t r = 0; r < a.best.size(); ++r) {
        EXPECT_EQ(a.best[r].point, b.best[r].point);
        EXPECT_EQ(a.best[r].figures[0].mean, b.best[r].figures[0].mean);
        EXPECT_EQ(a.best[r].alike, b.best[r].alike);
    }
}

TEST(Search, GivesTheSameEvaluationsAndFrontForAnyWorkersAndAfterAResume)
{
    const TemporaryFolder folder;
    const SearchReport one = Search(FrontSearch, folder.File("one.sqlite"), 1);
    const SearchReport two = Search(FrontSearch, folder.File("two.sqlite"), 2);
    ASSERT_EQ(one.evaluations, 48);
    ExpectSameTables(one.tables, two.tables);
    // What the store holds is what the search reported.
    ExpectSameTables(one.tables, *ReadSearchTables(folder.File("one.sqlite")));

    // Stopped after its first generation, then run again: only the missing runs are computed.
    std::atomic<bool> cancel{false};
    const SearchReport stopped = Search(FrontSearch, folder.File("resumed.sqlite"), 2, &cancel,
                                        [&cancel](const SearchProgress&) { cancel = true; });
    EXPECT_TRUE(stopped.cancelled);
    const SearchReport resumed = Search(FrontSearch, folder.File("resumed.sqlite"), 2);
    EXPECT_FALSE(resumed.cancelled);
    EXPECT_GT(resumed.reused, 0);
    EXPECT_EQ(stopped.computed + resumed.computed, one.computed);
    ExpectSameTables(one.tables, resumed.tables);
}

} // namespace
} // namespace morvale::drive
