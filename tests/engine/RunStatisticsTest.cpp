/*
 * Tests the figures shown when a run ends: the mean and standard deviation of how long agents
 * lived, and the window fields they go to. The survival tests put two running sums, of death
 * iterations and of their squares, straight into a world; the last test lets a single agent step
 * fill them. A fake window keeps the field texts and counts the pumps.
 */
#include "engine/RunStatistics.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// Leaves Population alone, so a test can have fewer deaths than agents, as in a stopped run, or
// more. The cast comes before the multiplication because 100000 squared does not fit in 32 bits.
void RecordDeaths(World& world, const std::vector<std::int32_t>& deathIterations)
{
    world.SurvivalSum = 0;
    world.SurvivalSquareSum = 0;
    for (const std::int32_t iteration : deathIterations) {
        world.SurvivalSum += iteration;
        world.SurvivalSquareSum += static_cast<long double>(iteration) * iteration;
    }
}

struct SurvivalCase {
    std::string name;
    std::int32_t population;
    std::vector<std::int32_t> deaths;
    std::int64_t mean;
    std::int64_t stdDev;
};

class Survival : public ::testing::TestWithParam<SurvivalCase> {};

// The deviation is the root of (square sum - sum * sum / n) / (n - 1), cut to a whole number
// before and after the root. For {1, 7}: (50 - 64 / 2) / 1 = 18, whose root 4.24 becomes 4.
TEST_P(Survival, MeanAndStandardDeviation)
{
    auto world = MakeWorld();
    world->Population = GetParam().population;
    RecordDeaths(*world, GetParam().deaths);
    EXPECT_EQ(SurvivalMean(*world), GetParam().mean);
    EXPECT_EQ(SurvivalStdDev(*world), GetParam().stdDev);
}

// A single agent that died gives 0 over 0, which counts as 0 and not as an error.
INSTANTIATE_TEST_SUITE_P(
    Runs, Survival,
    ::testing::Values(
        SurvivalCase{"NoPopulation", 0, {}, 0, 0}, SurvivalCase{"SingleAgent", 1, {7}, 7, 0},
        SurvivalCase{"SingleAgentStoppedBeforeDying", 1, {}, 0, 0},
        SurvivalCase{"EveryAgentInTheFirstIteration", 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0},
        SurvivalCase{"TwoAgents", 2, {3, 5}, 4, 1},
        // 6 - 16/3 over 2 is a third: truncated to 0 before the root.
        SurvivalCase{"VarianceTruncatesBeforeTheRoot", 3, {1, 1, 2}, 1, 0},
        // Living agents count as having lived 0 iterations: (500 - 900/4) / 3 = 91.67.
        SurvivalCase{"StoppedRunDividesByTheWholePopulation", 4, {10, 20}, 7, 9},
        SurvivalCase{"PerfectSquareVariance", 3, {2, 4, 6}, 4, 2},
        SurvivalCase{"RootTruncates", 2, {1, 7}, 4, 4},
        // Squares beyond 32 bits: the variance is 1,250,000,000.
        SurvivalCase{"LongRun", 2, {50000, 100000}, 75000, 35355}),
    test::RowName());

TEST(SurvivalStdDev, PopulationOneWithSeveralDeathsDividesByZero)
{
    auto world = MakeWorld();
    world->Population = 1; // lowered during a run in which two agents died
    // The square sum is 34 and the sum 8, so the deviation needs 34 - 64 = -30 over 0.
    RecordDeaths(*world, {3, 5});
    try {
        SurvivalStdDev(*world);
        // FAIL normally records a failure and returns without throwing, so the handler below sees
        // only the error from the call.
        FAIL() << "no error for a non-zero numerator over zero";
    } catch (const FloatDivisionByZeroError& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
}

TEST(ShowRunStats, DivisionErrorEndsTheReportAfterTheMean)
{
    auto world = MakeWorld();
    FakeWindow window;
    world->Population = 1;
    RecordDeaths(*world, {3, 5});
    window.edits[EditId::StdDev] = "";
    EXPECT_THROW(ShowRunStats(*world, window), FloatDivisionByZeroError);
    // The mean, 8 / 1, is written before the deviation is worked out; the throw then skips the
    // pump.
    EXPECT_EQ(window.EditText(EditId::Mean), "8");
    EXPECT_EQ(window.edits.count(EditId::StdDev), 1U);
    EXPECT_EQ(window.EditText(EditId::StdDev), "");
    EXPECT_EQ(window.pumps, 0);
}

TEST(ShowRunStats, FillsTheFieldsAndPumpsOnce)
{
    auto world = MakeWorld();
    FakeWindow window;
    world->BeginFood = 1000;
    world->PresentFood = 333;
    world->Efficiency = 66;
    world->Iterations = 1234;
    world->Days = 2;
    world->Population = 2;
    RecordDeaths(*world, {3, 5});
    ShowRunStats(*world, window);

    const std::vector<std::pair<EditId, std::string>> shown{
        {EditId::BeginFood, "1000"},  {EditId::PresentFood, "333"}, {EditId::Efficiency, "66"},
        {EditId::Iterations, "1234"}, {EditId::Days, "2"},          {EditId::Mean, "4"},
        {EditId::StdDev, "1"}};
    for (const auto& [id, text] : shown) {
        EXPECT_EQ(window.EditText(id), text) << static_cast<int>(id);
    }
    EXPECT_EQ(window.pumps, 1);
}

TEST(ClearStatsFields, BlanksTheNineStatisticsAndPumpsOnce)
{
    FakeWindow window;
    const EditId statistics[] = {EditId::BeginFood,     EditId::PresentFood,   EditId::Efficiency,
                                 EditId::Iterations,    EditId::Mean,          EditId::StdDev,
                                 EditId::MaxGlobalFood, EditId::MinGlobalFood, EditId::Days};
    for (const EditId id : statistics) {
        window.edits[id] = "5";
    }
    ClearStatsFields(window);
    for (const EditId id : statistics) {
        EXPECT_EQ(window.EditText(id), "") << static_cast<int>(id);
    }
    // Delay is not among the statistics, so clearing them must leave its text.
    EXPECT_EQ(window.EditText(EditId::Delay), " 0");
    EXPECT_EQ(window.pumps, 1);
}

TEST(SurvivalSums, DeathInIteration50000AddsTheExactSquare)
{
    auto world = MakeWorld();
    FakeWindow window;
    // A fresh occupancy grid holds 0, the mark of agent 0, in every cell.
    ClearOccupancy(*world);
    world->Population = 1;
    world->Living = 1;
    world->Agents[0] = Agent{5, 5, 1, 0};
    world->Iterations = 50000;
    // StepAgent gets its agent through CurrentAgent and counts Iterations as the time of death.
    world->CurrentAgent = 0;
    StepAgent(*world, window);

    EXPECT_EQ(world->Agents[0].alive, 0);
    EXPECT_EQ(world->SurvivalSum, 50000.0L);
    // 50000 squared is above the 32-bit limit of 2,147,483,647, so a square formed in 32 bits
    // would show here.
    EXPECT_EQ(world->SurvivalSquareSum, 2500000000.0L);
    EXPECT_EQ(SurvivalMean(*world), 50000);
    EXPECT_EQ(SurvivalStdDev(*world), 0);
}

} // namespace
} // namespace morvale
