// The sensitivity analysis of a plan's outcome, from one mean output per point: the design's
// layout (Design.hpp) decides the estimator (Sensitivity.hpp): Sobol' indices for a Sobol'
// design, Morris measures for a Morris design, variance shares for a full grid, once for every
// combination of the crossed factors. The store's reader and the front ends print and draw the
// rows it gives. Pure functions; any thread.
#pragma once

#include "plans/Plan.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvale {

struct SensitivityRow {
    std::string group;   // "landscape=cone" for a crossed design; "" otherwise
    std::string measure; // first_order, total, mu_star, sigma, main, pair, rest
    std::string factor;  // "ration", "ration:population" for a pair, "" for rest
    double estimate = 0;
    std::optional<double> low; // the bootstrap interval where the measure has one
    std::optional<double> high;
};

struct SensitivityReport {
    std::string design; // the design's kind
    std::vector<SensitivityRow> rows;
};

// `pointMeans[p]` is point p's output (its replicates averaged). A Latin hypercube has no
// estimator here: a SensitivityError says so.
SensitivityReport AnalysePlan(const Plan& plan, std::span<const double> pointMeans);

// The factor that explains most (largest total index, mu* or main share; over every group),
// with that figure; none for a report without rows.
std::optional<SensitivityRow> DominantFactor(const SensitivityReport& report);

} // namespace morvale
