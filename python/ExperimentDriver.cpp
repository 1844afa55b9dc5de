/*
 * Passes a plan and its store path to RunStoredExperiment and links the caller's poll to the
 * experiment's cancel flag; stored runs can then be written out from the store alone, through a
 * reader of their own.
 */
#include "ExperimentDriver.hpp"

#include "picture/PictureFile.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoredExperiment.hpp"

#include <atomic>

namespace morvale::python {

std::string ReadPlanText(const std::string& path)
{
    return ReadPlanFile(path);
}

ExperimentReport RunPlan(const ExperimentArguments& arguments, StopPoll& poll)
{
    std::atomic<bool> cancel{false};
    StoredExperimentOptions options;
    options.storePath = arguments.storePath;
    options.fresh = arguments.fresh;
    options.loadPicture = &LoadPictureFile;
    options.run.jobs = arguments.jobs;
    options.run.cancel = &cancel;
    // The poll is asked only here, so a stop takes effect at the next progress report. cancel is
    // declared before options, which keeps a pointer to it.
    options.run.onProgress = [&cancel, &poll](const ExperimentProgress&) {
        if (poll.Check()) {
            cancel = true;
        }
    };
    const StoredExperimentResult stored =
        RunStoredExperiment(arguments.planText, arguments.planSource, options);
    if (poll.Stopped()) {
        throw StoppedByPoll{};
    }
    return {stored.result.progress, stored.movedStore};
}

void WriteStoredRuns(const std::string& storePath, const std::string& csvPath)
{
    const StoreReader reader(storePath);
    WriteRunsCsv(reader, csvPath);
}

} // namespace morvale::python
