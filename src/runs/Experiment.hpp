// Runs an experiment's plan: every run an independent fresh run (FreshRunner), handed out to
// worker threads longest first (low rations first), each finished run passed to a sink (the run
// store, or a caller's own collector) on the calling thread. Which runs are already done comes
// from the caller, so a resumed experiment computes only the rest. The rows never depend on the
// number of workers or on the order in which they finish.
#pragma once

#include "plans/Plan.hpp"
#include "plans/Shards.hpp"
#include "records/RunRecord.hpp"
#include "runs/FreshRun.hpp"
#include "world/Picture.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

// Where finished runs go. Record is called on the thread that called RunExperiment, one row at
// a time; an exception from it stops the experiment (runs in flight are dropped) and propagates.
class ExperimentSink {
public:
    virtual ~ExperimentSink() = default;
    virtual void Record(const RunRecord& row) = 0;
};

using PictureLoader = std::function<Picture(const std::string& path)>;

// A plan with its pictures loaded and converted to season grids: what every worker reads.
// Built once before any run; read-only afterwards and shared by all workers.
class PreparedExperiment {
public:
    // Throws PlanError naming a picture that cannot be loaded, with the key and line that name
    // it; a folder or a device is refused unread. `loader` is needed only when the plan names
    // pictures.
    PreparedExperiment(Plan plan, const PictureLoader& loader);

    const Plan& GetPlan() const { return plan_; }
    // The same experiment over a search's candidates so far (Plan::listedPoints), its pictures
    // kept as they were loaded.
    PreparedExperiment WithListedPoints(std::shared_ptr<const std::vector<PlanPoint>> points) const;
    std::int64_t RunCount() const { return runCount_; }
    // The settings of run `run` (point * replicates + replicate - 1).
    FreshRunSettings SettingsOf(std::int64_t run) const;
    RunRecord Compute(FreshRunner& runner, std::int64_t run) const;

private:
    Plan plan_;
    std::int64_t runCount_ = 0;
    std::map<std::string, Grid> grids_; // by picture path
};

// What a session is to compute: the runs of its shard (of the whole plan without one) not yet
// done (done[run] false), longest first: by ration, then by run number; and how many runs the
// shard holds, done or not.
struct PendingRuns {
    std::int64_t total = 0;
    std::vector<std::int64_t> runs;
};
PendingRuns PendingRunsLongestFirst(const PreparedExperiment& experiment,
                                    const std::vector<bool>& done,
                                    const std::optional<Shard>& shard = std::nullopt);

struct ExperimentProgress {
    std::int64_t total = 0;    // runs in the plan (in the shard, for one)
    std::int64_t reused = 0;   // found done before this session
    std::int64_t computed = 0; // finished in this session
    std::int64_t failed = 0;   // of those, with an error
};

// The workers' runners kept from one RunExperiment to the next (a search's generations, run
// into one store), so that each worker's world and buffers are made once, as over one plan's
// runs; what a runner ran before never changes a run's figures. Lent to one call at a time.
class KeptRunners {
public:
    // The first `count` runners, made when missing.
    std::vector<FreshRunner*> Lend(int count);

private:
    std::vector<std::unique_ptr<FreshRunner>> runners_;
};

struct ExperimentOptions {
    int jobs = 1;
    // Runners the workers borrow; none: each worker makes its own.
    KeptRunners* runners = nullptr;
    // Called on the calling thread after each finished run and about ten times a second.
    std::function<void(const ExperimentProgress&)> onProgress;
    // When it becomes true no further run is handed out; runs in flight finish and are recorded.
    const std::atomic<bool>* cancel = nullptr;
    // The one slice of the plan this session runs (a task of a job array); none: every run.
    std::optional<Shard> shard;
};

struct ExperimentResult {
    ExperimentProgress progress;
    bool cancelled = false; // some runs were left undone
};

// `done` has one flag per run (or is empty: nothing done yet).
ExperimentResult RunExperiment(const PreparedExperiment& experiment, const std::vector<bool>& done,
                               ExperimentSink& sink, const ExperimentOptions& options);

} // namespace morvale
