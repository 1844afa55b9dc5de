// Sensitivity estimators over plain arrays of outputs, apart from any store or model: Sobol'
// first-order and total indices from Saltelli's layout (DesignSampling.hpp), Morris's mu* and
// sigma from trajectories, and the share of variance that each factor and each pair of factors
// explains in a full grid. Intervals come from a bootstrap with a fixed seed and a fixed number
// of resamples, so the same outputs always give the same figures. Pure functions; any thread.
#pragma once

#include "plans/DesignSampling.hpp"
#include "world/Errors.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvale {

// An estimate with its bootstrap 95% interval (the 2.5% and 97.5% quantiles of the resampled
// estimates).
struct Estimate {
    double value = 0;
    double low = 0;
    double high = 0;
};

inline constexpr int BootstrapResamples = 1000;
inline constexpr std::uint64_t BootstrapSeed = 20240526;

// Outputs that no estimator can use (the wrong count, too few, no variance); the message says
// which.
class SensitivityError : public InputError {
public:
    using InputError::InputError;
};

struct SobolIndices {
    std::vector<Estimate> firstOrder; // S_i, Saltelli (2010): mean(f_B (f_ABi - f_A)) / V
    std::vector<Estimate> total;      // ST_i, Jansen (1999): mean((f_A - f_ABi)^2) / 2V
};

// `outputs` in SobolSaltelli's row order for `samples` rows per block and `factors` factors.
// V is the variance of f_A and f_B together. Resamples draw the same rows from every block.
SobolIndices EstimateSobolIndices(std::span<const double> outputs, std::int64_t samples,
                                  std::size_t factors);

struct MorrisMeasures {
    Estimate muStar; // mean |elementary effect|
    Estimate sigma;  // standard deviation of the elementary effects
    double mu = 0;   // mean elementary effect; its sign shows the direction
};

// Elementary effects (y_r - y_{r-1}) / (x_r - x_{r-1}) along each trajectory of `design`
// (MorrisTrajectories' layout), one entry per factor. Resamples draw whole trajectories.
std::vector<MorrisMeasures> EstimateMorris(std::span<const double> outputs,
                                           const UnitDesign& design);

// A full grid: `levels[f]` values of factor f, cells numbered with the last factor fastest,
// one output per cell (replicates already averaged).
struct VarianceShares {
    std::vector<double> main; // per factor: variance of its marginal means / total variance
    struct Pair {
        std::size_t first = 0;
        std::size_t second = 0;
        double share = 0; // the two-way interaction, main effects removed
    };
    std::vector<Pair> pairs; // every pair of factors, first < second, in order
    double rest = 0;         // higher-order interactions: 1 - the sum of the above
};

VarianceShares DecomposeGridVariance(std::span<const double> cells,
                                     const std::vector<std::int64_t>& levels);

} // namespace morvale
