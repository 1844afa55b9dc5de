#include "ExperimentDriver.hpp"

#include "picture/PictureFile.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoredExperiment.hpp"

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
    std::atomic<bool> cancel{false};
    StoredExperimentOptions options;
    options.storePath = arguments.storePath;
    options.fresh = arguments.fresh;
    options.loadPicture = &LoadPictureFile;
    options.run.jobs = arguments.jobs;
    options.run.cancel = &cancel;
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
