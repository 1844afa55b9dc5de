/*
 * Refuses settings outside their limits by throwing InputError with the limit row's own message,
 * and settles the number of worker threads.
 */
#include "drive/Checks.hpp"

#include "plans/Limits.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <thread>

namespace morvale::drive {

namespace {

// Takes 64 bits, so a value too large for a narrower option can be refused before it is converted.
void CheckRange(const SettingLimits& range, std::int64_t value)
{
    if (!range.Holds(value)) {
        throw InputError(range.Refusal(value));
    }
}

} // namespace

void CheckPopulation(std::int64_t population)
{
    CheckRange(limits::Population, population);
}

void CheckJobs(std::int64_t jobs)
{
    CheckRange(limits::Jobs, jobs);
}

void CheckMaxIterations(std::int64_t maxIterations)
{
    CheckRange(limits::MaxIterations, maxIterations);
}

void CheckEvery(std::int64_t every)
{
    CheckRange(limits::Every, every);
}

int Workers(std::optional<int> jobs)
{
    if (jobs) {
        CheckJobs(*jobs);
        return *jobs;
    }
    // hardware_concurrency may return 0 when the count is unknown; that becomes one worker.
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace morvale::drive
