// Job arrays on a cluster: a plan's runs cut into N deterministic slices ("shards") of about
// equal expected work, so that each task of an array runs one slice into a store of its own and
// `morvale-cli merge` joins the stores afterwards. Which slice a run falls in depends on the plan
// alone (never on the machine, the workers or a resumption). Plain functions; any thread.
#pragma once

#include "plans/Plan.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// The `index`-th of `count` slices, counted from 1, as `--shard index/count` names it.
struct Shard {
    std::int32_t index = 1;
    std::int32_t count = 1;
    bool operator==(const Shard&) const = default;
};

// More slices than a plan can have runs would only make empty ones.
inline constexpr std::int32_t MostShards = static_cast<std::int32_t>(MostRunsInAPlan);

// "2/8" into a shard. Throws InputError saying what is wrong (not I/N, I outside 1 to N, N
// outside 1 to MostShards).
Shard ParseShard(const std::string& text);

// "2/8".
std::string ShardName(const Shard& shard);

// What a run of `point` is expected to cost, in agent steps: the agents (plus a fixed share per
// iteration) times the iterations a run lasts, which the iteration limit bounds and a higher
// ration shortens (agents starve sooner), plus the run's set-up. A rough model of run length,
// not a prediction: the slicing needs only an order and rough weights.
double ExpectedRunCost(const Plan& plan, const PlanPoint& point);

// The slice (0 to count - 1) of every run of the plan, indexed by run number. Runs are sorted by
// expected cost, longest first (ties by run number), and dealt to the slices in a serpentine
// order (1, 2, ..., N, N, ..., 2, 1, 1, 2, ...). So every slice holds the same number of runs to
// within one, and the expected costs of any two slices differ by at most one run's cost.
std::vector<std::int32_t> SliceOfEveryRun(const Plan& plan, std::int32_t count);

// The runs of one shard, in ascending run number.
std::vector<std::int64_t> RunsOfShard(const Plan& plan, const Shard& shard);

} // namespace morvale
