// The checks of a driver's settings that do not depend on a world, for the command line and the
// Python module alike; their limits and messages are the rows of plans/Limits.hpp. Free
// functions; they throw InputError naming the setting, its limits and the value refused. Any
// thread.
#pragma once

#include "plans/Limits.hpp"

#include <cstdint>
#include <optional>

namespace morvale::drive {

// The rows' ends in the types the options hold.
inline constexpr auto FewestAgents = static_cast<std::int32_t>(limits::Population.lowest);
inline constexpr auto MostAgents = static_cast<std::int32_t>(limits::Population.highest);
inline constexpr auto FewestJobs = static_cast<int>(limits::Jobs.lowest);
inline constexpr auto MostJobs = static_cast<int>(limits::Jobs.highest);

void CheckPopulation(std::int64_t population);
void CheckJobs(std::int64_t jobs);
void CheckMaxIterations(std::int64_t maxIterations);
// A series' row interval, in iterations, when a series is asked for: 1 or more.
void CheckEvery(std::int64_t every);

// The worker threads for `jobs` (checked), or one per core when it is not given.
int Workers(std::optional<int> jobs);

} // namespace morvale::drive
