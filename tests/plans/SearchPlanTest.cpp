// Search plans as users write them: each mistake of the [search] table named by key and line,
// the same search read from TOML and JSON, and the run slots a search's points get.
#include "support/NamedRows.hpp"

#include "plans/Plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace morvale {
namespace {

using test::PrintTo;
using test::RowName;
using ::testing::AllOf;
using ::testing::HasSubstr;

const std::string Factors = "[factors]\nration = { from = 1, to = 9 }\npopulation = [2, 4]\n";

struct SearchErrorRow {
    std::string name;
    std::string search; // the [search] table's lines, from line 5 on
    std::string where;
    // May stand anywhere in the message, so a row quotes just the part that tells its mistake from
    // the others.
    std::string problem;
};

class SearchErrors : public ::testing::TestWithParam<SearchErrorRow> {};

// Place and problem are both looked for in one message, so a right complaint about the wrong key
// or line still fails. An exception of another type is not caught here and fails the test too.
TEST_P(SearchErrors, NameTheKeyAndItsLine)
{
    const SearchErrorRow& row = GetParam();
    try {
        ParsePlan(Factors + "[search]\n" + row.search, "s.toml");
        // Reached only when the bad text was parsed without a throw; FAIL then ends the test body.
        FAIL() << "accepted a bad search";
    } catch (const PlanError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("s.toml: " + row.where), HasSubstr(row.problem)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchErrors,
    ::testing::Values(
        SearchErrorRow{"UnknownOutcome", "maximise = 'happiness'\nevaluations = 40\n",
                       "line 5: search.maximise", "unknown outcome 'happiness'"},
        SearchErrorRow{"WallTimeIsNoGoal", "minimise = 'wall_seconds'\nevaluations = 40\n",
                       "line 5: search.minimise", "unknown outcome 'wall_seconds'"},
        SearchErrorRow{"TargetOutOfRange", "targets = { efficiency = 140 }\nevaluations = 40\n",
                       "line 5: search.targets.efficiency", "140 is out of range (0 to 100)"},
        SearchErrorRow{"NegativeTarget", "targets = { days = -3 }\nevaluations = 40\n",
                       "line 5: search.targets.days", "out of range"},
        SearchErrorRow{"ScaleWithoutTarget",
                       "targets = { days = 30 }\nscales = { efficiency = 2 }\nevaluations = 40\n",
                       "line 6: search.scales.efficiency", "no target names efficiency"},
        SearchErrorRow{"BudgetZero", "maximise = 'days'\nevaluations = 0\n",
                       "line 6: search.evaluations", "less than two generations"},
        SearchErrorRow{"BudgetBeyondTheLimit",
                       "maximise = 'days'\nevaluations = 400000\nreplicates = 4\n",
                       "line 6: search.evaluations", "a plan may make at most 1000000"},
        SearchErrorRow{"NoBudget", "maximise = 'days'\n", "line 4: search", "give the budget"},
        SearchErrorRow{"BudgetTwice", "maximise = 'days'\nevaluations = 40\ngenerations = 3\n",
                       "line 7: search.generations", "give the budget once"},
        SearchErrorRow{"NothingSought", "evaluations = 40\n", "line 4: search",
                       "give what to seek"},
        SearchErrorRow{"GoalsAndTargets",
                       "maximise = 'days'\ntargets = { days = 3 }\nevaluations = 40\n",
                       "line 4: search", "not both"},
        SearchErrorRow{
            "AntColonyTakesOneObjective",
            "maximise = ['days', 'efficiency']\nmethod = 'ant-colony'\nevaluations = 40\n",
            "line 6: search.method", "seeks one objective"},
        SearchErrorRow{"Nsga2NeedsTwoObjectives",
                       "maximise = 'days'\nmethod = 'nsga2'\nevaluations = 40\n",
                       "line 6: search.method", "needs two objectives"},
        SearchErrorRow{
            "Nsga2GenerationSize",
            "maximise = ['days', 'efficiency']\ngeneration_size = 10\nevaluations = 40\n",
            "line 6: search.generation_size", "multiple of 4"},
        SearchErrorRow{"UnknownMethod",
                       "maximise = 'days'\nmethod = 'annealing'\nevaluations = 40\n",
                       "line 6: search.method", "unknown search method 'annealing'"},
        SearchErrorRow{"UnknownKey", "maximise = 'days'\nevaluations = 40\nbudget = 3\n",
                       "line 7: search.budget", "unknown key"}),
    RowName());

// Only the exception's type is checked, not its message. Keep the rest of each text valid when
// changing it, or the throw may come from another mistake than the one meant.
TEST(SearchPlan, RefusesWhatASearchCannotTake)
{
    // Shared by all three texts, so what they differ in is the part that stands before it.
    const std::string search = "[search]\nmaximise = 'days'\nevaluations = 40\n";
    // The only factor is fixed at one value, which leaves the search nothing to vary.
    EXPECT_THROW(ParsePlan("[factors]\nration = 3\n" + search, "s.toml"), PlanError);
    EXPECT_THROW(ParsePlan("[experiment]\nreplicates = 3\n" + Factors + search, "s.toml"),
                 PlanError);
    // A design lists its own points, here 4 samples, while a search finds its points as it goes;
    // one plan cannot hold both.
    EXPECT_THROW(ParsePlan(Factors + "[design]\nkind = 'lhs'\nsamples = 4\n" + search, "s.toml"),
                 PlanError);
}

// The hash must come from what the plan says and not from how it is written: syntax, line breaks
// and file name all differ between the two texts, yet the hashes must agree.
TEST(SearchPlan, ReadsTheSameFromTomlAndJson)
{
    const Plan toml = ParsePlan(Factors + "[search]\ntargets = { efficiency = 60, days = 250 }\n"
                                          "scales = { days = 50 }\nevaluations = 40\n"
                                          "replicates = 3\nrecheck_replicates = 5\n",
                                "s.toml");
    // Both texts list efficiency before days, so finding days first in the parsed targets shows
    // that they were put in order by name.
    const Plan json = ParsePlan(
        R"({"factors": {"ration": {"from": 1, "to": 9}, "population": [2, 4]},
            "search": {"targets": {"efficiency": 60, "days": 250}, "scales": {"days": 50},
                       "evaluations": 40, "replicates": 3, "recheck_replicates": 5}})",
        "s.json");
    EXPECT_EQ(toml.hash, json.hash);
    // Both assertions guard what follows: without a search the dereference, and with fewer than
    // two targets the indexing, would be undefined behaviour.
    ASSERT_TRUE(toml.search);
    ASSERT_EQ(toml.search->targets.size(), 2U);
    // By name: days, then efficiency, whose scale is the target itself by default.
    EXPECT_EQ(toml.search->targets[0].outcome, "days");
    // The scale given in the table wins over the default, which would have been the target, 250.
    EXPECT_DOUBLE_EQ(toml.search->targets[0].scale, 50);
    EXPECT_DOUBLE_EQ(toml.search->targets[1].scale, 60);
    // Run slots per point: the search's replicates, then the re-check's fresh ones.
    EXPECT_EQ(toml.replicates, 8);
    EXPECT_EQ(PointCount(toml), 0); // no candidate before the search lists one
    // Differs from the first text in one number, efficiency 61 instead of 60, and that must be
    // enough to change the hash.
    const Plan other = ParsePlan(Factors + "[search]\ntargets = { efficiency = 61, days = 250 }\n"
                                           "scales = { days = 50 }\nevaluations = 40\n"
                                           "replicates = 3\nrecheck_replicates = 5\n",
                                 "s.toml");
    EXPECT_NE(toml.hash, other.hash);
}

} // namespace
} // namespace morvale
