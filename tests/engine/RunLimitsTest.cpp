#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvale {
namespace {

// A run stopped by its limits must be the run that a window stopping it from its pump gives:
// the same iteration count, agents, food and survival sums. The window here sets StopRequested
// at the pump where the limit is reached, as the Stop button (or a window told to stop after an
// iteration) would.
constexpr std::int32_t MaximumFood = 0;
constexpr std::int32_t StayPut = 1;

struct LimitedRun {
    std::unique_ptr<World> world = MakeWorld();
    FixedClock clock{1700000000};
    FakeWindow window;
    RunEnd end = RunEnd::NoneLiving;

    explicit LimitedRun(std::int32_t ration, std::int32_t move = MaximumFood)
    {
        world->SeedClock = &clock;
        world->MoveChoice = move;
        world->Population = 6;
        world->Ration = ration;
        FillUniform(*world, LandscapeSettings{});
        ClearOccupancy(*world);
        ClearAgents(*world);
        PlaceAgents(*world);
        world->Living = world->Population;
    }
};

void ExpectSameRun(const World& limited, const World& stopped)
{
    EXPECT_EQ(limited.Iterations, stopped.Iterations);
    EXPECT_EQ(limited.Living, stopped.Living);
    EXPECT_EQ(limited.StopRequested, stopped.StopRequested);
    EXPECT_EQ(limited.SurvivalSum, stopped.SurvivalSum);
    EXPECT_EQ(limited.SurvivalSquareSum, stopped.SurvivalSquareSum);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(limited.Agents[i].x, stopped.Agents[i].x) << i;
        EXPECT_EQ(limited.Agents[i].y, stopped.Agents[i].y) << i;
        EXPECT_EQ(limited.Agents[i].alive, stopped.Agents[i].alive) << i;
        EXPECT_EQ(limited.Agents[i].deathIteration, stopped.Agents[i].deathIteration) << i;
    }
    EXPECT_TRUE(limited.ResourceGrid == stopped.ResourceGrid);
}

struct BoundCase {
    std::string name;
    std::int32_t ration;
    std::int32_t move;
    std::int32_t maxIterations;
    RunEnd end;
    std::int32_t iterations; // the count the figures report
};

class RunLimitsBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(RunLimitsBound, StopsWhereAWindowStoppingAfterTheBoundWould)
{
    const BoundCase& c = GetParam();
    LimitedRun limited(c.ration, c.move);
    RunLimits limits;
    limits.maxIterations = c.maxIterations;
    limited.end = RunLoop(*limited.world, limited.window, limits);

    LimitedRun stopped(c.ration, c.move);
    stopped.window.onPump = [&stopped, bound = c.maxIterations](int) {
        if (stopped.world->Iterations > bound) {
            stopped.world->StopRequested = 1;
        }
    };
    RunLoop(*stopped.world, stopped.window);

    EXPECT_EQ(limited.end, c.end);
    EXPECT_EQ(limited.world->Iterations, c.iterations);
    ExpectSameRun(*limited.world, *stopped.world);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RunLimitsBound,
    ::testing::Values(
        // The iteration past the bound has begun (and is counted) but nobody steps in it.
        BoundCase{"ZeroStopsInTheFirstIteration", 1, MaximumFood, 0, RunEnd::HitMaxIterations, 1},
        BoundCase{"One", 1, MaximumFood, 1, RunEnd::HitMaxIterations, 2},
        BoundCase{"Several", 1, MaximumFood, 37, RunEnd::HitMaxIterations, 38},
        // Ration 12 on food 11: every agent starves in the first iteration.
        BoundCase{"RunEndsFirst", 12, StayPut, 50, RunEnd::NoneLiving, 1},
        BoundCase{"EndsAtTheBound", 12, StayPut, 1, RunEnd::NoneLiving, 1},
        BoundCase{"StopsBeforeTheLastStep", 12, StayPut, 0, RunEnd::HitMaxIterations, 1}),
    test::RowName());

// The stop question is asked at every pump (the one before the first iteration too), and a yes
// stops the run there, as Stop pressed during that pump would.
TEST(RunLimits, StopQuestionStopsAtThePumpWhereItSaysYes)
{
    for (const int yesAt : {1, 2, 9}) {
        SCOPED_TRACE(yesAt);
        LimitedRun limited(1);
        int asked = 0;
        const std::function<bool()> stopAsked = [&asked, yesAt] { return ++asked == yesAt; };
        RunLimits limits;
        limits.stopAsked = &stopAsked;
        limited.end = RunLoop(*limited.world, limited.window, limits);

        LimitedRun stopped(1);
        stopped.window.onPump = [&stopped, yesAt](int pump) {
            if (pump == yesAt) {
                stopped.world->StopRequested = 1;
            }
        };
        RunLoop(*stopped.world, stopped.window);

        EXPECT_EQ(limited.end, RunEnd::Stopped);
        EXPECT_EQ(asked, limited.window.pumps);
        ExpectSameRun(*limited.world, *stopped.world);
    }
}

// A bound reached at the pump where the question also says yes counts as the bound.
TEST(RunLimits, BoundReachedWithAYesCountsAsTheBound)
{
    LimitedRun run(1);
    int asked = 0;
    const std::function<bool()> stopAsked = [&asked] { return ++asked == 6; };
    RunLimits limits;
    limits.maxIterations = 4; // reached at the sixth pump: iteration 5 has begun
    limits.stopAsked = &stopAsked;
    EXPECT_EQ(RunLoop(*run.world, run.window, limits), RunEnd::HitMaxIterations);
    EXPECT_EQ(run.world->Iterations, 5);
}

} // namespace
} // namespace morvale
