#include "plot/PlotAxes.hpp"

#include <cmath>

namespace morvale::painting {

// A tick step of 1, 2 or 5 times a power of ten that cuts `range` into at most about eight.
double TickStepFor(double range)
{
    if (range <= 0) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(range / 8)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (range / (factor * power) <= 8) {
            return factor * power;
        }
    }
    return 10 * power;
}

// Thousands as "12k", millions as "1.5M": food totals run to millions.
QString TickText(double value)
{
    const double magnitude = std::abs(value);
    if (magnitude >= 1e6) {
        return QString::number(value / 1e6, 'g', 4) + QStringLiteral("M");
    }
    if (magnitude >= 1e4) {
        return QString::number(value / 1e3, 'g', 4) + QStringLiteral("k");
    }
    return QString::number(value, 'g', 6);
}

} // namespace morvale::painting
