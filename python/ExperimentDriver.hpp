// An experiment's plan run into its run store for the Python module (RunStoredExperiment), as
// `morvale-cli experiment` wires it: the plan parsed and its pictures loaded before any run, the
// store opened (or moved aside first with `fresh`), the runs not yet stored computed on worker
// threads, the finished ones committed. Without Python; the calling thread drives the store.
#pragma once

#include "StopPoll.hpp"
#include "experiments/Experiment.hpp"
#include "experiments/InputFiles.hpp"

#include <string>

namespace morvale::python {

// The text of a plan file (ReadPlanFile); throws PlanFileError with the command line's message.
std::string ReadPlanText(const std::string& path);

struct ExperimentArguments {
    std::string planText;
    std::string planSource; // the file's name, which also tells TOML from JSON (".json")
    std::string storePath;
    int jobs = 1;
    bool fresh = false;
};

struct ExperimentReport {
    ExperimentProgress progress;
    std::string movedAside; // where `fresh` put the old store; "" when there was none
};

// Runs what the store lacks. When the poll says stop, no further run starts, the finished ones
// are committed, and StoppedByPoll is thrown.
ExperimentReport RunPlan(const ExperimentArguments& arguments, StopPoll& poll);

// Every stored run as the command line's `--csv` writes it.
void WriteStoredRuns(const std::string& storePath, const std::string& csvPath);

} // namespace morvale::python
