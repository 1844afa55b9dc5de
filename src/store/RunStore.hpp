// The run store: one SQLite file per experiment, holding the plan (its text and hash, the
// program's version, start and end times, host, workers) and one row per finished run, with its
// series rows and agent records when the plan records them (in the same transaction as the run's
// row, so a kill keeps both or neither). Rows are
// committed in small transactions (WAL), so a killed experiment loses about a second of work at
// most, and a resumed one reads which runs are done. One writer at a time (StoreLock), any
// number of readers meanwhile, who see the committed runs. An adapter outside the engine's
// folders; one RunStore per store, used from one thread (the experiment's calling thread).
#pragma once

#include "runs/Experiment.hpp"
#include "store/StoreErrors.hpp"
#include "store/StoreLock.hpp"
#include "store/StoreShard.hpp"
#include "world/Errors.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morvale {

class RunStore final : public ExperimentSink {
public:
    // Opens (or makes) the store for `plan` and holds its lock until destroyed. A store of
    // another plan is refused with both hashes; a store another RunStore is writing is refused
    // too, naming the process, and so is a file that does not hold the store's layout
    // (StoreSchema). `planText` is kept in the store. With `shard` the store holds that slice of
    // the plan (a new store records it); a store of another slice, or of the whole plan, is
    // refused, and so is a store of a slice when `shard` is none.
    RunStore(const std::string& path, const Plan& plan, const std::string& planText, int workers,
             const std::optional<StoreShard>& shard = std::nullopt);
    ~RunStore() override;
    RunStore(const RunStore&) = delete;
    RunStore& operator=(const RunStore&) = delete;

    // Which runs are stored without an error (one flag per run of the plan).
    std::vector<bool> DoneRuns() const;
    // The same for the first `runCount` runs of a plan with the store's replicates, for a plan
    // that grows while its store is open (a search's listed points).
    std::vector<bool> DoneRuns(std::int64_t runCount) const;

    // Adds or replaces the run's row; commits when the last commit is a second old or 200 rows
    // are waiting. Throws StoreWriteError (the rows committed before stay).
    void Record(const RunRecord& row) override;
    // Commits what is waiting. Throws StoreWriteError.
    void Commit();
    // Commits and records the end time (when every run is stored). Throws StoreWriteError.
    void Finish(bool complete);

    const std::string& Path() const { return path_; }

private:
    void Write(const RunRecord& row);
    void WriteObservations(const RunRecord& row);
    sqlite3_stmt* Prepare(const std::string& sql);
    void Execute(const std::string& sql);
    void Begin();

    std::string path_;
    std::optional<StoreLock> lock_; // let go after the database is closed
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    // Set when the plan records: the series and agents tables' statements.
    sqlite3_stmt* insertSeries_ = nullptr;
    sqlite3_stmt* insertAgent_ = nullptr;
    sqlite3_stmt* deleteSeries_ = nullptr;
    sqlite3_stmt* deleteAgents_ = nullptr;
    std::int64_t runCount_ = 0;
    std::int32_t replicates_ = 1;
    int waiting_ = 0;
    bool inTransaction_ = false;
    std::chrono::steady_clock::time_point lastCommit_;
};

// Moves an existing store (and its WAL files) aside to PATH.old-<time>; returns the new name,
// or "" when there was nothing to move. A store being written is refused, as RunStore does.
std::string MoveStoreAside(const std::string& path);

} // namespace morvale
