// The store's exports: a point's summary with its interval, capped runs counted apart, and the
// efficiency plot's series. Each test works in a folder of its own.
#include "store/StoreRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace morvale {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

TEST(StoreExport, SummarisesEachPointWithMeanDeviationAndInterval)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("s.sqlite");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    {
        RunStore store(path, plan, PlanText, 1);
        RunRecord a = MadeRow(0, 1);
        a.outcome.efficiency = 10;
        a.outcome.meanSurvival = 100;
        RunRecord b = MadeRow(0, 2);
        b.outcome.efficiency = 20;
        b.outcome.meanSurvival = 300;
        store.Record(a);
        store.Record(b);
        store.Record(MadeRow(1, 1, "Division by zero"));
        store.Finish(false);
    }
    const std::string csv = folder.File("summary.csv");
    WriteSummaryCsv(StoreReader(path), csv);
    std::ifstream file(csv);
    std::string header;
    std::string first;
    std::string second;
    std::getline(file, header);
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_THAT(header, HasSubstr("n,failed,efficiency_mean,efficiency_sd,efficiency_ci_low"));
    // Mean 15, sd 7.0710678, half interval 12.7062 * 7.0710678 / sqrt 2 = 63.531; efficiency
    // cannot be negative, so the interval starts at 0.
    EXPECT_THAT(first, HasSubstr(",2,0,15,7.071067812,0,78.531,200,141.4213562,"));
    EXPECT_THAT(second, HasSubstr(",0,1,"));
}

// Capped runs are counted in n_capped, the last column, and left out of n and of the figures;
// a point whose runs were all capped has empty figures.
TEST(StoreExport, CountsCappedRunsApartFromTheRunsThatEnded)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("s.sqlite");
    const Plan plan = ParsePlan(PlanText, "p.toml");
    {
        RunStore store(path, plan, PlanText, 1);
        RunRecord ended = MadeRow(0, 1);
        ended.outcome.efficiency = 10;
        ended.outcome.meanSurvival = 100;
        store.Record(ended);
        const std::vector<std::pair<std::int64_t, std::int32_t>> cappedRuns{{0, 2}, {1, 1}, {1, 2}};
        for (const auto& [point, replicate] : cappedRuns) {
            RunRecord capped = MadeRow(point, replicate);
            capped.values.ration = point == 0 ? 30 : 40;
            capped.outcome.efficiency = 1;
            capped.outcome.hitMaxIterations = true;
            store.Record(capped);
        }
        store.Finish(false);
    }
    const std::string csv = folder.File("summary.csv");
    WriteSummaryCsv(StoreReader(path), csv);
    std::ifstream file(csv);
    std::string header;
    std::string first;
    std::string second;
    std::getline(file, header);
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_THAT(header, EndsWith(",survival_ci_high,n_capped"));
    EXPECT_THAT(first, EndsWith(",1,0,10,0,10,10,100,0,100,100,1"));
    EXPECT_THAT(second, EndsWith(",0,0,,,,,,,,,2"));

    const std::vector<EfficiencySeries> series = EfficiencyByRation(StoreReader(path));
    ASSERT_EQ(series.size(), 1U);
    ASSERT_EQ(series[0].points.size(), 2U);
    const EfficiencySeries::Point& some = series[0].points[0];
    EXPECT_EQ(some.mean, std::optional<double>(10));
    EXPECT_EQ(some.capped, 1);
    EXPECT_EQ(some.runs, 2);
    const EfficiencySeries::Point& all = series[0].points[1];
    EXPECT_FALSE(all.mean.has_value());
    EXPECT_EQ(all.capped, 2);
    EXPECT_EQ(all.runs, 2);
}

} // namespace
} // namespace morvale
