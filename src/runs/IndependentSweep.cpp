/*
 * Sweeps over rations with independent fresh runs shared among threads. Each worker has its own
 * runner, takes a ration and run number from the common scheduler and hands the finished row back
 * before asking for the next. Once all have ended, the results grouped by ration are flattened
 * into one list of rows and a histogram.
 */
#include "runs/IndependentSweep.hpp"

#include "runs/MultipleRuns.hpp"

#include <algorithm>
#include <thread>

namespace morvale {

// The seed comes from the sweep's seed, the ration and the run number, so the thread that makes
// the run has no influence on it. The season pointers lead into `settings`, which must outlive the
// result.
FreshRunSettings IndependentRunSettings(const IndependentSweepSettings& settings,
                                        std::int32_t ration, std::int32_t run)
{
    FreshRunSettings fresh;
    fresh.point = settings.point;
    fresh.point.ration = ration;
    fresh.seed = DeriveRunSeed(settings.seed, ration, run);
    fresh.measureFoodRange = false;
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        fresh.seasonGrids[season] = &settings.seasonGrids[season];
    }
    return fresh;
}

IndependentRunner::IndependentRunner(const IndependentSweepSettings& settings) : settings_(settings)
{
}

RunRecord IndependentRunner::Run(std::int32_t ration, std::int32_t run)
{
    const FreshRunSettings fresh = IndependentRunSettings(settings_, ration, run);
    RunRecord row;
    // Counted from 0: a run at FirstRation has point 0.
    row.point = ration - FirstRation;
    row.replicate = run;
    row.values = fresh.point;
    row.outcome = runner_.Run(fresh);
    return row;
}

void AddToHistogram(StatsTable& histogram, const RationResult& ration)
{
    for (const RunRecord& row : ration.rows) {
        ++histogram[static_cast<std::size_t>(StatsRow(row.values.ration))]
                   [static_cast<std::size_t>(StatsColumn(row.outcome.efficiency))];
    }
}

IndependentSweepResult CollectSweep(std::vector<RationResult> rations)
{
    IndependentSweepResult result;
    for (RationResult& ration : rations) {
        // Must come before the loop below, which moves the rows out.
        AddToHistogram(result.histogram, ration);
        result.runs += static_cast<std::int64_t>(ration.rows.size());
        for (RunRecord& row : ration.rows) {
            result.rows.push_back(std::move(row));
        }
    }
    return result;
}

IndependentSweepResult RunIndependentSweep(const IndependentSweepSettings& settings, int jobs,
                                           SweepProgress* progress)
{
    SweepScheduler scheduler(settings.increment);
    auto worker = [&] {
        IndependentRunner runner(settings);
        // Asked between runs only, so a run already begun is finished and handed in. Without a
        // progress object nothing stops the sweep early.
        const auto stopAsked = [progress] { return progress != nullptr && progress->stop.load(); };
        while (!stopAsked()) {
            const auto order = scheduler.Next();
            if (!order) {
                break;
            }
            scheduler.Complete(runner.Run(order->ration, order->run));
            if (progress != nullptr) {
                progress->runs = scheduler.RunsRecorded();
                progress->rationsDone = scheduler.RationsEnded();
            }
        }
    };
    const int threads = std::max(jobs, 1);
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread is a worker too: 4 jobs make 3 threads, and 1 or
    // fewer make none.
    for (int i = 1; i < threads; ++i) {
        workers.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : workers) {
        thread.join();
    }
    // Taken after the joins, when no worker can still be handing in a row.
    return CollectSweep(scheduler.TakeResults());
}

} // namespace morvale
