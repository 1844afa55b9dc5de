// A search plan run into its store: the method (SearchMethods) proposes a generation of
// candidates at a time; each new candidate becomes a point of the plan, its replicates run
// through the one plan driver (a StoredPlanSession, with the caller's backend, holding the store
// open from the first generation to the end), their outcomes taken as they are stored (read back
// only for the runs a resumed search finds stored); the best candidates (or the front) are
// re-run at the end with fresh replicates. The store's end time is recorded once the whole
// search is done. A candidate's runs are known by its factor values and replicate, their seeds
// follow the one seed rule, and the method is deterministic from its seed, so a search gives the
// same evaluations with any number of workers and, killed, resumes by computing only the runs
// the store lacks. Called from one thread, which drives the store.
#pragma once

#include "drive/StoredPlan.hpp"
#include "store/SearchTables.hpp"

#include <functional>
#include <string>
#include <vector>

namespace morvale::drive {

struct SearchProgress {
    std::int64_t generation = 0;  // the one just evaluated, from 0
    std::int64_t generations = 0; // in the budget, the first included
    std::int64_t evaluations = 0; // so far
    std::int64_t budget = 0;
    // The best candidate so far (for a front: the best at the first objective), its figures
    // named as its evaluation's.
    std::vector<std::string> figureNames;
    std::vector<double> best;
};

struct SearchReport {
    std::int64_t evaluations = 0;
    std::int64_t computed = 0; // runs computed in this session, the re-check's included
    std::int64_t reused = 0;   // runs the store held already
    std::int64_t failed = 0;
    bool cancelled = false;
    std::string storePath;
    std::string movedAside;
    SearchTables tables;
};

// How the processes of an MPI job run one search: each runs the same method, so each knows
// the candidates; rank 0, which owns the store, hands every generation's runs out through the
// plan driver (`plan`) and shares the scores (`share`); the others compute what it hands out
// (`serve`) and take the scores. Left empty: one process, its threads.
struct SearchRanks {
    PlanBackend plan;
    bool worker = false;
    // A worker: computes the runs of this generation that rank 0 hands out.
    std::function<void(const PreparedExperiment& generation)> serve;
    // Rank 0's values on every process.
    std::function<void(std::vector<double>& values)> share;
};

// Whether the plan is a search (it has a [search] table).
bool IsSearchPlan(const PreparedExperiment& experiment);

// Runs the search of `experiment`'s plan. Progress is heard after each generation; a cancel
// (request.cancel) stops it after the runs in flight, which are stored. Throws PlanError for a
// shard (a search runs whole), and what RunPlanIntoStore throws. A worker of `ranks` touches no
// store and reports nothing.
SearchReport RunSearchIntoStore(const StoredPlanRequest& request,
                                const PreparedExperiment& experiment, const SearchRanks& ranks,
                                const std::function<void(const SearchProgress&)>& onGeneration);

} // namespace morvale::drive
