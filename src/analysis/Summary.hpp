// Summaries of an experiment's runs per point: how many ended, how many were capped at
// max_iterations, how many failed, and for the runs that ended the mean, standard deviation and
// 95% confidence interval of the mean (Student's t) of each outcome. A capped run is censored:
// it stopped before its end, so its figures are not the run's, and it is counted, never averaged.
// A point whose runs were all capped has a count and no mean. Plain arithmetic; any thread.
#pragma once

#include "records/RunRecord.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

// Efficiency against ration for one combination of the other factors: mean efficiency (%) per
// ration with its 95% interval, over the runs of the point that ended. The store's export makes
// it, the efficiency plot draws it.
struct EfficiencySeries {
    std::string label;
    struct Point {
        double ration = 0;
        std::optional<double> mean; // none when every run of the point was capped
        double low = 0;
        double high = 0;
        std::int64_t capped = 0; // runs stopped at max_iterations
        std::int64_t runs = 0;   // runs that ended or were capped (failed runs are not counted)
    };
    std::vector<Point> points;
};

// Welford's running mean and variance, stable for any number of values.
class RunningStats {
public:
    void Add(double value);
    std::int64_t Count() const { return count_; }
    double Mean() const { return mean_; }
    // Sample standard deviation; 0 for fewer than two values.
    double StdDev() const;
    // Half the width of the 95% confidence interval of the mean; 0 for fewer than two values.
    double HalfInterval95() const;

private:
    std::int64_t count_ = 0;
    double mean_ = 0;
    double squares_ = 0;
};

// The 97.5% quantile of Student's t with `degrees` degrees of freedom (at least 1).
double StudentT975(std::int64_t degrees);

// The values a quantity can take. The interval of a mean is clipped to them: the true mean lies
// inside, so clipping never drops it from the interval, and a band of a quantity that cannot be
// negative never reaches below 0. (A bootstrap or log-scale interval would respect the bound
// too, but needs more runs per point than an experiment usually has, or fails at a value of 0.)
struct ValueRange {
    double lowest;
    double highest;
};

// Efficiency is the percentage of the food at the start that was eaten: 0 to 100, since food is
// only ever eaten during a run and no landscape puts less than 0 in a cell.
inline constexpr ValueRange EfficiencyRange{0, 100};
// Survival is a mean of iteration counts, with no bound above.
inline constexpr ValueRange SurvivalRange{0, std::numeric_limits<double>::max()};

struct Interval {
    double low = 0;
    double high = 0;
};

// The 95% interval of the mean of `stats`, Student's t, clipped to `range`.
Interval ClippedInterval95(const RunningStats& stats, ValueRange range);

// One point's runs sorted as they came out: failed (an error), capped (stopped at
// max_iterations), or ended; the outcomes are summed over the runs that ended alone.
class PointTally {
public:
    void Add(const RunFigures& run);
    std::int64_t Ended() const { return efficiency_.Count(); }
    std::int64_t Capped() const { return capped_; }
    std::int64_t Failed() const { return failed_; }
    // False when no run ended: then there is no mean to show, only the counts.
    bool HasFigures() const { return Ended() > 0; }
    const RunningStats& Efficiency() const { return efficiency_; }
    const RunningStats& Survival() const { return survival_; }

private:
    std::int64_t capped_ = 0;
    std::int64_t failed_ = 0;
    RunningStats efficiency_;
    RunningStats survival_;
};

} // namespace morvale
