// The one table of limits as its readers apply it: a plan and drive's checks accept a setting's
// lowest and highest value and refuse the values just past them, with the same ends in the message.
#include "plans/Limits.hpp"
#include "drive/Checks.hpp"
#include "plans/Plan.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morvale {
namespace {

struct LimitsCase {
    std::string name;
    // Points at the shared table entry, so the test follows a changed limit without being edited.
    const SettingLimits* limits;
    std::string planLine; // a plan with "{}" where the value goes
    std::function<void(std::int64_t)> check;
};

// GoogleTest finds this overload by argument type and prints the row's name in messages, not its
// raw bytes.
void PrintTo(const LimitsCase& row, std::ostream* out)
{
    *out << row.name;
}

Plan PlanWith(const std::string& line, std::int64_t value)
{
    std::string text = line;
    // The line must hold "{}": find gives npos otherwise, and replace then throws
    // std::out_of_range.
    text.replace(text.find("{}"), 2, std::to_string(value));
    return ParsePlan(text, "limits.toml");
}

class LimitsTest : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(LimitsTest, ThePlanAndTheDriverTakeTheSameEndsAndRefuseBeyondThem)
{
    const LimitsCase& row = GetParam();
    const SettingLimits& limits = *row.limits;
    for (const std::int64_t end : {limits.lowest, limits.highest}) {
        EXPECT_NO_THROW(PlanWith(row.planLine, end)) << end;
        EXPECT_NO_THROW(row.check(end)) << end;
    }
    const std::string range =
        "(" + std::to_string(limits.lowest) + " to " + std::to_string(limits.highest) + ")";
    // For population, with ends 0 and 50, these are -1 and 51; the 64-bit type has room for the
    // step past either end.
    for (const std::int64_t beyond : {limits.lowest - 1, limits.highest + 1}) {
        // An accepted value reaches ADD_FAILURE, which records the failure and goes on, so the
        // driver is still tried.
        try {
            PlanWith(row.planLine, beyond);
            ADD_FAILURE() << "the plan took " << beyond;
        } catch (const PlanError& error) {
            // The plan's message is searched for a part, such as "51 is out of range (0 to 50)",
            // so the words around it are left open.
            EXPECT_NE(std::string(error.what())
                          .find(std::to_string(beyond) + " is out of range " + range),
                      std::string::npos)
                << error.what();
        }
        try {
            row.check(beyond);
            ADD_FAILURE() << "the driver took " << beyond;
        } catch (const InputError& error) {
            // The driver's message must be the table's refusal word for word.
            EXPECT_EQ(error.what(), limits.Refusal(beyond));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitsTest,
                         ::testing::Values(LimitsCase{"Population", &limits::Population,
                                                      "[factors]\npopulation = {}\n",
                                                      &drive::CheckPopulation},
                                           LimitsCase{"MaxIterations", &limits::MaxIterations,
                                                      "[experiment]\nmax_iterations = {}\n",
                                                      &drive::CheckMaxIterations}),
                         [](const auto& test) { return test.param.name; });

// Pins the literal wording, which the test above cannot do, as it compares with Refusal itself.
// The max_iterations limit has two wordings: -1 gets the short one without a range, 2147483647 the
// one with both ends.
TEST(Limits, TheMessagesSayWhatTheUsersHaveReadBefore)
{
    EXPECT_EQ(limits::Population.Refusal(51), "population must be from 0 to 50 (51 is not)");
    EXPECT_EQ(limits::Jobs.Refusal(0), "jobs must be from 1 to 1024 (0 is not)");
    EXPECT_EQ(limits::MaxIterations.Refusal(-1), "max_iterations must not be negative");
    EXPECT_EQ(limits::MaxIterations.Refusal(2147483647),
              "max_iterations must be from 0 to 2147483646 (2147483647 is not)");
}

} // namespace
} // namespace morvale
