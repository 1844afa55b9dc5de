// The arithmetic of the Series view's axes and lines, free of Qt so that it reads on its own:
// round tick steps that cover a range of values, tick labels short enough for an axis, and the
// thinning of a long line to what a width of pixels can show. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvale {

// A range widened to whole ticks of a round step (1, 2 or 5 times a power of ten).
struct AxisTicks {
    double low = 0;
    double high = 1;
    double step = 1;
    std::vector<double> values; // low, low + step, ..., high
};

// Ticks covering [low, high] with at most `maxTicks` intervals; an empty range (high <= low)
// becomes one step around its value.
AxisTicks RoundTicks(double low, double high, int maxTicks);

// A tick's label: whole numbers as they are up to 9999, then with k or M ("12.5k", "1.8M"),
// and one fraction digit where the step needs it ("0.5").
std::string TickLabel(double value, double step);

// A line of many points through `columns` pixel columns: the points of each column are kept
// only as the first, lowest, highest and last of them, in their order, so no peak is lost.
// Points are (x, y) with x ascending; `xLow`/`xHigh` map x to the columns.
struct LinePoint {
    double x = 0;
    double y = 0;
};
std::vector<LinePoint> ThinLine(const std::vector<LinePoint>& points, double xLow, double xHigh,
                                std::size_t columns);

} // namespace morvale
