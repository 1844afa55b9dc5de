// Searches run through the plan driver on short noisy runs (random moves on the noisy sine
// landscape, where agents starve after tens of iterations): the best found matches a full
// grid's best with a tenth of its runs, calibration finds settings that reproduce targets, and
// the evaluations are the same with one worker or two and after a stop and a resume.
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

const std::string Experiment =
    "[experiment]\nseed = 11\nmax_iterations = 2000\n[factors]\nlandscape = 'noisy-sine'\n"
    "move = 'random'\nration = { from = 1, to = 10 }\npopulation = { from = 1, to = 20 }\n";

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

// Each point's mean survival over its replicates, with its 95% interval, from a grid's store.
std::map<std::int64_t, RunningStats> GridSurvival(const std::string& text, const std::string& store)
{
    StoredPlanRequest request;
    request.plan = {text, "g.toml"};
    request.storePath = store;
    request.jobs = 2;
    RunPlanIntoStore(request, Prepared(text));
    std::map<std::int64_t, RunningStats> points;
    StoreReader(store).ForEachRun([&points](const StoredRun& run) {
        points[run.row.point].Add(static_cast<double>(run.row.outcome.meanSurvival));
    });
    return points;
}

TEST(Search, FindsTheGridsBestWithATenthOfItsRuns)
{
    const TemporaryFolder folder;
    const std::string gridText =
        "[experiment]\nseed = 11\nmax_iterations = 2000\nreplicates = 4\n" +
        Experiment.substr(Experiment.find("[factors]"));
    const std::map<std::int64_t, RunningStats> points =
        GridSurvival(gridText, folder.File("grid.sqlite"));
    ASSERT_EQ(points.size(), 200U);
    const RunningStats* best = &points.begin()->second;
    for (const auto& [point, stats] : points) {
        best = stats.Mean() > best->Mean() ? &stats : best;
    }
    // 16 x 3 + 2 x 8 = 64 runs of the grid's 800.
    const SearchReport report =
        Search(Experiment + "[search]\nmaximise = 'mean_survival'\nevaluations = 16\n"
                            "generation_size = 8\nreplicates = 3\nrecheck = 2\n"
                            "recheck_replicates = 8\nseed = 5\n",
               folder.File("search.sqlite"), 2);
    EXPECT_LE(report.computed, 80);
    ASSERT_FALSE(report.tables.best.empty());
    const double found = report.tables.best[0].figures[0].mean;
    EXPECT_GE(found, best->Mean() - best->HalfInterval95());
    EXPECT_LE(found, best->Mean() + best->HalfInterval95());
}

TEST(Search, CalibratesToTheOutcomesOfSettingsDrawnAtRandom)
{
    const TemporaryFolder folder;
    // Settings drawn once (ration 3, population 14) and run with 8 replicates: the targets.
    const std::string observed = "[experiment]\nseed = 99\nmax_iterations = 2000\nreplicates = 8\n"
                                 "[factors]\nlandscape = 'noisy-sine'\nmove = 'random'\n"
                                 "ration = 3\npopulation = 14\n";
    RunningStats survival;
    RunningStats iterations;
    StoredPlanRequest request;
    request.plan = {observed, "o.toml"};
    request.storePath = folder.File("observed.sqlite");
    RunPlanIntoStore(request, Prepared(observed));
    StoreReader(request.storePath).ForEachRun([&](const StoredRun& run) {
        survival.Add(static_cast<double>(run.row.outcome.meanSurvival));
        iterations.Add(static_cast<double>(run.row.outcome.iterations));
    });
    const std::string targets = "targets = { mean_survival = " + std::to_string(survival.Mean()) +
                                ", iterations = " + std::to_string(iterations.Mean()) + " }\n";
    const SearchReport report =
        Search(Experiment + "[search]\n" + targets +
                   "evaluations = 120\ngeneration_size = 20\nreplicates = 4\nrecheck = 3\n"
                   "recheck_replicates = 8\nseed = 2\n",
               folder.File("calibration.sqlite"), 2);
    ASSERT_FALSE(report.tables.best.empty());
    const SearchBestRow& best = report.tables.best[0];
    // Targets come by name: iterations, then mean_survival.
    ASSERT_EQ(report.tables.bestFigureNames[0], "iterations");
    const SearchFigureInterval& foundIterations = best.figures[0];
    const SearchFigureInterval& foundSurvival = best.figures[1];
    // Within the replicate noise: the two means differ by less than both intervals together.
    EXPECT_NEAR(foundSurvival.mean, survival.Mean(),
                survival.HalfInterval95() + (foundSurvival.high - foundSurvival.low) / 2);
    EXPECT_NEAR(foundIterations.mean, iterations.Mean(),
                iterations.HalfInterval95() + (foundIterations.high - foundIterations.low) / 2);
}

const std::string FrontSearch =
    Experiment + "[search]\nmaximise = 'mean_survival'\nminimise = 'iterations'\n"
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
