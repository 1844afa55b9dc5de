// The Series view's axis arithmetic: round tick steps that cover the data, labels that stay
// short, and a long line thinned per pixel column without losing its peaks or its ends.
#include "window/ChartScale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace morvale {
namespace {

// One row of the tick test: the data's range and the number of ticks aimed for, then the axis
// expected from them.
struct TicksCase {
    const char* name;
    double low;
    double high;
    int maxTicks;
    double expectedLow;
    double expectedHigh;
    double expectedStep;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// TicksCase; without it a failure would not print the row by its name.
void PrintTo(const TicksCase& row, std::ostream* out)
{
    *out << row.name;
}

class RoundTicksTest : public ::testing::TestWithParam<TicksCase> {};

TEST_P(RoundTicksTest, CoverTheRangeInRoundSteps)
{
    const TicksCase& row = GetParam();
    const AxisTicks ticks = RoundTicks(row.low, row.high, row.maxTicks);
    EXPECT_DOUBLE_EQ(ticks.low, row.expectedLow);
    EXPECT_DOUBLE_EQ(ticks.high, row.expectedHigh);
    EXPECT_DOUBLE_EQ(ticks.step, row.expectedStep);
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_GE(ticks.values.size(), 2U);
    // The tick limit may be passed by two, which leaves room for rounding both ends outwards: a
    // row with maxTicks 4 may have 6 values.
    EXPECT_LE(ticks.values.size(), static_cast<std::size_t>(row.maxTicks) + 2);
    EXPECT_DOUBLE_EQ(ticks.values.front(), ticks.low);
    // The tolerance scales with the step, so it suits an axis of 0.1 as well as one of millions.
    EXPECT_NEAR(ticks.values.back(), ticks.high, ticks.step * 1e-9);
}

// Ends round outwards to multiples of the step: 1742310 to 1830000 in steps of 50000 becomes
// 1700000 to 1850000. The last two rows have low equal to high and must still get an axis with
// some width.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RoundTicksTest,
    ::testing::Values(TicksCase{"PopulationFromZero", 0, 10, 4, 0, 10, 5},
                      TicksCase{"DaysOfALongRun", 0, 344.9, 8, 0, 350, 50},
                      TicksCase{"FractionOfADay", 0, 0.1, 8, 0, 0.1, 0.02},
                      TicksCase{"FoodNearTwoMillion", 1742310, 1830000, 4, 1700000, 1850000, 50000},
                      TicksCase{"FlatFood", 215188, 215188, 4, 180000, 240000, 20000},
                      TicksCase{"NothingAtZero", 0, 0, 4, -0.5, 0.5, 0.5}),
    [](const ::testing::TestParamInfo<TicksCase>& row) { return std::string(row.param.name); });

// The step decides the decimals: 1840000 needs two in millions, while 2000000 in steps of 500000
// drops its trailing zeros.
TEST(TickLabel, ShortensLargeNumbersAndKeepsFractionsWhereTheStepNeedsThem)
{
    EXPECT_EQ(TickLabel(0, 5), "0");
    EXPECT_EQ(TickLabel(9000, 1000), "9000");
    EXPECT_EQ(TickLabel(12500, 500), "12.5k");
    EXPECT_EQ(TickLabel(1840000, 50000), "1.84M");
    EXPECT_EQ(TickLabel(2000000, 500000), "2M");
    EXPECT_EQ(TickLabel(0.5, 0.5), "0.5");
    EXPECT_EQ(TickLabel(0.04, 0.02), "0.04");
    EXPECT_EQ(TickLabel(-0.6, 0.2), "-0.6");
}

TEST(ThinLine, KeepsShortLinesWhole)
{
    const std::vector<LinePoint> points{{0, 1}, {1, 3}, {2, 2}};
    const std::vector<LinePoint> thinned = ThinLine(points, 0, 2, 100);
    // Fatal, since the loop indexes both vectors by the size of the first.
    ASSERT_EQ(thinned.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(thinned[i].x, points[i].x);
        EXPECT_EQ(thinned[i].y, points[i].y);
    }
}

// 10,000 points through 10 columns: at most four a column, in order, and every column's peak,
// trough and both ends of the line survive.
TEST(ThinLine, KeepsEachColumnsEndsAndExtremesInOrder)
{
    std::vector<LinePoint> points;
    for (int i = 0; i < 10000; ++i) {
        // The ordinary values run from 0 to 6, so each column has exactly one peak and one trough.
        const double y = (i % 1000 == 337) ? 50.0 : (i % 1000 == 661) ? -50.0 : (i % 7);
        points.push_back({static_cast<double>(i), y});
    }
    // Ending the range at 10000, not 9999, makes each column exactly 1000 wide, so point 3337
    // falls in column 3.
    const std::vector<LinePoint> thinned = ThinLine(points, 0, 10000, 10);
    EXPECT_LE(thinned.size(), 40U);
    // The peak at 337 comes before the trough at 661, so writing each column's minimum first would
    // fail here.
    EXPECT_TRUE(std::is_sorted(thinned.begin(), thinned.end(),
                               [](const LinePoint& a, const LinePoint& b) { return a.x < b.x; }));
    EXPECT_EQ(thinned.front().x, 0);
    EXPECT_EQ(thinned.back().x, 9999);
    for (int column = 0; column < 10; ++column) {
        // Exact comparison works because thinning must keep original points, not averages, and
        // these are whole numbers.
        const auto has = [&](double x, double y) {
            return std::any_of(thinned.begin(), thinned.end(), [&](const LinePoint& point) {
                return point.x == x && point.y == y;
            });
        };
        EXPECT_TRUE(has(column * 1000 + 337, 50.0)) << "peak of column " << column;
        EXPECT_TRUE(has(column * 1000 + 661, -50.0)) << "trough of column " << column;
    }
}

} // namespace
} // namespace morvale
