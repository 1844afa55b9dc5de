/*
 * Loads a plan's pictures once into season grids, then computes its runs on worker threads that
 * share those grids. A run's number settles its point and replicate, so whichever worker takes it
 * builds the same settings. Workers claim places in a sorted list of pending runs through one
 * atomic counter and push finished rows onto a queue. The calling thread empties that queue,
 * passes the rows to the sink and counts them, so the sink needs no lock of its own.
 */
#include "runs/Experiment.hpp"

#include "landscapes/Seasons.hpp"
#include "plans/InputFiles.hpp"
#include "records/RunSeeds.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace morvale {

// runCount_ is counted from plan_, which is declared first and so already filled; the parameter
// has been moved from by then.
PreparedExperiment::PreparedExperiment(Plan plan, const PictureLoader& loader)
    : plan_(std::move(plan)), runCount_(morvale::RunCount(plan_))
{
    for (const std::vector<std::string>& paths : plan_.factors.pictures) {
        for (const std::string& path : paths) {
            // A picture named by several factor values is converted once. An empty path gets no
            // grid, so SettingsOf finds none and gives a null pointer.
            if (path.empty() || grids_.contains(path)) {
                continue;
            }
            const auto source = plan_.pictureSources.find(path);
            const std::string where =
                source == plan_.pictureSources.end() ? path : source->second + ": " + path;
            if (!loader) {
                throw PlanError(where + ": pictures cannot be loaded here");
            }
            Picture picture;
            try {
                CheckPictureFile(path);
                picture = loader(path);
            } catch (const MorvaleError& error) {
                throw PlanError(where + ": " + error.what());
            }
            Grid& grid = grids_[path];
            grid = Grid{};
            LoadSeasonGrid(picture, grid);
        }
    }
}

// The count is stored, so it must be taken again when the points change. The copy holds its own
// grids, and settings made from it point into the copy.
PreparedExperiment
PreparedExperiment::WithListedPoints(std::shared_ptr<const std::vector<PlanPoint>> points) const
{
    PreparedExperiment listed = *this;
    listed.plan_.listedPoints = std::move(points);
    listed.runCount_ = morvale::RunCount(listed.plan_);
    return listed;
}

// With 10 replicates, run 37 is replicate 8 of point 3 (37 / 10 = 3, 37 % 10 + 1 = 8). The season
// pointers lead into grids_, so this object must outlive the settings.
FreshRunSettings PreparedExperiment::SettingsOf(std::int64_t run) const
{
    FreshRunSettings settings;
    settings.point = PointAt(plan_, run / plan_.replicates);
    const auto replicate = static_cast<std::int32_t>(run % plan_.replicates + 1);
    settings.seed = ExperimentRunSeed(plan_.seed, settings.point, replicate);
    settings.maxIterations = plan_.maxIterations;
    settings.record = plan_.record;
    for (std::size_t season = 0; season < settings.seasonGrids.size(); ++season) {
        const auto found = grids_.find(settings.point.pictures[season]);
        settings.seasonGrids[season] = found == grids_.end() ? nullptr : &found->second;
    }
    return settings;
}

// Changes nothing but the runner, so threads may call it at once if each brings its own.
// keepErrors stays true, so a run ended by a MorvaleError still gives a row, with the message in
// outcome.error.
RunRecord PreparedExperiment::Compute(FreshRunner& runner, std::int64_t run) const
{
    const FreshRunSettings settings = SettingsOf(run);
    RunRecord row;
    row.point = run / plan_.replicates;
    row.replicate = static_cast<std::int32_t>(run % plan_.replicates + 1);
    row.values = settings.point;
    row.outcome = runner.Run(settings, &row.observed);
    return row;
}

PendingRuns PendingRunsLongestFirst(const PreparedExperiment& experiment,
                                    const std::vector<bool>& done,
                                    const std::optional<Shard>& shard)
{
    std::vector<std::int32_t> slice;
    if (shard) {
        slice = SliceOfEveryRun(experiment.GetPlan(), shard->count);
    }
    PendingRuns pending;
    std::vector<std::pair<std::int32_t, std::int64_t>> order;
    for (std::int64_t run = 0; run < experiment.RunCount(); ++run) {
        // Slices are numbered from 0, shards from 1.
        if (shard && slice[static_cast<std::size_t>(run)] != shard->index - 1) {
            continue;
        }
        // Counted before the done check, so that total less the pending runs gives the reused
        // ones.
        ++pending.total;
        if (static_cast<std::size_t>(run) < done.size() && done[static_cast<std::size_t>(run)]) {
            continue;
        }
        const std::int64_t point = run / experiment.GetPlan().replicates;
        order.emplace_back(PointAt(experiment.GetPlan(), point).ration, run);
    }
    // Pairs compare by ration, then by run: rations 20, 5, 20 for runs 0, 1, 2 give the order 1,
    // 0, 2.
    std::sort(order.begin(), order.end());
    pending.runs.reserve(order.size());
    for (const auto& entry : order) {
        pending.runs.push_back(entry.second);
    }
    return pending;
}

namespace {

// Finished rows on their way from the workers to the calling thread.
class RowQueue {
public:
    void Push(RunRecord row)
    {
        {
            const std::lock_guard lock(mutex_);
            rows_.push_back(std::move(row));
        }
        ready_.notify_one();
    }
    // Called after a worker's last Push, so once all workers are counted no further row can
    // arrive.
    void WorkerDone()
    {
        {
            const std::lock_guard lock(mutex_);
            ++workersDone_;
        }
        ready_.notify_one();
    }
    // Waits up to 100 ms for rows; returns false once every worker is done and nothing is left.
    bool Take(std::vector<RunRecord>& rows, int workers)
    {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::milliseconds(100),
                        [&] { return !rows_.empty() || workersDone_ == workers; });
        while (!rows_.empty()) {
            rows.push_back(std::move(rows_.front()));
            rows_.pop_front();
        }
        // True with no rows after a timeout, which lets the caller look at its cancel flag. The
        // last rows also return true, even with every worker done; the next call then returns
        // false.
        return !rows.empty() || workersDone_ < workers;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<RunRecord> rows_;
    int workersDone_ = 0;
};

} // namespace

// The runners are held by pointer, so those already lent keep their addresses when the vector
// grows.
std::vector<FreshRunner*> KeptRunners::Lend(int count)
{
    std::vector<FreshRunner*> lent;
    for (int worker = 0; worker < count; ++worker) {
        if (static_cast<std::size_t>(worker) == runners_.size()) {
            runners_.push_back(std::make_unique<FreshRunner>());
        }
        lent.push_back(runners_[static_cast<std::size_t>(worker)].get());
    }
    return lent;
}

ExperimentResult RunExperiment(const PreparedExperiment& experiment, const std::vector<bool>& done,
                               ExperimentSink& sink, const ExperimentOptions& options)
{
    const PendingRuns work = PendingRunsLongestFirst(experiment, done, options.shard);
    const std::vector<std::int64_t>& pending = work.runs;
    ExperimentResult result;
    result.progress.total = work.total;
    result.progress.reused = result.progress.total - static_cast<std::int64_t>(pending.size());

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    RowQueue queue;
    // 8 jobs for 3 pending runs start 3 workers. With nothing pending, one worker starts, finds no
    // run and reports itself done, which ends the loop below.
    const int workers = std::max(1, std::min(options.jobs, static_cast<int>(pending.size())));
    const std::vector<FreshRunner*> lent =
        options.runners != nullptr ? options.runners->Lend(workers)
                                   : std::vector<FreshRunner*>(static_cast<std::size_t>(workers));
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&, i] {
            // Filled only when no runner was lent, so a borrowed one costs no second world.
            std::optional<FreshRunner> own;
            FreshRunner& runner = lent[static_cast<std::size_t>(i)] != nullptr
                                      ? *lent[static_cast<std::size_t>(i)]
                                      : own.emplace();
            std::size_t index = 0;
            // next++ gives each index to one worker; an index past the end stops the worker that
            // drew it.
            while (!stop && (index = next++) < pending.size()) {
                queue.Push(experiment.Compute(runner, pending[index]));
            }
            queue.WorkerDone();
        });
    }
    // Needed on both ways out: destroying a joinable std::thread ends the program, and the workers
    // use locals of this function.
    auto joinAll = [&] {
        stop = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
    };
    try {
        std::vector<RunRecord> rows;
        while (queue.Take(rows, workers)) {
            for (const RunRecord& row : rows) {
                sink.Record(row);
                ++result.progress.computed;
                result.progress.failed += row.outcome.error.empty() ? 0 : 1;
            }
            // Take appends and judges by whether rows is empty; left uncleared, rows would be
            // recorded twice and the loop would never end.
            rows.clear();
            if (options.cancel != nullptr && *options.cancel) {
                // The loop goes on, since Take must still deliver the runs in flight.
                stop = true;
            }
            if (options.onProgress) {
                options.onProgress(result.progress);
            }
        }
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    // Judged by the counts, not the flag: a cancel that comes after the last run was handed out
    // leaves this false.
    result.cancelled = result.progress.reused + result.progress.computed < result.progress.total;
    return result;
}

} // namespace morvale
