// The window's sweep with its next runs computed ahead on worker threads must come out as the
// sweep made one run after another: every run's record, the histogram, the run count and the
// hash of the world it ends in, for landscapes and move rules that let runs go ahead and for
// those that carry a run's state into the next (which keep to one run after another). Runs
// under ThreadSanitizer in CI.
#include "runs/SweepAhead.hpp"
#include "drive/Session.hpp"
#include "engine/StateHash.hpp"
#include "form/HeadlessSweep.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

struct AheadCase {
    std::string name;
    std::string landscape;
    std::string move;
    std::int32_t population;
    std::int32_t increment;
    bool goesAhead; // whether the sweep's runs may be computed ahead at all
};

struct SweepResult {
    std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, std::int32_t, std::int64_t, std::int64_t>>
        rows;
    StatsTable histogram{};
    std::int64_t runs = 0;
    std::string stateHash;
};

SweepResult SweepWith(const AheadCase& row, int jobs)
{
    drive::SweepRequest request;
    request.common.landscape = row.landscape;
    request.common.move = row.move;
    request.common.seed = 4242;
    request.population = row.population;
    request.increment = row.increment;
    request.jobs = jobs;
    SweepResult result;
    const drive::SweepOutcome outcome = SequentialSweep(
        request, [](const std::string& path) -> Picture { throw InputError("no picture " + path); },
        nullptr, [&result](const World& world) { result.stateHash = StateHashText(world); });
    for (const RunRecord& record : outcome.rows) {
        const RunFigures& figures = record.outcome;
        result.rows.emplace_back(record.point, record.replicate, figures.seed,
                                 record.values.population, figures.iterations, figures.beginFood,
                                 figures.presentFood, figures.efficiency, figures.meanSurvival,
                                 figures.stddevSurvival);
    }
    result.histogram = *outcome.histogram;
    result.runs = outcome.runs;
    return result;
}

class SweepAheadTest : public ::testing::TestWithParam<AheadCase> {};

bool GoesAhead(const std::string& landscape, const std::string& move)
{
    const drive::Session session(drive::CommonOptions{landscape, move, 1, {}, {}, {}}, {});
    const auto world = MakeWorld();
    world->ResourceChoice = session.Landscape();
    world->MoveChoice = session.Move();
    return SweepCanGoAhead(*world);
}

TEST_P(SweepAheadTest, GivesTheResultsOfOneRunAfterAnother)
{
    const AheadCase& row = GetParam();
    EXPECT_EQ(GoesAhead(row.landscape, row.move), row.goesAhead);
    const SweepResult alone = SweepWith(row, 1);
    ASSERT_FALSE(alone.rows.empty());
    for (const int jobs : {2, 3}) {
        SCOPED_TRACE(jobs);
        const SweepResult ahead = SweepWith(row, jobs);
        EXPECT_EQ(ahead.runs, alone.runs);
        EXPECT_EQ(ahead.rows, alone.rows);
        EXPECT_EQ(ahead.histogram, alone.histogram);
        EXPECT_EQ(ahead.stateHash, alone.stateHash);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepAheadTest,
    ::testing::Values(AheadCase{"ConeMaximumFood", "cone", "maximum-food", 10, 2, true},
                      // Its own seed every run; agents that wander at random.
                      AheadCase{"RandomLandscapeRandomMove", "random", "random", 12, 1, true},
                      AheadCase{"FunnelConverge", "funnel", "converge", 8, 1, true},
                      AheadCase{"UniformDiverge", "uniform", "diverge", 20, 2, true},
                      // Its noise continues the generator where the last run left it.
                      AheadCase{"NoisySine", "noisy-sine", "maximum-food", 10, 1, false},
                      // Turn and phase run on from one run into the next.
                      AheadCase{"ConeInAndMaximum", "cone", "in-and-maximum", 10, 1, false},
                      AheadCase{"ConeStayPut", "cone", "stay-put", 10, 1, false}),
    test::RowName());

// The patches pile onto the food the last run left (a sweep too long to compare above).
TEST(SweepAhead, PatchesKeepToOneRunAfterAnother)
{
    EXPECT_FALSE(GoesAhead("patches", "maximum-food"));
}

} // namespace
} // namespace morvale
