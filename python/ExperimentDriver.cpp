#include "ExperimentDriver.hpp"

#include "picture/PictureFile.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"

#include <atomic>
#include <fstream>
#include <sstream>

namespace morvale::python {

std::string ReadPlanText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw PlanFileError("cannot read the plan " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ExperimentReport RunPlan(const ExperimentArguments& arguments, StopPoll& poll)
{
    const PreparedExperiment experiment(ParsePlan(arguments.planText, arguments.planSource),
                                        &LoadPictureFile);
    ExperimentReport report;
    if (arguments.fresh) {
        report.movedAside = MoveStoreAside(arguments.storePath);
    }
    std::atomic<bool> cancel{false};
    ExperimentResult result;
    {
        // Closed before anyone reads it: the store admits one connection at a time.
        RunStore store(arguments.storePath, experiment.GetPlan(), arguments.planText,
                       arguments.jobs);
        ExperimentOptions options;
        options.jobs = arguments.jobs;
        options.cancel = &cancel;
        options.onProgress = [&cancel, &poll](const ExperimentProgress&) {
            if (poll.Check()) {
                cancel = true;
            }
        };
        result = RunExperiment(experiment, store.DoneRuns(), store, options);
        store.Finish(!result.cancelled);
    }
    if (poll.Stopped()) {
        throw StoppedByPoll{};
    }
    report.progress = result.progress;
    return report;
}

void WriteStoredRuns(const std::string& storePath, const std::string& csvPath)
{
    const StoreReader reader(storePath);
    WriteRunsCsv(reader, csvPath);
}

} // namespace morvale::python
