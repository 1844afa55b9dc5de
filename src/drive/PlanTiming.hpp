// How long a plan will take on this machine, from a short calibration: a few of its runs, spread
// over the plan, timed here with a time limit each, so that a run of millions of iterations
// is measured by its start and scaled. Called on a worker thread by the lab (it takes up to
// about two seconds); no shared state.
#pragma once

#include "runs/Experiment.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace morvale::drive {

struct PlanTiming {
    double secondsPerRun = 0; // mean over the runs timed, runs cut short scaled to their bound
    int runsTimed = 0;
};

// Times up to `samples` runs of the plan, each for at most `limit`. Throws what a fresh run of
// the plan throws (its pictures).
PlanTiming CalibratePlan(const PreparedExperiment& experiment, int samples,
                         std::chrono::duration<double> limit);

// The plan's time on `workers` threads for `runs` runs.
double EstimatedSeconds(const PlanTiming& timing, std::int64_t runs, int workers);

// How fast an experiment goes and how long it has left: `runs` finished in `elapsedSeconds`,
// `runsLeft` to go. No rate without time or runs; no time left without a rate.
struct RunRate {
    double perSecond = 0;
    std::optional<double> secondsLeft;
};
RunRate RateAndTimeLeft(std::int64_t runs, double elapsedSeconds, std::int64_t runsLeft);

// "about 3 min 20 s", "about 2 h 05 min", "under a second".
std::string DurationText(double seconds);

} // namespace morvale::drive
