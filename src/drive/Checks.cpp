/*
 * Refuses out-of-range settings by throwing InputError, and turns an optional job count into a
 * number of threads. The checks take 64-bit values, so an oversized number is refused before it
 * could be narrowed.
 */
#include "drive/Checks.hpp"

#include "world/Errors.hpp"
#include "world/World.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

namespace morvale::drive {

namespace {

void CheckRange(const char* name, std::int64_t value, std::int64_t low, std::int64_t high)
{
    // Both ends are allowed. A population of 51 gives "population must be from 0 to 50 (51 is
    // not)".
    if (value < low || value > high) {
        throw InputError(std::string(name) + " must be from " + std::to_string(low) + " to " +
                         std::to_string(high) + " (" + std::to_string(value) + " is not)");
    }
}

} // namespace

// The header repeats the limit without including the world; this keeps the two equal.
static_assert(MostAgents == MaxAgents);

void CheckPopulation(std::int64_t population)
{
    CheckRange("population", population, FewestAgents, MostAgents);
}

void CheckJobs(std::int64_t jobs)
{
    CheckRange("jobs", jobs, FewestJobs, MostJobs);
}

void CheckMaxIterations(std::int64_t maxIterations)
{
    if (maxIterations < 0) {
        throw InputError("max_iterations must not be negative");
    }
}

void CheckEvery(std::int64_t every)
{
    if (every < 1 || every > std::numeric_limits<std::int32_t>::max()) {
        throw InputError("every must be from 1 to " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()) +
                         " iterations, not " + std::to_string(every));
    }
}

int Workers(std::optional<int> jobs)
{
    if (jobs) {
        CheckJobs(*jobs);
        return *jobs;
    }
    // The library may report 0 when it cannot tell the number of cores, hence at least one.
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace morvale::drive
