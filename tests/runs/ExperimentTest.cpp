// The experiment runner with a sink of its own: rows that do not depend on the number of
// workers nor on what kept runners ran before, resumption that computes only what is missing, and
// Ctrl-C's cancel flag.
#include "runs/Experiment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace morvale {
namespace {

// Collects the rows of a run in memory for the tests to look up. It takes no lock, so it relies on
// RunExperiment calling Record from one thread at a time, even with several jobs.
class CollectingSink final : public ExperimentSink {
public:
    void Record(const RunRecord& row) override
    {
        // Point 2, replicate 3 gets key 2003; keys stay distinct as long as replicates are below
        // 1000.
        const std::int64_t key = row.point * 1000 + row.replicate;
        // A repeated key fails the test but does not stop it: the later row replaces the earlier
        // one and the key enters the order twice.
        EXPECT_FALSE(rows.contains(key)) << "run recorded twice";
        rows[key] = row;
        order.push_back(key);
    }
    // Sorted by key, so loops over the rows go by point and then replicate, whatever order they
    // came in; only the vector below keeps the order of recording.
    std::map<std::int64_t, RunRecord> rows;
    std::vector<std::int64_t> order;
};

// Everything a row holds but its wall time.
auto Figures(const RunRecord& row)
{
    // A field added to RunFigures is compared by these tests only once it is listed here too.
    // Point and replicate are left out because rows are matched by the key made of them.
    const RunFigures& o = row.outcome;
    return std::make_tuple(row.values.landscape, row.values.move, row.values.population,
                           row.values.ration, o.seed, o.beginFood, o.presentFood, o.efficiency,
                           o.iterations, o.days, o.meanSurvival, o.stddevSurvival, o.maxFood,
                           o.minFood, o.hitMaxIterations, o.error);
}

// The lists give 3 x 3 x 3 x 2 = 54 combinations, and three replicates of each make 162 runs.
// Tests below turn run numbers into points and replicates with a literal 3, so changing the
// replicates here means changing them as well. The bound of 400 iterations and the population of 1
// supply the stopped and failed runs that the first test counts.
PreparedExperiment SmallExperiment()
{
    return PreparedExperiment(
        ParsePlan("[experiment]\nseed = 11\nreplicates = 3\nmax_iterations = 400\n[factors]\n"
                  "landscape = ['cone', 'random', 'noisy-sine']\n"
                  "move = ['maximum-food', 'random', 'daily-in-out-max']\n"
                  "ration = [2, 25, 70]\npopulation = [1, 6]\n",
                  "small.toml"),
        {});
}

TEST(Experiment, RowsAreTheSameForAnyNumberOfWorkers)
{
    const PreparedExperiment experiment = SmallExperiment();
    CollectingSink one;
    CollectingSink three;
    ExperimentOptions options;
    options.jobs = 1;
    const ExperimentResult single = RunExperiment(experiment, {}, one, options);
    options.jobs = 3;
    RunExperiment(experiment, {}, three, options);

    ASSERT_EQ(single.progress.computed, experiment.RunCount());
    // Fatal, because the loop looks up each key of the first sink in the second; with equal sizes
    // and every key found, neither sink holds an extra row.
    ASSERT_EQ(one.rows.size(), three.rows.size());
    int stopped = 0;
    int failed = 0;
    for (const auto& [key, row] : one.rows) {
        EXPECT_EQ(Figures(row), Figures(three.rows.at(key))) << "point " << row.point;
        stopped += row.outcome.hitMaxIterations ? 1 : 0;
        failed += row.outcome.error.empty() ? 0 : 1;
    }
    // The plan reaches both kinds of ending and the single-agent failure of the deviation.
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, static_cast<int>(one.rows.size()));
    // A failed run is still recorded, with its error text in the row, so the count over the rows
    // must agree with the runner's own.
    EXPECT_EQ(failed, single.progress.failed);
}

TEST(Experiment, RunnersKeptFromCallToCallGiveTheRowsOfFreshOnes)
{
    const PreparedExperiment experiment = SmallExperiment();
    CollectingSink fresh;
    ExperimentOptions options;
    options.jobs = 2;
    RunExperiment(experiment, {}, fresh, options);

    // The later half first, then the earlier, on the same two runners: each run follows runs
    // of other landscapes, moves and populations than it does in the fresh experiment.
    KeptRunners kept;
    // The options hold only a pointer, so the kept runners must outlive both calls.
    options.runners = &kept;
    CollectingSink reused;
    const auto half = static_cast<std::size_t>(experiment.RunCount() / 2);
    std::vector<bool> earlierDone(static_cast<std::size_t>(experiment.RunCount()), false);
    // A run marked true is skipped. With 162 runs, marks 0 to 80 are set, so the first call
    // computes 81 to 161 and the flipped marks leave 0 to 80 to the second.
    std::fill(earlierDone.begin(), earlierDone.begin() + static_cast<std::ptrdiff_t>(half), true);
    std::vector<bool> laterDone = earlierDone;
    laterDone.flip();
    RunExperiment(experiment, earlierDone, reused, options);
    const std::vector<FreshRunner*> first = kept.Lend(2);
    RunExperiment(experiment, laterDone, reused, options);
    // Equal pointers before and after the second call show that the same runner objects were lent
    // again.
    EXPECT_EQ(kept.Lend(2), first) << "the runners were made again";

    // Both calls recorded into one sink, so the two halves must add up to the full set, and a run
    // computed in both would have failed in Record.
    ASSERT_EQ(reused.rows.size(), fresh.rows.size());
    for (const auto& [key, row] : fresh.rows) {
        EXPECT_EQ(Figures(reused.rows.at(key)), Figures(row)) << "point " << row.point;
    }
}

TEST(Experiment, HandsOutTheLowestRationsFirst)
{
    const PreparedExperiment experiment = SmallExperiment();
    CollectingSink sink;
    ExperimentOptions options;
    RunExperiment(experiment, {}, sink, options);
    std::int32_t previous = 0;
    // What is checked is the order in which rows were recorded. Neighbours may be equal, since
    // many runs share a ration.
    for (const std::int64_t key : sink.order) {
        const std::int32_t ration = sink.rows.at(key).values.ration;
        EXPECT_GE(ration, previous);
        previous = ration;
    }
}

TEST(Experiment, AResumedExperimentComputesOnlyWhatIsNotDone)
{
    const PreparedExperiment experiment = SmallExperiment();
    std::vector<bool> done(static_cast<std::size_t>(experiment.RunCount()), false);
    // Runs are numbered point by point, so every third one from 0 is the first replicate of a
    // point.
    for (std::size_t run = 0; run < done.size(); run += 3) {
        done[run] = true;
    }
    CollectingSink sink;
    ExperimentOptions options;
    options.jobs = 2;
    const ExperimentResult result = RunExperiment(experiment, done, sink, options);
    // The division is exact because each point has three replicates: of 162 runs, 54 are reused
    // and 108 computed.
    EXPECT_EQ(result.progress.reused, experiment.RunCount() / 3);
    EXPECT_EQ(result.progress.computed, experiment.RunCount() - experiment.RunCount() / 3);
    EXPECT_FALSE(result.cancelled);
    for (const auto& [key, row] : sink.rows) {
        // Turns a row back into its run number: point 4, replicate 2 is run 4 * 3 + 2 - 1 = 13.
        EXPECT_FALSE(done[static_cast<std::size_t>(row.point * 3 + row.replicate - 1)]);
    }
}

TEST(Experiment, ShardsRunTheirOwnRunsAndTogetherTheWholePlan)
{
    const PreparedExperiment experiment = SmallExperiment();
    CollectingSink whole;
    ExperimentOptions options;
    options.jobs = 2;
    RunExperiment(experiment, {}, whole, options);

    // Recording a run twice fails the sink's own check.
    CollectingSink together;
    std::int64_t computed = 0;
    for (std::int32_t index = 1; index <= 3; ++index) {
        CollectingSink sink;
        options.shard = Shard{index, 3};
        // These are run numbers within the whole plan, so the done marks below are indexed by them
        // and not by position in the shard.
        const std::vector<std::int64_t> own = RunsOfShard(experiment.GetPlan(), *options.shard);
        // Half of the shard's runs done already: only the rest is computed.
        std::vector<bool> done(static_cast<std::size_t>(experiment.RunCount()), false);
        for (std::size_t i = 0; i < own.size(); i += 2) {
            done[static_cast<std::size_t>(own[i])] = true;
        }
        const ExperimentResult result = RunExperiment(experiment, done, sink, options);
        EXPECT_EQ(result.progress.total, static_cast<std::int64_t>(own.size()));
        // Marking positions 0, 2, 4 and so on rounds up: a shard of 5 runs has 3 reused and 2
        // computed.
        EXPECT_EQ(result.progress.reused, static_cast<std::int64_t>((own.size() + 1) / 2));
        EXPECT_FALSE(result.cancelled);
        for (const std::int64_t run : own) {
            if (done[static_cast<std::size_t>(run)]) {
                continue;
            }
            // The reverse of the numbering, giving the sink's key: run 13 is point 4, replicate 2,
            // key 4002.
            const std::int64_t key = (run / 3) * 1000 + run % 3 + 1;
            ASSERT_TRUE(sink.rows.contains(key)) << "run " << run << " of shard " << index;
        }
        // With every unfinished run of the shard found above, an equal count leaves no room for a
        // row from another shard.
        EXPECT_EQ(static_cast<std::int64_t>(sink.rows.size()), result.progress.computed);
        computed += static_cast<std::int64_t>(own.size() / 2);
        for (const auto& [key, row] : sink.rows) {
            together.Record(row);
        }
    }
    // The runs not marked done, each from one shard, as the whole run made them.
    for (const auto& [key, row] : together.rows) {
        EXPECT_EQ(Figures(row), Figures(whole.rows.at(key))) << "point " << row.point;
    }
    EXPECT_EQ(static_cast<std::int64_t>(together.rows.size()), computed);
}

TEST(Experiment, ACancelledExperimentRecordsTheRunsInFlightAndHandsOutNoMore)
{
    const PreparedExperiment experiment = SmallExperiment();
    // Atomic, since the progress callback may set it while workers are reading it.
    std::atomic<bool> cancel{false};
    CollectingSink sink;
    ExperimentOptions options;
    options.jobs = 2;
    options.cancel = &cancel;
    options.onProgress = [&cancel](const ExperimentProgress& progress) {
        if (progress.computed >= 5) {
            cancel = true;
        }
    };
    const ExperimentResult result = RunExperiment(experiment, {}, sink, options);
    EXPECT_TRUE(result.cancelled);
    // Not exactly 5: a run already under way when the flag is set still finishes and is counted.
    EXPECT_GE(result.progress.computed, 5);
    EXPECT_LT(result.progress.computed, experiment.RunCount());
    EXPECT_EQ(static_cast<std::int64_t>(sink.rows.size()), result.progress.computed);
}

TEST(Experiment, APictureThatCannotBeLoadedStopsTheExperimentBeforeAnyRun)
{
    const Plan plan =
        ParsePlan("[factors]\nlandscape = 'summer'\nsummer = 'missing.bmp'\n", "p.toml");
    // The return type must be spelled out: a body that only throws would otherwise be deduced to
    // return void.
    const auto failing = [](const std::string& path) -> Picture {
        throw PictureError::CannotOpen(path);
    };
    try {
        // The loader's PictureError must arrive here as a PlanError that still names the file; any
        // other exception type escapes the catch and fails the test.
        PreparedExperiment experiment(plan, failing);
        FAIL() << "the experiment was prepared";
    } catch (const PlanError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.bmp"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace morvale
