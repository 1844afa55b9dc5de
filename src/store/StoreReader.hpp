// Reading a run store, finished, partial or being written right now, without changing its rows
// and without the writer's lock: the plan it was made by and every committed run, streamed in
// (point, replicate) order, and the runs' series rows and agent records when its plan recorded
// them. Used by the exports; one reader per thread.
#pragma once

#include "world/Provenance.hpp"

#include "store/RunStore.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace morvale {

// A stored run as read back: the row plus the factor names the store keeps.
struct StoredRun {
    RunRecord row;
    std::string landscape;
    std::string move;
};

// Which run a row is, and whether it failed: what a reader that follows a growing store
// compares with what it has read already.
struct RunKey {
    std::int64_t point = 0;
    std::int32_t replicate = 1;
    bool failed = false;
};

// The name a plan's text read from a store parses under: `stem` + ".json" or ".toml". A store
// keeps the text alone, and a JSON plan opens with a brace, which no TOML plan can.
std::string StoredPlanName(const std::string& planText, const std::string& stem);

// A store opened for reading only (export): the plan's text and every row, streamed. Each
// statement sees the runs committed when it starts.
class StoreReader {
public:
    explicit StoreReader(const std::string& path);
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    const std::string& Path() const { return path_; }
    std::string PlanText() const;
    std::string PlanHash() const;
    // The plan parsed from its text, TOML or JSON. Throws PlanError.
    Plan ParsedPlan() const;
    // The version of the program that made the store.
    std::string ProgramVersion() const;
    // Where the latest session's runs were computed, as RunStore records it; empty for a store
    // made before stores recorded it.
    std::vector<ProvenanceField> Provenance() const;
    // The slice of the plan the store holds (`experiment --shard`); none for the whole plan.
    std::optional<StoreShard> HeldShard() const;
    // From now on ForEachRun, ForEachSeriesRow and ForEachAgent visit only these points' rows
    // (the runs a view shows, for its exports); none: every row, as a new reader does.
    void KeepOnlyPoints(std::optional<std::set<std::int64_t>> points);

    // Every row in (point, replicate) order, one at a time.
    void ForEachRun(const std::function<void(const StoredRun&)>& visit) const;

    // Every row's key, in no particular order: a pass over the key alone, much cheaper than
    // reading the rows.
    std::vector<RunKey> RunKeys() const;
    // The rows of these runs, in the order given; a run the store lacks is skipped.
    void ForEachRunOf(const std::vector<RunKey>& runs,
                      const std::function<void(const StoredRun&)>& visit) const;

    // Whether the store has series and agents tables (its plan records).
    bool HasObservations() const;
    // Every series row (agent record) in (point, replicate, iteration (agent)) order, with its
    // run's point and replicate; none in a store without the tables.
    void ForEachSeriesRow(const std::function<void(std::int64_t point, std::int32_t replicate,
                                                   const SeriesRow&)>& visit) const;
    void ForEachAgent(const std::function<void(std::int64_t point, std::int32_t replicate,
                                               const AgentRecord&)>& visit) const;

private:
    bool Kept(std::int64_t point) const { return !onlyPoints_ || onlyPoints_->count(point) > 0; }

    std::string path_;
    sqlite3* db_ = nullptr;
    std::optional<std::set<std::int64_t>> onlyPoints_;
};

} // namespace morvale
