/*
 * Looks up one run's row in a store, prepares the store's plan, and on request computes that run
 * again. The constructor does all the reading and rejects a run that is absent or failed, so the
 * methods can rely on a stored outcome without an error. Replay steers the runner through its stop
 * callback, which also feeds the follower, then compares the new figures with the stored ones.
 */
#include "drive/StoredRunReplay.hpp"

#include "runs/FreshRun.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"

#include <optional>

namespace morvale::drive {

namespace {

bool SameFigures(const RunFigures& a, const RunFigures& b)
{
    // Exact equality with no tolerance: a mean that differs in its last digit already fails the
    // replay.
    return a.seed == b.seed && a.beginFood == b.beginFood && a.presentFood == b.presentFood &&
           a.efficiency == b.efficiency && a.iterations == b.iterations &&
           a.meanSurvival == b.meanSurvival && a.stddevSurvival == b.stddevSurvival &&
           a.hitMaxIterations == b.hitMaxIterations && a.error == b.error;
}

} // namespace

StoredRunReplay::StoredRunReplay(const std::string& storePath, std::int64_t point,
                                 std::int32_t replicate, const PictureLoader& loader)
{
    const StoreReader reader(storePath);
    std::optional<RunRecord> found;
    reader.ForEachRunOf({RunKey{point, replicate, false}},
                        [&found](const StoredRun& run) { found = run.row; });
    if (!found) {
        throw InputError("the run store '" + storePath + "' holds no run at point " +
                         std::to_string(point) + ", replicate " + std::to_string(replicate));
    }
    if (!found->outcome.error.empty()) {
        throw InputError("run " + std::to_string(point) + "/" + std::to_string(replicate) +
                         " of '" + storePath + "' failed (" + found->outcome.error +
                         "): there is nothing to replay");
    }
    stored_ = *found;
    experiment_ = std::make_unique<PreparedExperiment>(reader.ParsedPlan(), loader);
    // Runs are numbered point by point, with replicates counted from 1: with 5 replicates, point
    // 2, replicate 3 is run 2 * 5 + 2 = 12.
    run_ = point * experiment_->GetPlan().replicates + (replicate - 1);
}

StoredRunReplay::~StoredRunReplay() = default;

std::int32_t StoredRunReplay::Length() const
{
    const RunFigures& figures = stored_.outcome;
    // With the bound hit, 501 counted iterations give a length of 500.
    return figures.hitMaxIterations ? figures.iterations - 1 : figures.iterations;
}

RunRecord StoredRunReplay::Replay(const StateViewer& view, Watcher* watcher) const
{
    FreshRunSettings settings = experiment_->SettingsOf(run_);
    FreshRunner runner;
    StateFollower follower(view);
    // The follower goes first, so the current state is handed over even when this check stops the
    // run. The captured locals must outlive the run.
    settings.stopAsked = [&follower, &runner, watcher] {
        follower.AtCheck(runner.LastWorld());
        return watcher != nullptr && watcher->StopAsked();
    };
    RunRecord row = stored_;
    row.outcome = runner.Run(settings, &row.observed);
    // Must precede the comparison: a run cut short would otherwise be reported as differing from
    // the stored one.
    if (watcher != nullptr && watcher->StopAsked()) {
        throw MorvaleError("the replay was stopped");
    }
    follower.AtEnd(runner.LastWorld());
    if (!SameFigures(row.outcome, stored_.outcome)) {
        throw MorvaleError("the replay of run " + std::to_string(stored_.point) + "/" +
                           std::to_string(stored_.replicate) +
                           " differs from the stored run: its plan's pictures may have changed");
    }
    return row;
}

} // namespace morvale::drive
