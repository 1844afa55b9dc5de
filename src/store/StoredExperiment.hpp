// An experiment run straight into its store, for front ends that need nothing more (the Python
// module): prepares the plan, opens (or resumes) the store, runs the missing runs on threads and
// closes the store. Called from one thread; the progress callback and cancel flag are as in
// RunExperiment.
#pragma once

#include "runs/Experiment.hpp"

#include <string>

namespace morvale {

struct StoredExperimentOptions {
    std::string storePath;
    // Move an existing store aside first (its new name is returned in movedStore).
    bool fresh = false;
    ExperimentOptions run;
    // Needed only when the plan names pictures.
    PictureLoader loadPicture;
};

struct StoredExperimentResult {
    ExperimentResult result;
    std::string movedStore; // "" unless `fresh` moved an old store
};

// `planText` is parsed as `planName` says (".json": JSON, otherwise TOML). Throws PlanError
// or StoreError before any run; StoreWriteError if a later commit fails (committed runs stay).
StoredExperimentResult RunStoredExperiment(const std::string& planText, const std::string& planName,
                                           const StoredExperimentOptions& options);

} // namespace morvale
