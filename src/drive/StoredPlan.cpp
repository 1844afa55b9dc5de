#include "drive/StoredPlan.hpp"

#include "drive/Checks.hpp"
#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"
#include "store/StoredExperiment.hpp"

#include <atomic>
#include <filesystem>

namespace morvale::drive {

PlanText ReadPlan(const std::string& path)
{
    return {ReadPlanFile(path), path};
}

PreparedExperiment PreparePlan(const PlanText& plan, const PictureLoader& loader)
{
    return PreparedExperiment(ParsePlan(plan.text, plan.source), loader);
}

std::string DefaultStorePath(const std::string& planPath, const std::optional<Shard>& shard)
{
    std::filesystem::path path(planPath);
    if (!shard) {
        return path.replace_extension(".sqlite").string();
    }
    return path
        .replace_filename(path.stem().string() + "-shard-" + std::to_string(shard->index) + "-of-" +
                          std::to_string(shard->count) + ".sqlite")
        .string();
}

StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request, const PictureLoader& loader,
                                  Watcher& watcher)
{
    std::atomic<bool> cancel{false};
    StoredExperimentOptions options;
    options.storePath = request.storePath;
    options.fresh = request.fresh;
    options.loadPicture = loader;
    options.run.jobs = Workers(request.jobs);
    options.run.cancel = &cancel;
    options.run.onProgress = [&cancel, &watcher](const ExperimentProgress& progress) {
        watcher.Progress(0, progress.reused + progress.computed);
        if (watcher.StopAsked()) {
            cancel = true;
        }
    };
    const StoredExperimentResult stored =
        RunStoredExperiment(request.plan.text, request.plan.source, options);
    return {stored.result.progress, stored.result.cancelled, stored.movedStore};
}

StoreAnalysis AnalyseStoredRuns(const std::string& storePath, const std::string& outcome)
{
    const StoreReader reader(storePath);
    return AnalyseStore(reader, outcome);
}

} // namespace morvale::drive
