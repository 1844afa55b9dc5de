/*
 * Turns a search's figures, taken in evaluation order, into a running best of equal length.
 */
#include "analysis/SearchCurves.hpp"

#include <cmath>

namespace morvale {

ConvergenceCurve BestSoFar(const std::string& objective, bool maximised,
                           const std::vector<double>& figures)
{
    ConvergenceCurve curve{objective, maximised, {}};
    double best = std::nan("");
    for (const double figure : figures) {
        // When minimising, NaN, 5, 7, 3 gives NaN, 5, 5, 3.
        if (!std::isnan(figure) &&
            (std::isnan(best) || (maximised ? figure > best : figure < best))) {
            best = figure;
        }
        curve.bestSoFar.push_back(best);
    }
    return curve;
}

} // namespace morvale
