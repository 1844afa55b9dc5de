// An experiment's plan run into its run store: the plan read (the one place a plan file is read;
// PlanFileError when it cannot be, PlanError when it is not a plan), its pictures loaded before
// any run, the store opened (or moved aside first with `fresh`), the runs not yet stored computed
// on worker threads, the finished ones committed. The front ends turn these errors into their
// own. Called from one thread, which drives the store.
#pragma once

#include "drive/Watcher.hpp"
#include "experiments/Experiment.hpp"
#include "experiments/InputFiles.hpp"
#include "store/StoreAnalysis.hpp"

#include <optional>
#include <string>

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
};

struct StoredPlanReport {
    ExperimentProgress progress;
    bool cancelled = false;
    std::string movedAside; // where `fresh` put the old store; "" when there was none
};

// Runs what the store lacks. When the watcher asks to stop, no further run starts and the
// finished ones are committed.
StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request, const PictureLoader& loader,
                                  Watcher& watcher);

// The sensitivity of a stored outcome to the factors of the store's design (AnalyseStore).
StoreAnalysis AnalyseStoredRuns(const std::string& storePath, const std::string& outcome);

} // namespace morvale::drive
