// A stored run made again: the run of an experiment's store at (point, replicate), recomputed
// from the store's own plan through the one fresh run with the seed the seed rule gives it, so
// that its every state can be watched (filmed) after the fact. The replay is checked against
// the stored row; a plan whose pictures changed since cannot pass for the stored run. Built
// and used on one thread.
#pragma once

#include "drive/StateFollower.hpp"
#include "drive/Watcher.hpp"
#include "records/RunRecord.hpp"
#include "runs/Experiment.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace morvale::drive {

class StoredRunReplay {
public:
    // Reads the store's plan and the run's row; loads the plan's pictures. Throws InputError for
    // a run the store does not hold, StoreError and PlanError as the reader gives them.
    StoredRunReplay(const std::string& storePath, std::int64_t point, std::int32_t replicate,
                    const PictureLoader& loader);
    ~StoredRunReplay();
    StoredRunReplay(const StoredRunReplay&) = delete;
    StoredRunReplay& operator=(const StoredRunReplay&) = delete;

    const RunRecord& Stored() const { return stored_; }
    // The iterations the stored run did (its bound's extra begun iteration not counted).
    std::int32_t Length() const;

    // The run again, each state shown to `view`; `watcher` (may be null) can stop it. Throws
    // MorvaleError when the replay's figures are not the stored ones.
    RunRecord Replay(const StateViewer& view, Watcher* watcher) const;

private:
    std::unique_ptr<PreparedExperiment> experiment_;
    RunRecord stored_;
    std::int64_t run_ = 0;
};

} // namespace morvale::drive
