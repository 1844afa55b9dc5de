/*
 * Spreads an experiment's pending runs over the ranks: rank 0 wraps them in a job for
 * ManageWorkers, and the other ranks compute them through ServeManager. Only a run's number
 * travels out, so every rank must have prepared the same experiment. Outside an MPI job the
 * manager side runs everything on threads and the worker side returns at once.
 */
#include "distribute/DistributedExperiment.hpp"

#include "distribute/ManagerWorker.hpp"

namespace morvale {

namespace {

// Rank 0's side: the pending runs in order, each finished one into the sink.
class ExperimentJob final : public ManagedJob {
public:
    ExperimentJob(const PreparedExperiment& experiment, const std::vector<bool>& done,
                  ExperimentSink& sink, const ExperimentOptions& options)
        : work_(PendingRunsLongestFirst(experiment, done, options.shard)), sink_(sink),
          options_(options)
    {
        progress_.total = work_.total;
        // What is not pending counts as reused: a total of 100 with 30 pending starts at 70.
        progress_.reused = progress_.total - static_cast<std::int64_t>(work_.runs.size());
    }

    std::optional<WorkItem> Next() override
    {
        // Cancelling only stops the handing out; runs already with workers are still collected.
        const bool cancelled = options_.cancel != nullptr && *options_.cancel;
        if (cancelled || next_ >= work_.runs.size()) {
            return std::nullopt;
        }
        return WorkItem{work_.runs[next_++], 0};
    }
    void Collect(RunRecord record) override
    {
        // The sink comes first, so a record it throws on is not counted as computed.
        sink_.Record(record);
        ++progress_.computed;
        progress_.failed += record.outcome.error.empty() ? 0 : 1;
        if (options_.onProgress) {
            options_.onProgress(progress_);
        }
    }
    ExperimentResult Result() const
    {
        ExperimentResult result;
        result.progress = progress_;
        // Judged by the counts, not the flag: 70 reused and 25 computed of 100 is cancelled, but a
        // cancel after the last hand-out is not.
        result.cancelled = progress_.reused + progress_.computed < progress_.total;
        return result;
    }

private:
    PendingRuns work_;
    std::size_t next_ = 0;
    ExperimentSink& sink_;
    const ExperimentOptions& options_;
    ExperimentProgress progress_;
};

} // namespace

ExperimentResult ManageExperiment(const MpiSession& mpi, const PreparedExperiment& experiment,
                                  const std::vector<bool>& done, ExperimentSink& sink,
                                  const ExperimentOptions& options)
{
    if (!mpi.Joined()) {
        return RunExperiment(experiment, done, sink, options);
    }
    ExperimentJob job(experiment, done, sink, options);
    ManageWorkers(mpi, job);
    return job.Result();
}

void WorkOnExperiment(const MpiSession& mpi, const PreparedExperiment& experiment)
{
    if (!mpi.Joined()) {
        return;
    }
    FreshRunner runner;
    ServeManager(mpi, [&](const WorkItem& item) { return experiment.Compute(runner, item[0]); });
}

} // namespace morvale
