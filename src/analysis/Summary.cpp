/*
 * Gathers figures one value at a time and turns them into intervals. PointTally sorts runs and
 * feeds the ended ones to its two RunningStats; HalfInterval95 scales their standard error by
 * StudentT975, and ClippedInterval95 cuts the result to a range.
 */
#include "analysis/Summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace morvale {

void RunningStats::Add(double value)
{
    ++count_;
    const double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    // Uses the distance to the old mean times that to the new one, so the mean must be updated
    // first. Values 2 then 4: delta 2, mean 3, squares 2.
    squares_ += delta * (value - mean_);
}

double RunningStats::StdDev() const
{
    return count_ < 2 ? 0.0 : std::sqrt(squares_ / static_cast<double>(count_ - 1));
}

double RunningStats::HalfInterval95() const
{
    if (count_ < 2) {
        return 0.0;
    }
    // One degree of freedom goes to the mean. For values 2 and 4 the standard error is 1, so the
    // half width is 12.7062.
    return StudentT975(count_ - 1) * StdDev() / std::sqrt(static_cast<double>(count_));
}

double StudentT975(std::int64_t degrees)
{
    static constexpr std::array<double, 30> table{
        12.7062, 4.3027, 3.1824, 2.7764, 2.5706, 2.4469, 2.3646, 2.3060, 2.2622, 2.2281,
        2.2010,  2.1788, 2.1604, 2.1448, 2.1314, 2.1199, 2.1098, 2.1009, 2.0930, 2.0860,
        2.0796,  2.0739, 2.0687, 2.0639, 2.0595, 2.0555, 2.0518, 2.0484, 2.0452, 2.0423};
    if (degrees < 1) {
        degrees = 1;
    }
    if (degrees <= static_cast<std::int64_t>(table.size())) {
        // The table starts at 1 degree, hence the shift by one.
        return table[static_cast<std::size_t>(degrees - 1)];
    }
    // Cornish-Fisher expansion about the normal quantile: within 1e-4 beyond 30 degrees.
    const double z = 1.959963984540054;
    const double n = static_cast<double>(degrees);
    const double z3 = z * z * z;
    const double z5 = z3 * z * z;
    return z + (z3 + z) / (4 * n) + (5 * z5 + 16 * z3 + 3 * z) / (96 * n * n);
}

Interval ClippedInterval95(const RunningStats& stats, ValueRange range)
{
    const double half = stats.HalfInterval95();
    // Both ends are clamped: mean 98 with half width 5 in the range 0 to 100 gives 93 to 100.
    return {std::clamp(stats.Mean() - half, range.lowest, range.highest),
            std::clamp(stats.Mean() + half, range.lowest, range.highest)};
}

void PointTally::Add(const RunFigures& run)
{
    // A failed run is redone on resume, so it counts as failed even when it also hit the bound.
    if (!run.error.empty()) {
        ++failed_;
    } else if (run.hitMaxIterations) {
        ++capped_;
    } else {
        efficiency_.Add(run.efficiency);
        survival_.Add(static_cast<double>(run.meanSurvival));
    }
}

} // namespace morvale
