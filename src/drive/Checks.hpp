// The checks of a driver's settings that do not depend on a world: the one place their limits
// and messages live, for the command line and the Python module alike. Free functions; they
// throw InputError naming the setting, its limits and the value refused. Any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace morvale::drive {

inline constexpr std::int32_t FewestAgents = 0;
inline constexpr std::int32_t MostAgents = 50;
inline constexpr int FewestJobs = 1;
inline constexpr int MostJobs = 1024;

void CheckPopulation(std::int64_t population);
void CheckJobs(std::int64_t jobs);
void CheckMaxIterations(std::int64_t maxIterations);
// A series' row interval, in iterations, when a series is asked for: 1 or more.
void CheckEvery(std::int64_t every);

// The worker threads for `jobs` (checked), or one per core when it is not given.
int Workers(std::optional<int> jobs);

} // namespace morvale::drive
