// The plan's timing: as many runs timed as asked (never more than the plan has), a run cut at
// the time limit counted at least as long as the limit, durations written for people, and the
// rate and time left that the command line and the lab show.
#include "drive/PlanTiming.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace morvale::drive {
namespace {

Plan PlanOf(const std::string& text)
{
    return ParsePlan(text, "timing.toml");
}

TEST(PlanTimingTest, TimesTheRunsAskedForAndNoMoreThanThePlanHas)
{
    const PreparedExperiment two(PlanOf("[experiment]\nreplicates = 2\n[factors]\nlandscape = "
                                        "\"cone\"\nration = 20\n"),
                                 {});
    EXPECT_EQ(CalibratePlan(two, 5, std::chrono::seconds(10)).runsTimed, 2);
    EXPECT_EQ(CalibratePlan(two, 1, std::chrono::seconds(10)).runsTimed, 1);
    EXPECT_EQ(CalibratePlan(two, 0, std::chrono::seconds(10)).runsTimed, 0);
}

// At ration 0 nobody starves: the run would go on to its bound, and a run cut short is scaled
// to it, so it counts at least its limit and far more than the part that ran.
TEST(PlanTimingTest, ARunCutAtTheLimitIsScaledToItsBound)
{
    const PreparedExperiment endless(
        PlanOf("[experiment]\nmax_iterations = 2000000000\n[factors]\nration = 0\n"), {});
    const std::chrono::milliseconds limit(20);
    const PlanTiming timing = CalibratePlan(endless, 1, limit);
    ASSERT_EQ(timing.runsTimed, 1);
    EXPECT_GE(timing.secondsPerRun, std::chrono::duration<double>(limit).count());
    EXPECT_DOUBLE_EQ(EstimatedSeconds(timing, 10, 2), 5 * timing.secondsPerRun);
}

TEST(PlanTimingTest, DurationsReadAsPeopleSayThem)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0.4, "under a second"},
        {1.0, "about 1 s"},
        {59.4, "about 59 s"},
        {68.0, "about 1 min 08 s"},
        {3599.0, "about 59 min 59 s"},
        {3600.0 * 2 + 5 * 60 + 20, "about 2 h 05 min"},
        {-1.0, "unknown"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DurationText(seconds), text) << seconds;
    }
}

TEST(PlanTimingTest, RateAndTimeLeftNeedTimeAndRuns)
{
    const RunRate going = RateAndTimeLeft(30, 12.0, 50);
    EXPECT_DOUBLE_EQ(going.perSecond, 2.5);
    ASSERT_TRUE(going.secondsLeft.has_value());
    EXPECT_DOUBLE_EQ(*going.secondsLeft, 20.0);
    EXPECT_DOUBLE_EQ(*RateAndTimeLeft(30, 12.0, 0).secondsLeft, 0.0);
    // Nothing finished yet, or no time gone by: no rate, and so no time left.
    for (const RunRate& none : {RateAndTimeLeft(0, 12.0, 50), RateAndTimeLeft(30, 0.0, 50)}) {
        EXPECT_EQ(none.perSecond, 0.0);
        EXPECT_FALSE(none.secondsLeft.has_value());
    }
}

} // namespace
} // namespace morvale::drive
