// The series plot's bands: replicates that end early or late, counted from their start and held
// at their last row, and intervals kept to what a quantity can take (0 to the population, 0 to
// the food at the start).
#include "analysis/SeriesBands.hpp"

#include <gtest/gtest.h>

namespace morvale {
namespace {

SeriesRow Row(std::int32_t iteration, std::int32_t living, std::int64_t food)
{
    SeriesRow row;
    row.iteration = iteration;
    row.day = iteration / IterationsPerDay;
    row.living = living;
    row.totalFood = food;
    return row;
}

TEST(SeriesBands, ReplicatesCountFromTheirStartAndStayAtTheirLastRow)
{
    // One replicate ends at 300 with nobody left; the other is observed at 500 and 1000.
    const std::vector<ReplicateSeries> replicates{
        {10, 1000, {Row(300, 0, 700)}},
        {10, 1000, {Row(500, 6, 900), Row(1000, 2, 800)}},
    };
    const SeriesBand band = BandOverReplicates("ration 2", replicates);

    EXPECT_EQ(band.label, "ration 2");
    ASSERT_EQ(band.points.size(), 4U); // 0, 300, 500, 1000
    const std::vector<double> days{0, 0.6, 1, 2};
    const std::vector<double> living{10, 5, 3, 1};
    const std::vector<double> food{1000, 850, 800, 750};
    for (std::size_t i = 0; i < band.points.size(); ++i) {
        const SeriesBand::Point& point = band.points[i];
        EXPECT_DOUBLE_EQ(point.day, days[i]) << i;
        EXPECT_DOUBLE_EQ(point.livingMean, living[i]) << i;
        EXPECT_DOUBLE_EQ(point.foodMean, food[i]) << i;
        EXPECT_GE(point.livingLow, 0.0) << i;
        EXPECT_LE(point.livingLow, point.livingMean) << i;
        EXPECT_GE(point.livingHigh, point.livingMean) << i;
    }
    // Two replicates at 0 and 10 living: the interval would run far below 0 and far above the
    // population of 10, and the food's above the 1000 both began with.
    EXPECT_DOUBLE_EQ(band.points[1].livingLow, 0.0);
    EXPECT_DOUBLE_EQ(band.points[1].livingHigh, 10.0);
    EXPECT_DOUBLE_EQ(band.points[1].foodHigh, 1000.0);
    EXPECT_LT(band.points[1].foodLow, 800.0);
    // At the start every replicate agrees: no spread.
    EXPECT_DOUBLE_EQ(band.points[0].livingLow, 10.0);
    EXPECT_DOUBLE_EQ(band.points[0].livingHigh, 10.0);
}

TEST(SeriesBands, APopulationAboveTheAgentLimitStartsAtTheLimit)
{
    const SeriesBand band = BandOverReplicates("", {{80, 5, {Row(1, 0, 5)}}});
    ASSERT_FALSE(band.points.empty());
    EXPECT_DOUBLE_EQ(band.points.front().livingMean, MaxAgents);
}

} // namespace
} // namespace morvale
