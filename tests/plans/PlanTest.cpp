// Plans as users write them: every mistake named by key and line before anything runs, the
// expansion of factors into points, and seeds that depend on a run's values alone.
#include "support/NamedRows.hpp"

#include "plans/Plan.hpp"
#include "records/RunSeeds.hpp"
#include "runs/Experiment.hpp"
#include "runs/FreshRun.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;
using test::RowName;
using ::testing::AllOf;
using ::testing::HasSubstr;

// One row is a plan that must be refused and what the refusal must say. The ordinary mistakes and
// the hostile plans share this type and the test body below.
struct PlanErrorRow {
    std::string name;
    // The name goes to the parser beside the text and must come back at the start of the message.
    // Rows named .toml hold TOML and rows named .json hold JSON, so keep the ending and the syntax
    // together.
    std::string file;
    std::string text;
    // Left empty where the fault belongs to the plan as a whole, such as its number of runs or its
    // length.
    std::string where;   // "line N: key"
    std::string problem; // part of the message after it
};

class PlanErrors : public ::testing::TestWithParam<PlanErrorRow> {};

// The place and the problem are matched as two separate parts of the message, so a row need not
// repeat the words between them.
TEST_P(PlanErrors, NameTheKeyAndItsLine)
{
    const PlanErrorRow& row = GetParam();
    try {
        ParsePlan(row.text, row.file);
        // Reached only when the parser returns without throwing. An exception of another type is
        // not caught here and fails the test through the framework.
        FAIL() << "accepted a bad plan";
    } catch (const PlanError& error) {
        EXPECT_THAT(error.what(),
                    AllOf(HasSubstr(row.file + ": " + row.where), HasSubstr(row.problem)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plan, PlanErrors,
    ::testing::Values(
        PlanErrorRow{"UnknownFactor", "p.toml", "[factors]\nration = 3\ncolour = 'red'\n",
                     "line 3: factors.colour", "unknown factor"},
        PlanErrorRow{"UnknownFactorListsTheFactors", "p.toml", "[factors]\nseason = 'fall'\n",
                     "line 2: factors.season",
                     "unknown factor 'season'; choose one of: landscape, move, population, "
                     "patches, width, fall, winter, spring, summer, ration"},
        PlanErrorRow{"UnknownMoveListsTheMoves", "p.toml", "[factors]\nmove = 'fly'\n",
                     "line 2: factors.move",
                     "unknown move rule 'fly'; choose one of: maximum-food, stay-put, random, "
                     "converge, diverge, in-and-maximum, out-and-maximum, daily-in-out-max"},
        PlanErrorRow{"UnknownExperimentKey", "p.toml", "[experiment]\nseed = 1\nrepeats = 2\n",
                     "line 3: experiment.repeats", "unknown key"},
        PlanErrorRow{"UnknownTable", "p.toml", "[experiment]\nseed = 1\n[factor]\nration = 1\n",
                     "line 3: factor", "unknown table"},
        PlanErrorRow{"SeedOfWrongType", "p.toml", "[experiment]\n\nseed = 'seven'\n",
                     "line 3: experiment.seed", "expected an integer, found a string"},
        PlanErrorRow{"RationAsDecimal", "p.toml", "[factors]\nration = [1, 2.5]\n",
                     "line 2: factors.ration", "found a decimal number"},
        PlanErrorRow{"EmptyList", "p.toml", "[factors]\nmove = []\n", "line 2: factors.move",
                     "the list is empty"},
        PlanErrorRow{"RationOutOfRange", "p.toml", "[factors]\nration = [5, 101]\n",
                     "line 2: factors.ration", "101 is out of range (0 to 100)"},
        PlanErrorRow{"RangeBeyondTheRations", "p.toml",
                     "[factors]\nration = { from = 90, to = 120 }\n", "line 2: factors.ration.to",
                     "120 is out of range (0 to 100)"},
        PlanErrorRow{"PopulationOutOfRange", "p.toml", "[factors]\npopulation = 51\n",
                     "line 2: factors.population", "51 is out of range (0 to 50)"},
        PlanErrorRow{"UnknownLandscape", "p.toml", "[factors]\nlandscape = ['cone', 'hill']\n",
                     "line 2: factors.landscape", "unknown landscape 'hill'"},
        PlanErrorRow{"MoveIndexOutOfRange", "p.toml", "[factors]\nmove = 8\n",
                     "line 2: factors.move", "8 is out of range (0 to 7)"},
        PlanErrorRow{"RangeWithoutTo", "p.toml", "[factors]\nration = { from = 1 }\n",
                     "line 2: factors.ration", "needs both from and to"},
        PlanErrorRow{"RangeWithUnknownKey", "p.toml",
                     "[factors]\nration = { from = 1, to = 3, stride = 1 }\n",
                     "line 2: factors.ration.stride", "unknown key"},
        PlanErrorRow{"BackwardRange", "p.toml", "[factors]\nration = { from = 9, to = 3 }\n",
                     "line 2: factors.ration", "the range is empty"},
        PlanErrorRow{"ZeroReplicates", "p.toml", "[experiment]\nreplicates = 0\n",
                     "line 2: experiment.replicates", "0 is out of range"},
        PlanErrorRow{"PictureNotAPath", "p.toml", "[factors]\nsummer = 3\n",
                     "line 2: factors.summer", "expected a picture file's path"},
        PlanErrorRow{"TomlSyntax", "p.toml", "[factors]\nration = [1, 2\n", "line 2",
                     "end-of-file"},
        PlanErrorRow{"JsonUnknownKey", "p.json",
                     "{\n  \"experiment\": {\"seed\": 1},\n  \"factors\": {\n    \"ration\": [1],\n"
                     "    \"rations\": [2]\n  }\n}\n",
                     "line 5: factors.rations", "unknown factor"},
        PlanErrorRow{"JsonWrongType", "p.json", "{\"factors\": {\n\"population\": \"ten\"}}",
                     "line 2: factors.population", "found a string"},
        PlanErrorRow{"JsonSyntax", "p.json", "{\"factors\": {\n\"ration\": [1,,2]}}", "line 2",
                     "syntax error"}),
    RowName());

// Plans written to hurt: each is refused with its key and line before anything is expanded, so
// that a billion values cost no more than one.
std::string Repeated(const std::string& piece, int times)
{
    // The pieces are joined with nothing between them, so each must bring its own dot or newline.
    // A count of zero or less gives an empty string.
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string JsonListOfOnes(std::int64_t count)
{
    std::string text = "{\"factors\": {\"width\": [1";
    for (std::int64_t i = 1; i < count; ++i) {
        text += ",1";
    }
    return text + "]}}";
}

INSTANTIATE_TEST_SUITE_P(
    HostilePlan, PlanErrors,
    ::testing::Values(
        PlanErrorRow{"DeepNestingJson", "p.json",
                     "{\"factors\":\n{\"ration\": " + Repeated("[", 100000) + "1" +
                         Repeated("]", 100000) + "}}",
                     "line 2", "nested more than 16 deep"},
        PlanErrorRow{"DeepNestingToml", "p.toml",
                     "[factors]\nration = " + Repeated("[", 100) + "1" + Repeated("]", 100) + "\n",
                     "line 2", "nested"},
        PlanErrorRow{"DeepTablesToml", "p.toml", "[factors]\n" + Repeated("a.", 5000) + "b = 1\n",
                     "line 2", "nested"},
        PlanErrorRow{"ABillionRations", "p.toml",
                     "[factors]\nration = { from = 1, to = 1000000000 }\n",
                     "line 2: factors.ration.to", "1000000000 is out of range (0 to 100)"},
        PlanErrorRow{"ABillionWidthsJson", "p.json",
                     "{\"factors\": {\"width\": {\"from\": 0,\n\"to\": 1000000}}}",
                     "line 1: factors.width",
                     "the range has 1000001 values; a factor may have at most 100000"},
        PlanErrorRow{"ListLongerThanAFactorMayBe", "p.json", JsonListOfOnes(100001),
                     "line 1: factors.width", "the list has 100001 values"},
        PlanErrorRow{"StepOfZero", "p.toml", "[factors]\nration = { from = 1, to = 9, step = 0 }\n",
                     "line 2: factors.ration.step", "the step is 0"},
        PlanErrorRow{"StepOfTheWrongSignJson", "p.json",
                     "{\"factors\": {\"ration\": {\"from\": 9, \"to\": 1,\n\"step\": -1}}}",
                     "line 2: factors.ration.step", "the step is -1"},
        PlanErrorRow{"NaNRation", "p.toml", "[factors]\nration = nan\n", "line 2: factors.ration",
                     "expected an integer, found a decimal number (nan)"},
        PlanErrorRow{"InfiniteReplicates", "p.toml", "[experiment]\nreplicates = inf\n",
                     "line 2: experiment.replicates", "found a decimal number (inf)"},
        PlanErrorRow{"NegativeInfinityInARange", "p.toml",
                     "[factors]\nration = { from = -inf, to = 3 }\n", "line 2: factors.ration.from",
                     "found a decimal number (-inf)"},
        PlanErrorRow{"NumberTooLargeJson", "p.json", "{\"factors\": {\n\"ration\": 1e400}}",
                     "line 2", "number overflow"},
        PlanErrorRow{"DuplicateKeyToml", "p.toml", "[factors]\nration = 1\nration = 2\n", "line 3",
                     "ration"},
        PlanErrorRow{"DuplicateKeyJson", "p.json", "{\"factors\": {\"ration\": 1,\n\"ration\": 2}}",
                     "line 2: factors.ration", "the key is given twice"},
        PlanErrorRow{"DuplicateTableJson", "p.json",
                     "{\"factors\": {\"ration\": 1},\n\"factors\": {\"ration\": 2}}",
                     "line 2: factors", "the key is given twice"},
        PlanErrorRow{"UnknownFactorJson", "p.json", "{\"factors\": {\n\"rain\": 3}}",
                     "line 2: factors.rain", "unknown factor"},
        PlanErrorRow{"TableForAList", "p.toml", "[factors]\nmove = { from = 1, to = 3 }\n",
                     "line 2: factors.move", "expected a value or a list, found a table"},
        PlanErrorRow{"BooleanPopulationJson", "p.json", "{\"factors\": {\n\"population\": true}}",
                     "line 2: factors.population", "found true or false"},
        PlanErrorRow{"NullSeedJson", "p.json", "{\"experiment\": {\n\"seed\": null}}",
                     "line 2: experiment.seed", "found an unsupported value"},
        PlanErrorRow{"PictureAsANumber", "p.toml", "[factors]\nfall = 2.5\n",
                     "line 2: factors.fall", "found a decimal number (2.5)"},
        PlanErrorRow{"AHundredMillionRuns", "p.toml",
                     "[experiment]\nreplicates = 1000000\n[factors]\nration = { from = 1, to = "
                     "100 }\n",
                     "", "more than 1000000 runs (ration 100 x replicates 1000000)"},
        PlanErrorRow{"ManyFactorsMultiplied", "p.toml",
                     "[factors]\nration = { from = 0, to = 100 }\npopulation = { from = 0, to = "
                     "50 }\nwidth = { from = 0, to = 99999 }\n",
                     "", "more than 1000000 runs (population 51 x width 100000 x ration 101)"},
        PlanErrorRow{"LongerThanAPlanMayBe", "p.toml",
                     "[factors]\n" + Repeated("# a comment to make the plan long\n", 40000), "",
                     "longer than 1048576 bytes"}),
    RowName());

// A picture named by a plan is checked before it is read: a folder or a device (which would
// never end) is refused with the key and line that named it, and the loader is never called.
TEST(Plan, APictureThatIsAFolderOrADeviceIsRefusedUnreadWithItsKeyAndLine)
{
    // Both paths must exist on the machine that runs the test, which ties it to Unix-like systems.
    for (const std::string path : {"/tmp", "/dev/zero"}) {
        const Plan plan =
            ParsePlan("[factors]\nlandscape = 'fall'\n\nfall = ['" + path + "']\n", "p.toml");
        int loads = 0;
        // Counts its calls and returns an empty picture, so a call would not fail by itself but
        // would show in the count.
        const PictureLoader loader = [&loads](const std::string&) {
            ++loads;
            return Picture();
        };
        try {
            const PreparedExperiment experiment(plan, loader);
            FAIL() << "accepted " << path;
        } catch (const PlanError& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("p.toml: line 4: factors.fall: "),
                                            HasSubstr("the picture " + path + " is"),
                                            HasSubstr("not a picture file")));
        }
        // Checked after the catch, so a loader called before the refusal is noticed too.
        EXPECT_EQ(loads, 0) << path;
    }
}

// The step of 4 gives the rations 2, 6 and 10, so there are 2 landscapes x 2 populations x 3
// rations = 12 points. A point's number is landscape * 6 + population * 3 + ration, each counted
// by its place in its list.
TEST(Plan, ExpandsFactorsIntoPointsWithTheRationVaryingFastest)
{
    const Plan plan = ParsePlan("[experiment]\nreplicates = 3\n[factors]\n"
                                "landscape = ['cone', 'funnel']\nmove = 2\n"
                                "ration = { from = 2, to = 10, step = 4 }\npopulation = [5, 9]\n",
                                "p.toml");
    // Stops the test on a wrong count, because the points read below go up to number 11. With 3
    // replicates the 12 points make 36 runs.
    ASSERT_EQ(PointCount(plan), 2 * 3 * 2);
    EXPECT_EQ(RunCount(plan), 36);
    const PlanPoint first = PointAt(plan, 0);
    EXPECT_EQ(first.landscape, 7);
    EXPECT_EQ(first.move, 2);
    EXPECT_EQ(first.population, 5);
    EXPECT_EQ(first.ration, 2);
    EXPECT_EQ(PointAt(plan, 1).ration, 6);
    EXPECT_EQ(PointAt(plan, 2).ration, 10);
    // Point 3 is the first after the three rations are used up, so the population moves on to its
    // second value.
    EXPECT_EQ(PointAt(plan, 3).population, 9);
    // Point 11 is 1 * 6 + 1 * 3 + 2, the last value of each list.
    const PlanPoint last = PointAt(plan, 11);
    EXPECT_EQ(last.landscape, 8);
    EXPECT_EQ(last.population, 9);
    EXPECT_EQ(last.ration, 10);
}

// The largest step there is: the range holds its first value only, and no value past it is
// ever computed (that sum would overflow).
TEST(Plan, AStepBeyondTheRangeGivesItsFirstValueAlone)
{
    // The step is the largest signed 64-bit integer, so it can still be written as a TOML integer.
    // Adding it to 5 would pass the limit of the type, and signed overflow is undefined behaviour
    // in C++.
    const Plan plan = ParsePlan(
        "[factors]\nration = { from = 5, to = 9, step = 9223372036854775807 }\n", "p.toml");
    // The end of a range is included only when a step lands on it, so 9 is not in the list.
    EXPECT_EQ(plan.factors.ration, std::vector<std::int32_t>{5});
}

TEST(Plan, TomlAndJsonOfTheSameMeaningShareTheHashAndCommentsDoNotChangeIt)
{
    const Plan toml = ParsePlan("# mine\n[experiment]\nseed = 4\n[factors]\nration = [1, 2]\n"
                                "landscape = 'cone'\n",
                                "a.toml");
    // The tables and keys stand in another order here and the landscape is given as 7 instead of
    // 'cone'. Equal hashes therefore mean that the hash is made from what the plan says and not
    // from its text.
    const Plan json = ParsePlan(
        R"({"factors": {"landscape": 7, "ration": [1, 2]}, "experiment": {"seed": 4}})", "a.json");
    EXPECT_EQ(toml.hash, json.hash);
    // Differs from the first plan in the seed alone, apart from the comment that must not count.
    const Plan other = ParsePlan("[experiment]\nseed = 5\n[factors]\nration = [1, 2]\n"
                                 "landscape = 'cone'\n",
                                 "a.toml");
    EXPECT_NE(toml.hash, other.hash);
    // Leading zeros belong to the sixteen characters: the hash expected in the design tests starts
    // with one.
    EXPECT_EQ(toml.hash.size(), 16U);
}

TEST(Plan, TheTemplateIsAValidPlan)
{
    const Plan plan = ParsePlan(PlanTemplate(), "template.toml");
    // The template makes 144 runs. This number and the bound below are written out, so a change to
    // the template has to be repeated here.
    EXPECT_EQ(RunCount(plan), 2 * 2 * 12 * 3);
    EXPECT_EQ(plan.maxIterations, 2000000);
}

// The bound is there for runs that never end (ration 0); the template's own runs must end well
// before it, or its summary would be of capped runs. Its lowest ration runs longest.
TEST(Plan, TheTemplatesLongestRunsEndWellBeforeItsBound)
{
    const Plan plan = ParsePlan(PlanTemplate(), "template.toml");
    // The value is read through the optional further down, which is undefined when it is empty, so
    // the test must stop here without one.
    ASSERT_TRUE(plan.maxIterations.has_value());
    // Looks for the smallest value instead of taking the first, so the template may list its
    // rations in any order.
    const std::int32_t lowestRation =
        *std::min_element(plan.factors.ration.begin(), plan.factors.ration.end());
    // One runner serves all the runs in turn, while the settings start afresh at each point so
    // that nothing carries over from the point before.
    FreshRunner runner;
    int runs = 0;
    for (std::int64_t point = 0; point < PointCount(plan); ++point) {
        FreshRunSettings settings;
        settings.point = PointAt(plan, point);
        if (settings.point.ration != lowestRation) {
            continue;
        }
        settings.maxIterations = plan.maxIterations;
        // Replicates count from 1 and the count itself is included. The number goes into the seed,
        // so each replicate is a run of its own.
        for (std::int32_t replicate = 1; replicate <= plan.replicates; ++replicate) {
            settings.seed = ExperimentRunSeed(plan.seed, settings.point, replicate);
            const RunFigures figures = runner.Run(settings);
            EXPECT_FALSE(figures.hitMaxIterations) << "point " << point;
            // A fifth of the bound of 2000000 is 400000 iterations. The margin makes the test fail
            // while runs are still far from being capped.
            EXPECT_LT(figures.iterations, *plan.maxIterations / 5) << "point " << point;
            ++runs;
        }
    }
    // Guards against a loop that skipped everything, in which case none of the checks above would
    // have run. Four points have the lowest ration, each run once per replicate.
    EXPECT_EQ(runs, 2 * 2 * plan.replicates);
}

// Both plans hold the same four pairs of values with both lists reversed, and neither sets a seed,
// so they share the default one.
TEST(Plan, ARunsSeedDependsOnItsValuesNotOnWhereTheyStandInThePlan)
{
    const Plan forward =
        ParsePlan("[factors]\nlandscape = ['cone', 'funnel']\nration = [3, 4]\n", "p.toml");
    const Plan backward =
        ParsePlan("[factors]\nlandscape = ['funnel', 'cone']\nration = [4, 3]\n", "p.toml");
    std::set<std::int64_t> seeds;
    for (std::int64_t point = 0; point < PointCount(forward); ++point) {
        const PlanPoint values = PointAt(forward, point);
        const std::int64_t seed = ExperimentRunSeed(forward.seed, values, 1);
        // Reversing both lists turns point p into point 3 - p. Point 1 forward is the cone with
        // ration 4, which is point 2 backward.
        EXPECT_EQ(seed, ExperimentRunSeed(backward.seed, PointAt(backward, 3 - point), 1));
        EXPECT_GE(seed, 0);
        // A seed is held in 64 bits but must fit in an unsigned 32-bit number.
        EXPECT_LE(seed, 0xFFFFFFFFLL);
        seeds.insert(seed);
        // The second replicate of the same point must have a seed of its own, though all the
        // factor values are equal.
        seeds.insert(ExperimentRunSeed(forward.seed, values, 2));
    }
    // Four points with two replicates each give 8 seeds, and the set would be smaller if two of
    // them were equal.
    EXPECT_EQ(seeds.size(), 8U) << "two runs share a seed";
}

} // namespace
} // namespace morvale
