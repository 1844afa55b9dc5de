#include "drive/StoredPlan.hpp"

#include "drive/Checks.hpp"
#include "drive/Search.hpp"
#include "store/RecordCsv.hpp"
#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"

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

namespace {

std::optional<StoreShard> ShardOfStore(const StoredPlanRequest& request)
{
    if (!request.shard) {
        return std::nullopt;
    }
    return StoreShard{*request.shard,
                      request.planPath.empty() ? request.plan.source : request.planPath};
}

// The store the request names, the old one moved aside first when asked. The backend hears
// whether it opened, so that the other processes of an MPI job stop with a bad store.
void OpenStore(const StoredPlanRequest& request, const PreparedExperiment& experiment, int workers,
               const PlanBackend& backend, std::optional<RunStore>& store, StoredPlanReport& report)
{
    try {
        if (request.fresh) {
            report.movedAside = MoveStoreAside(request.storePath);
            if (!report.movedAside.empty() && request.onMovedAside) {
                request.onMovedAside(report.movedAside);
            }
        }
        store.emplace(request.storePath, experiment.GetPlan(), request.plan.text, workers,
                      ShardOfStore(request));
    } catch (const MorvaleError&) {
        if (backend.storeOpened) {
            backend.storeOpened(false);
        }
        throw;
    }
    if (backend.storeOpened) {
        backend.storeOpened(true);
    }
}

} // namespace

StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request,
                                  const PreparedExperiment& experiment, const PlanBackend& backend)
{
    // A search's points come from the search; run as a plain plan it would run nothing and
    // say it was done.
    if (IsSearchPlan(experiment) && !experiment.GetPlan().listedPoints) {
        throw PlanError(request.plan.source + ": a search plan runs as a search "
                                              "(RunSearchIntoStore)");
    }
    StoredPlanReport report;
    report.storePath = request.storePath;
    report.shard = request.shard;
    ExperimentOptions options;
    options.jobs = Workers(request.jobs);
    options.onProgress = request.onProgress;
    options.cancel = request.cancel;
    options.shard = request.shard;
    std::optional<RunStore> store;
    OpenStore(request, experiment, options.jobs, backend, store, report);
    std::vector<bool> done = store->DoneRuns();
    for (std::size_t run = 0; run < request.wanted.size() && run < done.size(); ++run) {
        done[run] = done[run] || !request.wanted[run];
    }
    const ExperimentResult result = backend.run ? backend.run(experiment, done, *store, options)
                                                : RunExperiment(experiment, done, *store, options);
    // Closed before it is returned: it lets go of its lock and folds its log into the file, so
    // that what reads the store next sees every run.
    store->Finish(!result.cancelled);
    store.reset();
    report.progress = result.progress;
    report.cancelled = result.cancelled;
    return report;
}

StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request, const PictureLoader& loader,
                                  Watcher& watcher)
{
    const PreparedExperiment experiment = PreparePlan(request.plan, loader);
    std::atomic<bool> cancel{false};
    StoredPlanRequest followed = request;
    followed.cancel = &cancel;
    followed.onProgress = [&cancel, &watcher, &request](const ExperimentProgress& progress) {
        watcher.Progress(0, progress.reused + progress.computed);
        if (watcher.StopAsked() || (request.cancel != nullptr && *request.cancel)) {
            cancel = true;
        }
        if (request.onProgress) {
            request.onProgress(progress);
        }
    };
    if (!IsSearchPlan(experiment)) {
        return RunPlanIntoStore(followed, experiment);
    }
    // A search plan runs as a search wherever it is started from (the lab, Python).
    const SearchReport search = RunSearchIntoStore(followed, experiment, {}, {});
    StoredPlanReport report;
    report.progress.total = search.computed + search.reused;
    report.progress.reused = search.reused;
    report.progress.computed = search.computed;
    report.progress.failed = search.failed;
    report.cancelled = search.cancelled;
    report.movedAside = search.movedAside;
    report.storePath = search.storePath;
    return report;
}

std::string PlanPointsCsv(const PlanText& planText)
{
    const Plan plan = ParsePlan(planText.text, planText.source);
    std::string text = "point," + CsvHeader(FactorColumns()) + '\n';
    RunRecord record;
    for (std::int64_t point = 0; point < PointCount(plan); ++point) {
        record.values = PointAt(plan, point);
        text += std::to_string(point) + ',' + CsvFields(FactorColumns(), record) + '\n';
    }
    return text;
}

StoreAnalysis AnalyseStoredRuns(const std::string& storePath, const std::string& outcome)
{
    const StoreReader reader(storePath);
    return AnalyseStore(reader, outcome);
}

} // namespace morvale::drive
