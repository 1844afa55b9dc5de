#include "drive/PlanTiming.hpp"

#include "runs/FreshRun.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morvale::drive {

PlanTiming CalibratePlan(const PreparedExperiment& experiment, int samples,
                         std::chrono::duration<double> limit)
{
    using Clock = std::chrono::steady_clock;
    PlanTiming timing;
    const std::int64_t runs = experiment.RunCount();
    if (runs == 0 || samples < 1) {
        return timing;
    }
    FreshRunner runner;
    double total = 0;
    const std::int64_t taken = std::min<std::int64_t>(samples, runs);
    for (std::int64_t i = 0; i < taken; ++i) {
        // Spread over the plan by the golden ratio's multiples: evenly spaced runs would fall on
        // the same value of a factor that varies with a period dividing the spacing.
        const double share = std::fmod(0.5 + static_cast<double>(i) * 0.6180339887498949, 1.0);
        const auto run =
            std::min(runs - 1, static_cast<std::int64_t>(share * static_cast<double>(runs)));
        FreshRunSettings settings = experiment.SettingsOf(run);
        // The series are not what is timed here, and keeping them costs memory.
        settings.record.reset();
        // A landscape's first world in a process builds its cached tables, which an experiment
        // pays once and not per run: a run of one iteration pays it before the clock starts.
        FreshRunSettings warmUp = settings;
        warmUp.maxIterations = 1;
        runner.Run(warmUp);
        const Clock::time_point start = Clock::now();
        bool cut = false;
        settings.stopAsked = [&cut, start, limit] {
            cut = Clock::now() - start > limit;
            return cut;
        };
        const RunFigures figures = runner.Run(settings);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (cut && figures.iterations > 0) {
            // A run stopped early would go on to its bound at the rate it ran.
            const double bound = settings.maxIterations.value_or(DefaultMaxIterations);
            seconds *= std::max(1.0, bound / figures.iterations);
        }
        total += seconds;
        ++timing.runsTimed;
    }
    timing.secondsPerRun = total / static_cast<double>(timing.runsTimed);
    return timing;
}

double EstimatedSeconds(const PlanTiming& timing, std::int64_t runs, int workers)
{
    return timing.secondsPerRun * static_cast<double>(runs) / std::max(1, workers);
}

RunRate RateAndTimeLeft(std::int64_t runs, double elapsedSeconds, std::int64_t runsLeft)
{
    RunRate rate;
    if (elapsedSeconds > 0) {
        rate.perSecond = static_cast<double>(runs) / elapsedSeconds;
    }
    if (rate.perSecond > 0) {
        rate.secondsLeft = static_cast<double>(runsLeft) / rate.perSecond;
    }
    return rate;
}

std::string DurationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) {
        return "unknown";
    }
    if (seconds < 1) {
        return "under a second";
    }
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[64];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "about %lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "about %lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "about %lld h %02lld min", whole / 3600,
                      (whole % 3600) / 60);
    }
    return text;
}

} // namespace morvale::drive
