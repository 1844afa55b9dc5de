/*
 * Drives a plan's runs into a store through a session that opens the store once, computes one or
 * more batches and closes it. Each batch asks the store which runs it has, masks out the unwanted
 * ones, sends the rest through the backend and commits. The one-shot function is a session with a
 * single batch, and the watcher version wraps it with progress and cancelling, or hands a search
 * plan to the search driver. The order is fixed: construct, Run as often as needed, then Finish,
 * after which the session has no store.
 */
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
    // The name is built whole instead of replacing an extension afterwards, so a dotted plan name
    // survives: "plans/a.b.toml" for shard 2 of 8 gives "plans/a.b-shard-2-of-8.sqlite".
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

// Each finished run into the store, then to whoever listens for it.
class StoreAndTell final : public ExperimentSink {
public:
    StoreAndTell(RunStore& store, const std::function<void(const RunRecord&)>& tell)
        : store_(store), tell_(tell)
    {
    }
    void Record(const RunRecord& row) override
    {
        // The store comes first: if it throws, the listener never hears of a run that was not
        // recorded.
        store_.Record(row);
        if (tell_) {
            tell_(row);
        }
    }

private:
    RunStore& store_;
    // A reference to the caller's function, which may be empty, so the sink must not outlive the
    // call that made it.
    const std::function<void(const RunRecord&)>& tell_;
};

} // namespace

StoredPlanSession::StoredPlanSession(const StoredPlanRequest& request,
                                     const PreparedExperiment& experiment,
                                     const PlanBackend& backend)
    : request_(request), backend_(backend)
{
    // A search's points come from the search; run as a plain plan it would run nothing and
    // say it was done.
    if (IsSearchPlan(experiment) && !experiment.GetPlan().listedPoints) {
        throw PlanError(request.plan.source + ": a search plan runs as a search "
                                              "(RunSearchIntoStore)");
    }
    // The other processes of an MPI job stop with a store that cannot be used.
    try {
        // The old file has to be out of the way before the store is opened at the same path. The
        // listener is told in between, so it knows where the old store went even if the opening
        // then fails.
        if (request.fresh) {
            movedAside_ = MoveStoreAside(request.storePath);
            if (!movedAside_.empty() && request.onMovedAside) {
                request.onMovedAside(movedAside_);
            }
        }
        store_ =
            std::make_unique<RunStore>(request.storePath, experiment.GetPlan(), request.plan.text,
                                       Workers(request.jobs), ShardOfStore(request));
    } catch (const MorvaleError&) {
        if (backend.storeOpened) {
            backend.storeOpened(false);
        }
        throw;
    }
}

// Defined here because the header only forward declares RunStore, and destroying the unique_ptr
// needs the complete type.
StoredPlanSession::~StoredPlanSession() = default;

StoredPlanReport StoredPlanSession::Run(const PreparedExperiment& experiment,
                                        const std::vector<bool>& wanted,
                                        const std::function<void(const RunRecord&)>& onComputed)
{
    if (backend_.storeOpened) {
        backend_.storeOpened(true);
    }
    ExperimentOptions options;
    options.jobs = Workers(request_.jobs);
    options.runners = &runners_;
    options.onProgress = request_.onProgress;
    options.cancel = request_.cancel;
    options.shard = request_.shard;
    // Asked anew for each batch and sized by the experiment passed in, because the plan may have
    // more listed points than when the session opened.
    std::vector<bool> done = store_->DoneRuns(experiment.RunCount());
    for (std::size_t run = 0; run < wanted.size() && run < done.size(); ++run) {
        // An unwanted run is passed off as done, so the backend skips it. With done {1,0,0} and
        // wanted {0,0,1} the result is {1,1,0}, and only run 2 is computed. An empty `wanted`
        // leaves the store's own answer as it is.
        done[run] = done[run] || !wanted[run];
    }
    StoreAndTell sink(*store_, onComputed);
    const ExperimentResult result = backend_.run ? backend_.run(experiment, done, sink, options)
                                                 : RunExperiment(experiment, done, sink, options);
    // Committed before the report is built, for a cancelled batch too; if the commit throws, the
    // caller gets no report.
    store_->Commit();
    StoredPlanReport report;
    report.storePath = request_.storePath;
    report.shard = request_.shard;
    report.movedAside = movedAside_;
    report.progress = result.progress;
    report.cancelled = result.cancelled;
    return report;
}

void StoredPlanSession::Finish(bool complete)
{
    store_->Finish(complete);
    // Closed here: it lets go of its lock and folds its log into the file.
    store_.reset();
}

StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request,
                                  const PreparedExperiment& experiment, const PlanBackend& backend)
{
    StoredPlanSession session(request, experiment, backend);
    StoredPlanReport report = session.Run(experiment, request.wanted);
    // A cancelled run closes the store without an end time. If Run throws, this line is not
    // reached and the session's destructor closes the store instead.
    session.Finish(!report.cancelled);
    return report;
}

StoredPlanReport RunPlanIntoStore(const StoredPlanRequest& request, const PictureLoader& loader,
                                  Watcher& watcher)
{
    const PreparedExperiment experiment = PreparePlan(request.plan, loader);
    // The run watches this local flag in place of the caller's. The progress callback sets it when
    // either the watcher or the caller's own flag asks to stop, so both are noticed only when
    // progress is reported. The callback holds references to locals and to the request, which
    // outlive the run because it finishes within this function.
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
    // The search's totals are recast as a plan's report. The total is what was computed plus what
    // was reused, so 120 and 30 give 150, even for a search that was cancelled.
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
        // One record serves every row: only its values are replaced, and the point number is
        // written separately because it is not among the factor columns.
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
