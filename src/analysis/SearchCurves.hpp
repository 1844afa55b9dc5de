// What a search's two plots show, worked out from its evaluations: the best objective found
// after each evaluation (the convergence plot), and for two objectives every evaluation and the
// re-checked front with its intervals (the front plot). Plain data and arithmetic; any thread.
#pragma once

#include <string>
#include <vector>

namespace morvale {

struct ConvergenceCurve {
    std::string objective;         // "mean_survival_mean", "distance", ...
    bool maximised = false;        // the best is the highest
    std::vector<double> bestSoFar; // after evaluation 1, 2, ... (NaN of a failed one is skipped)
};

// The best so far of `figures` (one per evaluation, in order).
ConvergenceCurve BestSoFar(const std::string& objective, bool maximised,
                           const std::vector<double>& figures);

struct FrontMark {
    double x = 0;
    double xLow = 0;
    double xHigh = 0;
    double y = 0;
    double yLow = 0;
    double yHigh = 0;
};

struct FrontPicture {
    std::string xName;
    std::string yName;
    std::vector<FrontMark> evaluated; // every evaluation, no interval (low = high = value)
    std::vector<FrontMark> front;     // the re-checked front, means and 95% intervals
};

} // namespace morvale
