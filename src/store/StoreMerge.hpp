// Joins the stores of one plan's shards (the tasks of a job array, or any stores of one plan)
// into one store of the whole plan, as `morvale-cli merge` does: every store is checked to come
// from the same plan and program version, a run held twice must agree in every figure but its
// wall time, and the merged store is built in memory and written whole (AtomicFile) or not at
// all. Besides `runs`, every table keyed by (point, replicate) is carried along run by run. The
// merged store is an ordinary store: export reads it and experiment resumes it. One thread.
#pragma once

#include "plans/Shards.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// The runs no store held, by the slice of `shardCount` they fall in; `store` is the input that
// holds that slice ("" when none did), so that running the slice again resumes it.
struct MissingShard {
    Shard shard;
    std::int64_t runs = 0;
    std::string store;
};

struct MergeReport {
    std::int64_t total = 0;      // runs in the plan
    std::int64_t merged = 0;     // runs in the merged store
    std::int64_t duplicates = 0; // rows found again in a later store (identical ones)
    std::int64_t missing = 0;    // runs that no store holds
    // The plan file as a shard's store recorded it ("" when no input was a shard), and the
    // slices, of the first shard's count (1 when none), that hold the missing runs.
    std::string planPath;
    std::vector<MissingShard> missingShards;
};

// Writes the merge of `stores` (at least one) to `outPath`. An existing file there is replaced
// only when it is a store of the same plan whose every run the merge holds, so that a merge
// never loses a run (re-merging after more shards ran). Throws StoreError naming the store and,
// for a differing overlap, the run and the column; FileWriteError when the file cannot be written.
MergeReport MergeStores(const std::string& outPath, const std::vector<std::string>& stores);

} // namespace morvale
