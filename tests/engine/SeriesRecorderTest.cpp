#include "engine/SeriesRecorder.hpp"
#include "engine/RunLoop.hpp"
#include "support/FakeWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace morvale {
namespace {

constexpr std::int32_t ZeroLandscape = 0;
constexpr std::int32_t RandomLandscape = 1;
constexpr std::int32_t UniformLandscape = 2;
constexpr std::int32_t ConeLandscape = 7;
constexpr std::int32_t FallLandscape = 11;
constexpr std::int32_t SummerLandscape = 14;

constexpr std::int32_t MaximumFoodRule = 0;
constexpr std::int32_t StayPutRule = 1;
constexpr std::int32_t RandomRule = 2;
constexpr std::int32_t DailyInOutMaxRule = 7;

std::int64_t GridSum(const World& world)
{
    std::int64_t sum = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            sum += cell;
        }
    }
    return sum;
}

// A run as the window makes it, with a recorder, the grid's food summed in 64 bits after every
// iteration (at the next iteration's pump, before its agents act) and an optional stop.
class RecordedRun {
public:
    explicit RecordedRun(RecordSettings settings) : recorder(settings)
    {
        world->SeedClock = &clock;
        world->Recorder = &recorder;
        window.onPump = [this](int) {
            // Within the loop the counter rises by one at each iteration's first pump.
            if (world->Iterations == seen + 1) {
                seen = world->Iterations;
                sums[seen - 1] = GridSum(*world);
                if (stopAt && seen == *stopAt) {
                    world->StopRequested = 1;
                }
            }
        };
    }

    void Run()
    {
        seen = 0;
        SingleRun(*world, window);
        sums[world->Iterations] = GridSum(*world);
    }

    FixedClock clock{1700000000};
    std::unique_ptr<World> world = MakeWorld();
    FakeWindow window;
    SeriesRecorder recorder;
    std::map<std::int32_t, std::int64_t> sums; // the grid's food after each iteration
    std::optional<std::int32_t> stopAt;
    std::int32_t seen = 0;
};

// Fills a picture landscape's season grid with a pattern rich enough for agents to move on.
void FillSeasonPattern(World& world, std::size_t season)
{
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            world.SeasonGrids[season][static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                (x * 7 + y * 3) % 13;
        }
    }
}

struct RunCase {
    std::string name;
    std::int32_t landscape = UniformLandscape;
    std::int32_t move = MaximumFoodRule;
    std::int32_t population = 10;
    std::int32_t ration = 1;
    std::int32_t every = 5;
    std::optional<std::int32_t> stopAt;
    bool referenceForms = false;
};

std::ostream& operator<<(std::ostream& out, const RunCase& run)
{
    return out << run.name;
}

class SeriesOfARun : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override
    {
        const RunCase& c = GetParam();
        run.world->ResourceChoice = c.landscape;
        run.world->MoveChoice = c.move;
        run.world->Population = c.population;
        run.world->Ration = c.ration;
        run.world->Policy.referenceForms = c.referenceForms;
        run.stopAt = c.stopAt;
        FillSeasonPattern(*run.world, 0);
        FillSeasonPattern(*run.world, 3);
        run.Run();
    }

    RecordedRun run{RecordSettings{GetParam().every, true}};
};

TEST_P(SeriesOfARun, EveryRowHoldsTheGridsFoodAndTheCountsSinceTheRowBefore)
{
    const World& world = *run.world;
    const auto& rows = run.recorder.Rows();
    ASSERT_FALSE(rows.empty());
    const std::int32_t every = GetParam().every;
    std::int32_t living = std::min(world.Population, MaxAgents);
    std::int64_t food = run.sums.at(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SeriesRow& row = rows[i];
        SCOPED_TRACE("row at iteration " + std::to_string(row.iteration));
        if (i + 1 < rows.size()) {
            EXPECT_EQ(row.iteration, every * static_cast<std::int32_t>(i + 1));
        }
        EXPECT_EQ(row.day, row.iteration / IterationsPerDay);
        EXPECT_EQ(row.totalFood, run.sums.at(row.iteration));
        std::int32_t diedBefore = 0;
        std::int32_t diedHere = 0;
        for (std::int32_t a = 0; a < std::min(world.Population, MaxAgents); ++a) {
            const Agent& agent = world.Agents[static_cast<std::size_t>(a)];
            diedBefore += agent.alive == 0 && agent.deathIteration <= row.iteration ? 1 : 0;
            diedHere += agent.alive == 0 && agent.deathIteration <= row.iteration && i > 0 &&
                                agent.deathIteration > rows[i - 1].iteration
                            ? 1
                            : 0;
        }
        EXPECT_EQ(row.living, std::min(world.Population, MaxAgents) - diedBefore);
        EXPECT_EQ(row.deaths, living - row.living);
        if (i > 0) {
            EXPECT_EQ(row.deaths, diedHere);
        }
        // Where no agent starved, every meal is the food the grid lost.
        if (row.deaths == 0) {
            EXPECT_EQ(row.foodEaten, food - row.totalFood);
        }
        EXPECT_EQ(row.season, run.world->ResourceChoice == FallLandscape     ? 0
                              : run.world->ResourceChoice == SummerLandscape ? 3
                                                                             : -1);
        living = row.living;
        food = row.totalFood;
    }
}

TEST_P(SeriesOfARun, LastRowAgreesWithTheRunsEndFigures)
{
    const World& world = *run.world;
    const SeriesRow& last = run.recorder.Rows().back();
    EXPECT_EQ(last.iteration, world.Iterations);
    EXPECT_EQ(last.day, world.Days);
    EXPECT_EQ(last.living, world.Living);
    // The run's present food is summed modulo 2^32, the row's in 64 bits.
    EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(last.totalFood)),
              world.PresentFood);
    if (world.Living == 0) {
        EXPECT_EQ(last.meanFoodUnderLiving, 0.0);
    }
    std::int64_t eaten = 0;
    for (const SeriesRow& row : run.recorder.Rows()) {
        eaten += row.foodEaten;
    }
    std::int64_t eatenByAgents = 0;
    for (const AgentRecord& agent : run.recorder.Agents()) {
        eatenByAgents += agent.foodEaten;
    }
    EXPECT_EQ(eaten, eatenByAgents);
}

TEST_P(SeriesOfARun, AgentRecordsAgreeWithTheWorld)
{
    const World& world = *run.world;
    const auto& agents = run.recorder.Agents();
    ASSERT_EQ(agents.size(), static_cast<std::size_t>(std::min(world.Population, MaxAgents)));
    for (const AgentRecord& record : agents) {
        SCOPED_TRACE("agent " + std::to_string(record.agent));
        const Agent& agent = world.Agents[static_cast<std::size_t>(record.agent)];
        EXPECT_EQ(record.endX, agent.x);
        EXPECT_EQ(record.endY, agent.y);
        // An agent eats in every iteration it lives through: all of them, or up to its death.
        // A stopped run counts one iteration more than its agents acted.
        const std::int32_t acted = world.Iterations - (world.StopRequested != 0 ? 1 : 0);
        if (agent.alive == 0) {
            ASSERT_TRUE(record.diedAt.has_value());
            EXPECT_EQ(*record.diedAt, agent.deathIteration);
            EXPECT_EQ(record.foodEaten, std::int64_t{world.Ration} * (agent.deathIteration - 1));
        } else {
            EXPECT_FALSE(record.diedAt.has_value());
            EXPECT_EQ(record.foodEaten, std::int64_t{world.Ration} * acted);
        }
        EXPECT_LE(record.cellsMoved, world.Iterations);
        EXPECT_GE(record.cellsMoved, std::max(std::abs(record.endX - record.startX),
                                              std::abs(record.endY - record.startY)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SeriesOfARun,
    ::testing::Values(
        RunCase{"UniformMaximumFoodStopped", UniformLandscape, MaximumFoodRule, 20, 3, 7, 300},
        RunCase{"RandomStayPutToTheEnd", RandomLandscape, StayPutRule, 12, 4, 3, std::nullopt},
        RunCase{"RandomWalkOnTheCone", ConeLandscape, RandomRule, 8, 2, 11, 400},
        RunCase{"FallPictureDailyInOut", FallLandscape, DailyInOutMaxRule, 15, 2, 5, 250},
        RunCase{"SummerPictureByReference", SummerLandscape, MaximumFoodRule, 6, 3, 4, 120, true},
        RunCase{"EveryAgentStarvesAtOnce", UniformLandscape, StayPutRule, 30, 12, 1, std::nullopt},
        RunCase{"EveryLongerThanTheRun", RandomLandscape, MaximumFoodRule, 10, 6, 100000,
                std::nullopt},
        RunCase{"EveryIteration", RandomLandscape, MaximumFoodRule, 50, 5, 1, 150},
        RunCase{"RationZeroEatsNothing", UniformLandscape, MaximumFoodRule, 10, 0, 25, 100},
        RunCase{"NegativeRationFeedsTheGrid", UniformLandscape, StayPutRule, 10, -7, 9, 60},
        RunCase{"NoAgents", UniformLandscape, MaximumFoodRule, 0, 1, 5, std::nullopt},
        RunCase{"EmptyGrid", ZeroLandscape, MaximumFoodRule, 10, 1, 5, std::nullopt}),
    [](const ::testing::TestParamInfo<RunCase>& row) { return row.param.name; });

// Agents that starve in the same iteration each empty their own cell; the series counts them
// all, and the food they leave.
TEST(SeriesRecorder, SeveralDeathsInOneIterationAreCountedWithTheFoodTheyLeave)
{
    RecordedRun run(RecordSettings{1, false});
    run.world->ResourceChoice = UniformLandscape; // 11 in every cell
    run.world->Population = 30;
    run.world->Ration = 12;
    run.Run();

    const auto& rows = run.recorder.Rows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].deaths, 30);
    EXPECT_EQ(rows[0].foodEaten, 0);
    EXPECT_EQ(rows[0].totalFood, 11LL * GridSize * GridSize - 11LL * 30);
}

// A meal whose subtraction wraps adds about 2^32 to its cell: the series must not count it as
// the ration taken. Cells near the lowest value fed with a large ration show it.
TEST(SeriesRecorder, MealsThatWrapStillLeaveTheGridsTrueTotal)
{
    RecordedRun run(RecordSettings{2, true});
    run.world->ResourceChoice = FallLandscape;
    run.world->MoveChoice = StayPutRule;
    run.world->Population = 5;
    run.world->Ration = 100;
    for (auto& column : run.world->SeasonGrids[0]) {
        column.fill(std::numeric_limits<std::int32_t>::min() + 50);
    }
    run.stopAt = 9;
    run.Run();

    const auto& rows = run.recorder.Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(rows.front().totalFood, run.sums.at(0)); // the wrapped meals raised the total
    for (const SeriesRow& row : rows) {
        EXPECT_EQ(row.totalFood, run.sums.at(row.iteration)) << row.iteration;
    }
}

// A ration typed in during a run is what the agents eat from then on.
TEST(SeriesRecorder, RationChangedDuringTheRunIsEatenFromThen)
{
    RecordedRun run(RecordSettings{4, true});
    run.world->ResourceChoice = UniformLandscape;
    run.world->Population = 4;
    run.world->Ration = 1;
    const auto sumAfterEachIteration = run.window.onPump;
    run.window.onPump = [&run, sumAfterEachIteration](int pump) {
        sumAfterEachIteration(pump);
        if (run.world->Iterations == 5) {
            run.world->Ration = 3;
        }
        if (run.world->Iterations == 12) {
            run.world->StopRequested = 1;
        }
    };
    run.Run();

    const auto& rows = run.recorder.Rows();
    ASSERT_EQ(rows.size(), 3U); // 4, 8 and the stopped 12th
    EXPECT_EQ(rows[0].foodEaten, 4 * 4 * 1);
    EXPECT_EQ(rows[1].foodEaten, 4 * 4 * 3); // iterations 5 to 8 at ration 3
    EXPECT_EQ(rows[2].foodEaten, 4 * 3 * 3); // 9 to 11 acted; the 12th was stopped
    for (const SeriesRow& row : rows) {
        EXPECT_EQ(row.totalFood, run.sums.at(row.iteration)) << row.iteration;
    }
}

TEST(SeriesRecorder, EveryZeroKeepsNoRowsButStillTheAgents)
{
    RecordedRun run(RecordSettings{0, true});
    run.world->ResourceChoice = UniformLandscape;
    run.world->Population = 3;
    run.stopAt = 20;
    run.Run();

    EXPECT_TRUE(run.recorder.Rows().empty());
    EXPECT_EQ(run.recorder.Agents().size(), 3U);
}

TEST(SeriesRecorder, EachRunBeginsAfresh)
{
    RecordedRun run(RecordSettings{5, true});
    run.world->ResourceChoice = UniformLandscape;
    run.world->Population = 3;
    run.stopAt = 12;
    run.Run();
    const auto firstRows = run.recorder.Rows();
    run.Run();

    EXPECT_EQ(run.recorder.Runs(), 2U);
    EXPECT_EQ(run.recorder.Rows(), firstRows); // the same seed and settings: the same run
    EXPECT_EQ(run.recorder.Agents().size(), 3U);
}

// A window halves the rows of a run that goes on: the rows left are rows the run would have
// written at the wider spacing, with the meals and deaths of every iteration since the row before,
// and the next run starts at the asked spacing again.
TEST(SeriesRecorder, HalvedRowsAreTheRowsOfTheWiderSpacing)
{
    RecordedRun run(RecordSettings{5, false});
    run.world->ResourceChoice = ConeLandscape;
    run.world->Population = 10;
    run.world->Ration = 3;
    run.stopAt = 200;
    run.Run();
    const std::vector<SeriesRow> full = run.recorder.Rows();
    ASSERT_GT(full.size(), 12U);

    const auto sumAfterEachIteration = run.window.onPump;
    run.window.onPump = [&run, sumAfterEachIteration](int pump) {
        sumAfterEachIteration(pump);
        // Four rows (5 to 20) at the 23rd, then three (10 to 30) at the 33rd.
        if (run.world->Iterations == 23 || run.world->Iterations == 33) {
            run.recorder.HalveRows();
        }
    };
    run.Run();
    const std::vector<SeriesRow>& halved = run.recorder.Rows();
    ASSERT_EQ(halved.front().iteration, 20);
    ASSERT_EQ(halved[1].iteration, 40);
    ASSERT_EQ(halved.back().iteration, full.back().iteration);

    std::int32_t previous = 0;
    for (const SeriesRow& row : halved) {
        const auto same = std::find_if(full.begin(), full.end(), [&row](const SeriesRow& r) {
            return r.iteration == row.iteration;
        });
        ASSERT_NE(same, full.end()) << row.iteration;
        std::int64_t eaten = 0;
        std::int32_t deaths = 0;
        for (const SeriesRow& r : full) {
            if (r.iteration > previous && r.iteration <= row.iteration) {
                eaten += r.foodEaten;
                deaths += r.deaths;
            }
        }
        EXPECT_EQ(row.foodEaten, eaten) << row.iteration;
        EXPECT_EQ(row.deaths, deaths) << row.iteration;
        EXPECT_EQ(row.totalFood, same->totalFood) << row.iteration;
        EXPECT_EQ(row.living, same->living) << row.iteration;
        previous = row.iteration;
    }

    // Halved once the run has ended, its last row stays its last.
    const SeriesRow last = halved.back();
    run.recorder.HalveRows();
    EXPECT_EQ(run.recorder.Rows().back().iteration, last.iteration);
    EXPECT_EQ(run.recorder.Rows().back().totalFood, last.totalFood);

    run.window.onPump = sumAfterEachIteration;
    run.Run();
    EXPECT_EQ(run.recorder.Rows(), full);
}

} // namespace
} // namespace morvale
