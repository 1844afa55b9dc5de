// The one seed rule: every run's seed derives from a base seed, its settings and its number only,
// so results never depend on the order of runs, the workers or a resumption. Both the
// independent sweep and an experiment's runs take their seeds here. Pure functions; any thread.
#pragma once

#include "records/PlanPoint.hpp"

#include <cstdint>
#include <string>

namespace morvale {

// 64-bit FNV-1a of `text`: the point's settings mixed into a seed, and a plan's hash.
std::uint64_t Fnv1a(const std::string& text);

// The seed (as clock seconds) of run `run` of ration `ration`.
std::int64_t DeriveRunSeed(std::int64_t sweepSeed, std::int32_t ration, std::int32_t run);

// The seed of one run: from the base seed, the point's factor values and the replicate only,
// so it never depends on the order of the plan's lists, the workers or a resumption. It is the
// second that `morvale-cli run --seed` takes (0 to 2^32 - 1).
std::int64_t ExperimentRunSeed(std::int64_t baseSeed, const PlanPoint& point,
                               std::int32_t replicate);

} // namespace morvale
