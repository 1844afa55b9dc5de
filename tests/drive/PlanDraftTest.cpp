// The plan editor's model without a window: what it writes is the plan it was read from (same
// hash), its run count, and each bad entry refused at its own field with the reader's reason.
#include "drive/PlanDraft.hpp"

#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvale::drive {
namespace {

// Two aims, a quantile, and the method, the seed and the generation size left to their
// defaults (the seed is the experiment's).
const char* const FrontSearchText =
    "[experiment]\nseed = 4\n[factors]\npopulation = { from = 1, to = 30 }\n"
    "ration = [1, 5, 9]\n[search]\nminimise = \"days\"\nmaximise = \"efficiency\"\n"
    "statistic = \"quantile\"\nquantile = 0.25\ngenerations = 3\ngeneration_size = 8\n";

// One plan text for the round trip. The name ends the test's name, so it must be unique and hold
// only letters and digits.
struct PlanCase {
    const char* name;
    std::string text;
};

class PlanRoundTripTest : public ::testing::TestWithParam<PlanCase> {};

// Read, made a draft, written and read again: the same plan, by the hash that the store keeps.
TEST_P(PlanRoundTripTest, SavedDraftKeepsThePlanHash)
{
    const Plan original = ParsePlan(GetParam().text, "original.toml");
    const PlanDraft draft = DraftOfPlan(original);
    const std::string saved = PlanToml(draft);
    // The two readings are given different file names, yet their hashes must agree, so the hash
    // cannot depend on the name.
    const Plan again = ParsePlan(saved, "saved.toml");
    EXPECT_EQ(again.hash, original.hash) << saved;
    EXPECT_EQ(RunCount(again), RunCount(original));
    // And the draft of the saved plan writes the same text: nothing drifts on a second save.
    EXPECT_EQ(PlanToml(DraftOfPlan(again)), saved);
    // The check refuses pictures that are not there: it runs where the named files are.
    const TemporaryFolder pictures;
    // The current folder belongs to the whole process, and the pictures are named by relative
    // paths. It is put back before the assertion below, since a failed ASSERT returns from the
    // test at once, and before the temporary folder is removed.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(pictures.Path());
    // A plan that names no pictures makes no files here.
    for (const std::vector<std::string>& paths : draft.pictures) {
        for (const std::string& path : paths) {
            // The check needs the file to exist, and text that is no real picture satisfies it.
            std::ofstream(path) << "a picture";
        }
    }
    const DraftCheck check = CheckDraft(draft);
    std::filesystem::current_path(before);
    // The conditional guards front(), which must not be called on an empty list.
    ASSERT_TRUE(check.plan.has_value())
        << (check.problems.empty() ? "" : check.problems.front().reason);
    EXPECT_EQ(check.plan->hash, original.hash);
}

// The rows pick spellings that a rewrite could easily lose: a range whose end no step reaches (1
// to 12 by 5 gives 1, 6, 11), a list out of order (width 9, 3, 27), landscapes given by number and
// by name, picture paths with a space, a quote, a backslash and a control character, and a record
// section that asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanRoundTripTest,
    ::testing::Values(
        PlanCase{"Template", PlanTemplate()}, PlanCase{"Defaults", "[experiment]\nseed = 0\n"},
        PlanCase{"ListsRangesAndSteps",
                 "[experiment]\nseed = 99\nreplicates = 2\nmax_iterations = 0\n"
                 "[factors]\nlandscape = [3, \"cone\", 1]\nmove = 2\n"
                 "population = [5, 10]\n"
                 "patches = { from = 1, to = 10, step = 3 }\nwidth = [9, 3, 27]\n"
                 "ration = { from = 0, to = 100, step = 25 }\n"},
        PlanCase{"UnevenRangeEnd", "[factors]\nration = { from = 1, to = 12, step = 5 }\n"},
        PlanCase{"PicturesWithOddPaths", "[factors]\nfall = [\"a b.bmp\", \"q\\\"uote\\\\d.png\"]\n"
                                         "summer = \"s\\u0001.bmp\"\n"},
        PlanCase{"RecordsSeriesAndAgents",
                 "[experiment]\nseed = 5\n[record]\nevery = 250\nagents = true\n"},
        PlanCase{"RecordsNothingButSaysSo", "[record]\nevery = 0\n"},
        PlanCase{"SobolCrossed",
                 "[experiment]\nseed = 3\n[factors]\nlandscape = [\"cone\", \"funnel\"]\n"
                 "population = [5, 10, 20]\nration = { from = 1, to = 10 }\n"
                 "[design]\nkind = \"sobol\"\nsamples = 8\ncross = [\"landscape\"]\n"},
        PlanCase{"Morris", "[factors]\npopulation = [5, 10, 20]\nration = [1, 2, 4, 8]\n"
                           "[design]\nkind = \"morris\"\ntrajectories = 3\nlevels = 4\n"},
        PlanCase{"LatinHypercube", "[factors]\nration = { from = 1, to = 50 }\nwidth = [5, 15]\n"
                                   "[design]\nkind = \"lhs\"\nsamples = 20\n"},
        PlanCase{"SearchTemplate", SearchPlanTemplate()},
        PlanCase{"SearchFrontByQuantileWithDefaults", FrontSearchText},
        PlanCase{"SearchCalibrationWithScales",
                 "[factors]\nration = { from = 1, to = 40 }\n[search]\n"
                 "targets = { efficiency = 60.5, days = 250 }\nscales = { days = 50 }\n"
                 "evaluations = 40\ngeneration_size = 10\nseed = 11\n"}),
    [](const ::testing::TestParamInfo<PlanCase>& row) { return std::string(row.param.name); });

TEST(PlanDraftFileTest, LoadThenSaveThenLoadKeepsThePlan)
{
    const TemporaryFolder folder;
    const std::string first = folder.File("first.toml");
    const std::string second = folder.File("second.toml");
    WriteBytes(first, PlanTemplate());
    // The second path has no file yet, so SaveDraft must create it; the hash is then taken from
    // the bytes on disk.
    SaveDraft(LoadDraft(first), second);
    EXPECT_EQ(ParsePlan(ReadBytes(second), second).hash, ParsePlan(PlanTemplate(), first).hash);
    // A missing file is reported as a PlanError, the same type that a refused plan throws.
    EXPECT_THROW(LoadDraft(folder.File("missing.toml")), PlanError);
}

// The editor changes a search plan's factors and experiment around its [search]; the plan saved
// back is the same search over the new factors.
TEST(PlanDraftFileTest, EditedSearchPlanKeepsItsSearch)
{
    const TemporaryFolder folder;
    const std::string path = folder.File("search.toml");
    WriteBytes(path, FrontSearchText);
    const Plan original = ParsePlan(FrontSearchText, path);
    PlanDraft draft = LoadDraft(path);
    // Gives 2, 4 and so on to 20, ten values in place of the 1 to 30 read from the file.
    draft.population = "2 to 20 step 2";
    // Changes the experiment's seed only. The search had no seed of its own and took 4 from the
    // experiment when read; the draft must hold on to that 4, or the saved search would follow the
    // new seed and become a different search.
    draft.seed = "40";
    SaveDraft(draft, path);
    const Plan saved = ParsePlan(ReadBytes(path), path);
    ASSERT_TRUE(saved.search.has_value());
    EXPECT_EQ(SearchHashText(*saved.search), SearchHashText(*original.search));
    EXPECT_EQ(saved.search->seed, 4);
    EXPECT_EQ(saved.seed, 40);
    EXPECT_EQ(saved.factors.population.size(), 10U);
    EXPECT_EQ(saved.replicates, original.replicates);
    // New factors and a new seed make another plan, even though the search in it is the same.
    EXPECT_NE(saved.hash, original.hash);
    // 32 x 4 is 128 and 5 x 8 is 40, together 168.
    EXPECT_EQ(CheckDraft(draft).RunCountText(),
              "a search of at most 168 runs = 32 evaluations x 4 replicates and a re-check of "
              "5 x 8 replicates");
}

struct CountCase {
    const char* name;
    const char* ration;
    std::vector<std::int32_t> landscapes;
    const char* replicates;
    const char* expected;
};

class RunCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(RunCountTest, ShowsRunsAsPointsTimesReplicates)
{
    // Only three entries are set; the other factors keep the draft's defaults, which add one value
    // each, as the row with 1 point shows.
    PlanDraft draft;
    draft.ration = GetParam().ration;
    draft.landscapes = GetParam().landscapes;
    draft.replicates = GetParam().replicates;
    EXPECT_EQ(CheckDraft(draft).RunCountText(), GetParam().expected);
}

// Points are the product of the numbers of values: 1 to 12 gives 12 rations, two landscapes make
// 24 points, and 3 replicates make 72 runs. The range 0 to 100 step 10 includes both ends, hence
// 11. A count of one takes the singular.
INSTANTIATE_TEST_SUITE_P(
    Drafts, RunCountTest,
    ::testing::Values(
        CountCase{"OnePoint", "1", {0}, "1", "1 run = 1 point x 1 replicate"},
        CountCase{"RangeByListByReplicates",
                  "1 to 12",
                  {0, 1},
                  "3",
                  "72 runs = 24 points x 3 replicates"},
        CountCase{"SteppedRange",
                  "0 to 100 step 10",
                  {5},
                  "1000",
                  "11,000 runs = 11 points x 1,000 replicates"},
        CountCase{"ListWithSpaces", " 1 , 2,3 ", {0}, "2", "6 runs = 3 points x 2 replicates"}),
    [](const ::testing::TestParamInfo<CountCase>& row) { return std::string(row.param.name); });

TEST(GroupedNumberTest, GroupsThousandsWithCommas)
{
    EXPECT_EQ(GroupedNumber(0), "0");
    EXPECT_EQ(GroupedNumber(999), "999");
    EXPECT_EQ(GroupedNumber(1000), "1,000");
    EXPECT_EQ(GroupedNumber(123456), "123,456");
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    EXPECT_EQ(GroupedNumber(-1234567), "-1,234,567");
    // The minus sign is not a digit to be grouped: -100 has four characters but must not become
    // -,100.
    EXPECT_EQ(GroupedNumber(-100), "-100");
}

struct ProblemCase {
    const char* name;
    // Breaks a default draft in one way. A plain function pointer is enough, since the lambdas in
    // the rows capture nothing.
    void (*spoil)(PlanDraft&);
    DraftField field;
    const char* reason; // a part of the reader's words
};

class DraftProblemTest : public ::testing::TestWithParam<ProblemCase> {};

// The reason stands at the spoilt field alone, and there is no plan to start.
TEST_P(DraftProblemTest, MarksTheFieldWithTheReadersReason)
{
    // A default draft must be free of problems itself, or the count of one below would fail.
    PlanDraft draft;
    GetParam().spoil(draft);
    const DraftCheck check = CheckDraft(draft);
    EXPECT_FALSE(check.plan.has_value());
    ASSERT_EQ(check.problems.size(), 1U) << PlanToml(draft);
    EXPECT_EQ(check.problems.front().field, GetParam().field);
    EXPECT_NE(check.problems.front().reason.find(GetParam().reason), std::string::npos)
        << check.problems.front().reason;
    // The reason is the user's, not the draft's: no made-up file name or line in it.
    EXPECT_EQ(check.problems.front().reason.find("draft.toml"), std::string::npos);
    EXPECT_EQ(check.problems.front().reason.find("line "), std::string::npos);
    // With no plan to count, the run count text gives the reason instead.
    EXPECT_EQ(check.RunCountText(), check.problems.front().reason);
}

// Each row names the field that must carry the blame. In "1, 200" the 1 is good and the message
// names 200; a population of blanks is read as an empty list, just as a draft with no landscape
// chosen is.
INSTANTIATE_TEST_SUITE_P(
    Drafts, DraftProblemTest,
    ::testing::Values(
        ProblemCase{"RationAboveItsLimit", [](PlanDraft& d) { d.ration = "1, 200"; },
                    FactorField(Factor::Ration), "200 is out of range (0 to 100)"},
        ProblemCase{"RationNotANumber", [](PlanDraft& d) { d.ration = "ten"; },
                    FactorField(Factor::Ration), "expected an integer"},
        ProblemCase{"EmptyPopulation", [](PlanDraft& d) { d.population = "  "; },
                    FactorField(Factor::Population), "the list is empty"},
        ProblemCase{"RangeDownwards", [](PlanDraft& d) { d.width = "10 to 5"; },
                    FactorField(Factor::Width), "the range is empty"},
        ProblemCase{"RangeStepZero", [](PlanDraft& d) { d.patches = "1 to 5 step 0"; },
                    FactorField(Factor::Patches), "the step is 0"},
        ProblemCase{"NoLandscapeChosen", [](PlanDraft& d) { d.landscapes.clear(); },
                    FactorField(Factor::Landscape), "the list is empty"},
        ProblemCase{"NoReplicates", [](PlanDraft& d) { d.replicates = "0"; },
                    DraftField::Replicates, "out of range"},
        ProblemCase{"NegativeSeed", [](PlanDraft& d) { d.seed = "-1"; }, DraftField::Seed,
                    "out of range"},
        ProblemCase{"HugeMaxIterations", [](PlanDraft& d) { d.maxIterations = "99999999999"; },
                    DraftField::MaxIterations, "out of range"},
        ProblemCase{"RecordEveryNegative",
                    [](PlanDraft& d) {
                        d.record = true;
                        d.recordEvery = "-5";
                    },
                    DraftField::RecordEvery, "out of range"},
        ProblemCase{"TooManyRuns",
                    [](PlanDraft& d) {
                        // 51 populations x 101 rations x 1000 replicates is 5,151,000 runs, over
                        // the 1,000,000 allowed. Each entry is valid alone, so the problem belongs
                        // to the whole plan and not to one field.
                        d.population = "0 to 50";
                        d.ration = "0 to 100";
                        d.replicates = "1000";
                    },
                    DraftField::Whole, "more than 1000000 runs"},
        ProblemCase{"MissingPicture",
                    [](PlanDraft& d) {
                        d.landscapes = {11};
                        // The first picture list is the one whose faults are shown at Fall.
                        d.pictures[0] = {"/nonexistent/fall.bmp"};
                    },
                    FactorField(Factor::Fall), "fall: there is no file /nonexistent/fall.bmp"},
        ProblemCase{"DesignThatSamplesNothing",
                    [](PlanDraft& d) {
                        // The factors stay as the default draft has them, which leaves the design
                        // nothing to sample, so the fault is put on the design and not on a
                        // factor.
                        d.design.kind = DesignKind::LatinHypercube;
                        d.design.samples = 10;
                    },
                    DraftField::Design, "samples no factor"}),
    [](const ::testing::TestParamInfo<ProblemCase>& row) { return std::string(row.param.name); });

// The lab's first plan is the command line's template, whose runs all end within its bound.
TEST(TemplateDraftTest, IsTheCommandLinesTemplatePlan)
{
    const DraftCheck check = CheckDraft(TemplateDraft());
    ASSERT_TRUE(check.plan.has_value()) << check.RunCountText();
    EXPECT_EQ(check.plan->hash, ParsePlan(PlanTemplate(), "template.toml").hash);
}

TEST(DraftProblemsTest, EveryBadFieldIsMarkedAtOnce)
{
    // Three entries are wrong together: 101 is over the ration limit of 100, "x" is no number and
    // 99 is out of range for a move. The check must go on past the first to mark all three.
    PlanDraft draft;
    draft.ration = "101";
    draft.seed = "x";
    draft.moves = {99};
    const DraftCheck check = CheckDraft(draft);
    EXPECT_FALSE(check.plan.has_value());
    EXPECT_TRUE(check.ProblemOf(FactorField(Factor::Ration)).has_value());
    EXPECT_TRUE(check.ProblemOf(DraftField::Seed).has_value());
    ASSERT_TRUE(check.ProblemOf(FactorField(Factor::Move)).has_value());
    // The assertion above makes sure there is a value, since dereferencing an empty optional is
    // undefined.
    EXPECT_NE(check.ProblemOf(FactorField(Factor::Move))->find("99 is out of range"),
              std::string::npos)
        << *check.ProblemOf(FactorField(Factor::Move));
    EXPECT_FALSE(check.ProblemOf(FactorField(Factor::Population)).has_value());
    // Exactly three, so no good field is marked and no extra problem is put on the whole plan.
    EXPECT_EQ(check.problems.size(), 3U);
}

// The reader names a fault by a key, and several keys can share one field of the draft. A deeper
// key such as factors.ration.step falls to its factor, record.agents shares the field of the
// recording interval, and a key with no field of its own, such as factors.colour or "the plan",
// goes to the whole.
TEST(DraftFieldTest, KeysOfTheReaderNameTheirFields)
{
    const std::vector<std::pair<std::string, DraftField>> keys{
        {"experiment.seed", DraftField::Seed},
        {"experiment.max_iterations", DraftField::MaxIterations},
        {"factors.ration.step", FactorField(Factor::Ration)},
        {"factors.winter", FactorField(Factor::Winter)},
        {"factors.population", FactorField(Factor::Population)},
        {"record.agents", DraftField::RecordEvery},
        {"design.samples", DraftField::Design},
        {"factors.colour", DraftField::Whole},
        {"the plan", DraftField::Whole}};
    for (const auto& [key, field] : keys) {
        EXPECT_EQ(FieldOfKey(key), field) << key;
    }
}

} // namespace
} // namespace morvale::drive
