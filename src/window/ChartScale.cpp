/*
 * Turns ranges and point lists into what a chart can draw. RoundTicks widens an empty range, takes
 * a step from RoundStep and moves both ends out to whole steps; TickLabel uses a step to decide on
 * fraction digits. ThinLine works apart from them, in one pass over points grouped by column.
 */
#include "window/ChartScale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace morvale {

namespace {

// Tries 1, 2, 5 and 10 times the power of ten at or below the rough step and takes the first that
// is large enough. A span of 34 with 5 ticks gives rough 6.8, power 1 and step 10. The span must
// be above 0, or the logarithm has no finite value.
double RoundStep(double span, int maxTicks)
{
    const double rough = span / std::max(maxTicks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

std::string Format(const char* format, double value)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

// "12.50" -> "12.5", "3.0" -> "3".
std::string WithoutTrailingZeros(std::string text)
{
    // Without this, the zeros of a whole number would go too: "100" would become "1".
    if (text.find('.') == std::string::npos) {
        return text;
    }
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

AxisTicks RoundTicks(double low, double high, int maxTicks)
{
    // A flat range at 20 becomes 18 to 22, one at 0 becomes -0.5 to 0.5.
    if (!(high > low)) {
        const double half = std::max(std::abs(low) * 0.1, 0.5);
        low -= half;
        high += half;
    }
    AxisTicks ticks;
    ticks.step = RoundStep(high - low, maxTicks);
    // A value a rounding error past a whole step (0.1 / 0.02) is that step.
    constexpr double Slack = 1e-9;
    ticks.low = std::floor(low / ticks.step + Slack) * ticks.step;
    ticks.high = std::ceil(high / ticks.step - Slack) * ticks.step;
    const auto count = static_cast<int>(std::lround((ticks.high - ticks.low) / ticks.step));
    for (int i = 0; i <= count; ++i) {
        // Multiplying avoids the error that repeated adding would pile up. The range 3 to 37 with
        // step 10 gives 0, 10, 20, 30 and 40.
        ticks.values.push_back(ticks.low + i * ticks.step);
    }
    return ticks;
}

std::string TickLabel(double value, double step)
{
    const double size = std::abs(value);
    if (size >= 1e6) {
        return WithoutTrailingZeros(Format("%.2f", value / 1e6)) + "M";
    }
    if (size >= 1e4) {
        return WithoutTrailingZeros(Format("%.1f", value / 1e3)) + "k";
    }
    if (step < 1) {
        return WithoutTrailingZeros(Format("%.2f", value));
    }
    return Format("%.0f", value);
}

std::vector<LinePoint> ThinLine(const std::vector<LinePoint>& points, double xLow, double xHigh,
                                std::size_t columns)
{
    if (points.size() <= 4 * columns || columns == 0 || !(xHigh > xLow)) {
        return points;
    }
    const auto columnOf = [&](double x) {
        const double place = (x - xLow) / (xHigh - xLow) * static_cast<double>(columns);
        // x = xHigh gives the place `columns`, one past the end, so it is clamped into the last
        // column.
        return static_cast<std::size_t>(std::clamp(place, 0.0, static_cast<double>(columns - 1)));
    };
    std::vector<LinePoint> thinned;
    std::size_t first = 0;
    while (first < points.size()) {
        const std::size_t column = columnOf(points[first].x);
        std::size_t last = first;
        std::size_t lowest = first;
        std::size_t highest = first;
        while (last + 1 < points.size() && columnOf(points[last + 1].x) == column) {
            ++last;
            lowest = points[last].y < points[lowest].y ? last : lowest;
            highest = points[last].y > points[highest].y ? last : highest;
        }
        // These indices never descend, so equal ones are neighbours and the loop below can drop
        // repeats: a column of one point keeps that point once.
        std::array<std::size_t, 4> kept{first, std::min(lowest, highest), std::max(lowest, highest),
                                        last};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i == 0 || kept[i] != kept[i - 1]) {
                thinned.push_back(points[kept[i]]);
            }
        }
        first = last + 1;
    }
    return thinned;
}

} // namespace morvale
