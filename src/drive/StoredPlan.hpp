// The plan driver: the one way an experiment's plan runs into its run store, for the command
// line, the lab and the Python module alike. The plan read (the one place a plan file is read;
// PlanFileError when it cannot be, PlanError when it is not a plan) and parsed once, its
// pictures loaded before any run, an old store moved aside first when asked (`fresh`), the
// store opened with its shard, the runs not yet stored computed through a backend (threads
// here, or the ranks of an MPI job that the command line owns), the finished ones committed.
// The front ends turn the errors into their own. Called from one thread, which drives the store.
#pragma once

#include "drive/Watcher.hpp"
#include "plans/InputFiles.hpp"
#include "runs/Experiment.hpp"
#include "store/StoreAnalysis.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
class RunStore;
}

namespace morvale::drive {

// A plan's text and the name it came under, which also tells TOML from JSON (".json").
struct PlanText {
    std::string text;
    std::string source;
};

// The plan file at `path`. Throws PlanFileError.
PlanText ReadPlan(const std::string& path);

// The plan read and parsed, its pictures loaded. Throws PlanError (PlanFileError for the file).
PreparedExperiment PreparePlan(const PlanText& plan, const PictureLoader& loader);

// The store beside the plan: "plans/a.toml" gives "plans/a.sqlite", and for shard 2/8
// "plans/a-shard-2-of-8.sqlite", so that the tasks of a job array never share a store.
std::string DefaultStorePath(const std::string& planPath,
                             const std::optional<Shard>& shard = std::nullopt);

struct StoredPlanRequest {
    PlanText plan;
    std::string storePath;
    std::optional<int> jobs; // unset: one per core
    bool fresh = false;
    // The one slice of the plan to run, into a store that holds only it; none: every run.
    std::optional<Shard> shard;
    // The plan file as the front end named it, which a shard's store keeps for `merge
    // --missing`; "": the plan's source.
    std::string planPath;
    // As in ExperimentOptions: progress after each finished run (and about ten times a second)
    // on the calling thread, and a flag that stops handing out runs once it is true.
    std::function<void(const ExperimentProgress&)> onProgress;
    const std::atomic<bool>* cancel = nullptr;
    // The runs to compute, one flag per run of the plan, when not every run is wanted (a
    // search's generation); empty: every run the store lacks.
    std::vector<bool> wanted;
    // Hears where `fresh` put the old store as soon as it is moved, before any run.
    std::function<void(const std::string& movedTo)> onMovedAside;
};

// Where the runs are computed. `run` is RunExperiment (threads) when unset; an MPI job's
// manager supplies its own. `storeOpened` hears whether the store could be opened (false, once)
// or, before each batch of runs, that it is ready (true), so that the other processes of a job
// can stop with it; unset: nothing to tell.
struct PlanBackend {
    std::function<ExperimentResult(const PreparedExperiment&, const std::vector<bool>& done,
                                   ExperimentSink&, const ExperimentOptions&)>
        run;
    std::function<void(bool opened)> storeOpened;
};

struct StoredPlanReport {
    ExperimentProgress progress;
    bool cancelled = false;
    std::string movedAside; // where `fresh` put the old store; "" when there was none
    std::string storePath;
    std::optional<Shard> shard;
};

// The plan driver held open over batches of one plan's runs (a search's generations, its plan
// growing a generation at a time by listed points): the store opened once (the old one moved
// aside first when asked) and its lock held until Finish, each batch computed through the
// backend and committed before Run returns, so that readers see it. The request's `wanted` and
// `onMovedAside` are read once, at the opening; its progress and cancel at every batch.
class StoredPlanSession {
public:
    // Throws PlanError and StoreError (the backend hears that the store did not open).
    StoredPlanSession(const StoredPlanRequest& request, const PreparedExperiment& experiment,
                      const PlanBackend& backend = {});
    // Closes the store without recording an end time, when Finish was not reached.
    ~StoredPlanSession();
    StoredPlanSession(const StoredPlanSession&) = delete;
    StoredPlanSession& operator=(const StoredPlanSession&) = delete;

    // Computes the runs of `experiment` (the plan the session opened, with as many listed points
    // as it has now) that `wanted` flags (every run when empty) and the store lacks;
    // `onComputed` hears each computed run once it is in the store. Throws StoreWriteError (the
    // committed runs stay).
    StoredPlanReport Run(const PreparedExperiment& experiment, const std::vector<bool>& wanted,
                         const std::function<void(const RunRecord&)>& onComputed = {});
    // Commits, records the end time when `complete`, and closes the store, so that what reads
    // it next sees every run. Throws StoreWriteError.
    void Finish(bool complete);

    const std::string& MovedAside() const { return movedAside_; }

private:
    StoredPlanRequest request_;
    PlanBackend backend_;
    std::unique_ptr<RunStore> store_;
    KeptRunners runners_; // the threads' runners, kept from batch to batch
    std::string movedAside_;
};

// Runs what the store lacks of an already prepared plan (`request.plan` is its text, kept in
// the store); a search plan only with its candidates listed. Throws PlanError and StoreError
// before any run; StoreWriteError if a later commit
// fails (the committed runs stay).
StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request,
                                  const PreparedExperiment& experiment,
                                  const PlanBackend& backend = {});

// The same from the plan's text, parsed here (once); a search plan runs as a search
// (RunSearchIntoStore, drive/Search.hpp). When the watcher asks to stop, no further run starts
// and the finished ones are committed; it hears the runs stored so far.
StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request, const PictureLoader& loader,
                                  Watcher& watcher);

// The plan's points without running them, as CSV: a header of point and the factor columns,
// then a row per point. Throws PlanError.
std::string PlanPointsCsv(const PlanText& plan);

// The sensitivity of a stored outcome to the factors of the store's design (AnalyseStore).
StoreAnalysis AnalyseStoredRuns(const std::string& storePath, const std::string& outcome);

} // namespace morvale::drive
