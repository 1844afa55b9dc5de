// Designs as a plan makes them: the unit designs' layouts (Latin strata, Saltelli's matrices,
// Morris steps), the plan's [design] table read into points, and plans without one kept
// exactly as they were, so their stores resume.
#include "support/NamedRows.hpp"

#include "plans/DesignSampling.hpp"
#include "plans/Plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;
using test::RowName;
using ::testing::AllOf;
using ::testing::HasSubstr;

// A value v lies in stratum floor(v * 50), so 0.37 falls in stratum 18. With 50 rows and 50 strata
// to fill, a stratum used twice would leave another one empty.
TEST(UnitDesigns, ALatinHypercubeUsesEveryStratumOfEachDimensionOnce)
{
    const UnitDesign design = LatinHypercube(50, 3, 7);
    for (std::size_t d = 0; d < 3; ++d) {
        std::set<std::int64_t> strata;
        for (std::int64_t row = 0; row < design.rows; ++row) {
            strata.insert(static_cast<std::int64_t>(std::floor(design.At(row, d) * 50)));
        }
        // The set drops repeats, so a shared stratum shows as a size below 50. The two ends matter
        // as well: fifty different whole numbers from 0 to 49 can only be the full run, while a
        // value of 1.0 would give 50.
        EXPECT_EQ(strata.size(), 50U) << "dimension " << d;
        EXPECT_EQ(*strata.begin(), 0);
        EXPECT_EQ(*strata.rbegin(), 49);
    }
}

// The rows come in blocks of n: first A, then B, then one mixed block for each factor. Each mixed
// block is checked cell by cell against the A and B rows it was built from.
TEST(UnitDesigns, SobolMixesTakeOneColumnFromBAndTheRestFromA)
{
    const std::int64_t n = 16;
    const UnitDesign design = SobolSaltelli(n, 3, 2);
    // Three factors give 2 + 3 blocks of 16, or 80 rows. This is an assertion that stops the test,
    // because the loops below index rows by this layout.
    ASSERT_EQ(design.rows, 5 * n);
    std::set<double> distinct;
    for (std::int64_t row = 0; row < n; ++row) {
        for (std::size_t mixed = 0; mixed < 3; ++mixed) {
            // For row 3 and mixed factor 1 this is row 3 * 16 + 3 = 51. Its column 1 must equal
            // row 19, which is in B, and its columns 0 and 2 must equal row 3, which is in A.
            const std::int64_t abRow = (2 + static_cast<std::int64_t>(mixed)) * n + row;
            for (std::size_t column = 0; column < 3; ++column) {
                const std::int64_t from = column == mixed ? n + row : row;
                EXPECT_EQ(design.At(abRow, column), design.At(from, column));
            }
        }
        // Column 0 of both blocks goes into one set, so 32 different values mean that no value of
        // A comes back in B.
        distinct.insert(design.At(row, 0));
        distinct.insert(design.At(n + row, 0));
    }
    // A and B are different points of the sequence.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(2 * n));
    // 16 points of a (shifted) Sobol' sequence put one in each sixteenth of every coordinate.
    for (std::size_t column = 0; column < 3; ++column) {
        std::set<std::int64_t> strata;
        for (std::int64_t row = 0; row < n; ++row) {
            strata.insert(static_cast<std::int64_t>(std::floor(design.At(row, column) * 16)));
        }
        EXPECT_EQ(strata.size(), 16U) << "column " << column;
    }
}

// With 4 factors a trajectory takes 5 rows: a starting point, then one row for each factor moved.
// Rows are compared in neighbouring pairs within a trajectory.
TEST(UnitDesigns, AMorrisTrajectoryMovesEachFactorOnceByDelta)
{
    const std::int32_t levels = 6;
    const UnitDesign design = MorrisTrajectories(10, levels, 4, 1);
    const double delta = MorrisDelta(levels);
    // Six levels between 0 and 1 lie 1/5 apart, so a delta of 3/5 jumps three levels.
    EXPECT_DOUBLE_EQ(delta, 3.0 / 5);
    for (std::int64_t trajectory = 0; trajectory < 10; ++trajectory) {
        std::set<std::size_t> moved;
        for (std::int64_t step = 1; step <= 4; ++step) {
            // The step starts at 1, so row - 1 never reaches back into the trajectory before. For
            // trajectory 2 the pairs run from rows 10 and 11 to rows 13 and 14.
            const std::int64_t row = trajectory * 5 + step;
            int changes = 0;
            for (std::size_t d = 0; d < 4; ++d) {
                const double move = design.At(row, d) - design.At(row - 1, d);
                // The comparison with zero is exact: a factor that stays put must keep the very
                // same value, since even a tiny drift would count as a change and then miss delta.
                if (move != 0) {
                    ++changes;
                    moved.insert(d);
                    EXPECT_NEAR(std::abs(move), delta, 1e-12);
                }
                EXPECT_GE(design.At(row, d), 0);
                EXPECT_LE(design.At(row, d), 1);
            }
            EXPECT_EQ(changes, 1);
        }
        // Each of the four steps changes one factor, so four different factors here mean that none
        // moved twice.
        EXPECT_EQ(moved.size(), 4U);
    }
}

TEST(UnitDesigns, TheSeedAloneDecidesThePoints)
{
    EXPECT_EQ(SobolSaltelli(8, 2, 3).values, SobolSaltelli(8, 2, 3).values);
    EXPECT_NE(SobolSaltelli(8, 2, 3).values, SobolSaltelli(8, 2, 4).values);
    EXPECT_EQ(LatinHypercube(8, 2, 3).values, LatinHypercube(8, 2, 3).values);
    EXPECT_NE(LatinHypercube(8, 2, 3).values, LatinHypercube(8, 2, 4).values);
    EXPECT_EQ(MorrisTrajectories(4, 4, 2, 3).values, MorrisTrajectories(4, 4, 2, 3).values);
    EXPECT_NE(MorrisTrajectories(4, 4, 2, 3).values, MorrisTrajectories(4, 4, 2, 4).values);
}

// This makes 2 landscapes x 2 populations x 5 rations = 20 points. The hash expected below belongs
// to these values, so changing one here breaks that test.
const std::string GridPlan = "[experiment]\nseed = 3\nreplicates = 2\n[factors]\n"
                             "landscape = ['cone', 'funnel']\nration = { from = 1, to = 5 }\n"
                             "population = [5, 10]\n";

// Taken from the plan reader before designs existed: a grid plan's hash and points must stay
// as they were, or the stores it made would be refused as another plan's.
TEST(PlanDesigns, APlanWithoutADesignKeepsItsHashAndPoints)
{
    const Plan plan = ParsePlan(GridPlan, "p.toml");
    EXPECT_EQ(plan.hash, "03bb94de5ba1cc77");
    EXPECT_EQ(plan.designTable, nullptr);
    ASSERT_EQ(PointCount(plan), 20);
    // The ration varies fastest, then the population, then the landscape. Point 7 is 0 * 10 + 1 *
    // 5 + 2: the first landscape, the second population (10) and the third ration (3). The cone is
    // landscape 7.
    EXPECT_EQ(PointAt(plan, 7).ration, 3);
    EXPECT_EQ(PointAt(plan, 7).population, 10);
    EXPECT_EQ(PointAt(plan, 7).landscape, 7);
    // Naming the grid outright must hash the same as leaving the table out.
    const Plan saidGrid = ParsePlan(GridPlan + "[design]\nkind = 'grid'\n", "p.toml");
    EXPECT_EQ(saidGrid.hash, plan.hash);
}

// Only the seed varies between the plans made here, so a difference between two of them comes from
// the seed. The move has a single value and the landscape is crossed, which leaves population and
// ration to be sampled.
std::string SobolPlanSeeded(int seed)
{
    return "[experiment]\nseed = " + std::to_string(seed) +
           "\n[factors]\n"
           "landscape = ['cone', 'funnel']\nration = { from = 0, to = 30 }\n"
           "population = { from = 2, to = 50, step = 2 }\nmove = 'random'\n"
           "[design]\nkind = 'sobol'\nsamples = 32\ncross = ['landscape']\n";
}
const std::string SobolPlan = SobolPlanSeeded(3);

TEST(PlanDesigns, ASobolDesignSamplesTheFactorsLevelsForEveryCrossedValue)
{
    const Plan plan = ParsePlan(SobolPlan, "p.toml");
    ASSERT_NE(plan.designTable, nullptr);
    // Population and ration sampled: 32 x (2 + 2) rows, once per landscape.
    EXPECT_EQ(PointCount(plan), 2 * 32 * 4);
    std::set<std::int32_t> rations;
    for (std::int64_t point = 0; point < PointCount(plan); ++point) {
        const PlanPoint at = PointAt(plan, point);
        EXPECT_EQ(at.landscape, point < 128 ? 7 : 8);
        EXPECT_EQ(at.move, 2);
        // The population's levels are 2, 4, up to 50, so an odd value would mean that the sampling
        // left the listed levels.
        EXPECT_EQ(at.population % 2, 0);
        EXPECT_GE(at.population, 2);
        EXPECT_LE(at.population, 50);
        EXPECT_LE(at.ration, 30);
        rations.insert(at.ration);
        // Each landscape runs the same design rows.
        if (point >= 128) {
            EXPECT_EQ(at.ration, PointAt(plan, point - 128).ration);
        }
    }
    // The ration has 31 levels, 0 to 30, and the design must reach at least 26 of them.
    EXPECT_GT(rations.size(), 25U);
    // The hash knows the design, and the seed moves the points.
    EXPECT_NE(plan.hash, ParsePlan(GridPlan, "p.toml").hash);
    const Plan reseeded = ParsePlan(SobolPlanSeeded(4), "p.toml");
    EXPECT_NE(reseeded.hash, plan.hash);
    // One changed ration is enough, since two different samples can still round to the same level
    // at some points.
    bool moved = false;
    for (std::int64_t point = 0; point < 128; ++point) {
        moved = moved || PointAt(plan, point).ration != PointAt(reseeded, point).ration;
    }
    EXPECT_TRUE(moved);
}

TEST(PlanDesigns, AMorrisDesignReachesTheEndsOfEachRange)
{
    const Plan plan = ParsePlan("[factors]\nration = { from = 1, to = 20 }\npatches = [1, 2, 4]\n"
                                "[design]\nkind = 'morris'\ntrajectories = 10\nlevels = 4\n",
                                "p.toml");
    // Two factors make trajectories of 3 rows, and nothing is crossed.
    EXPECT_EQ(PointCount(plan), 10 * 3);
    std::set<std::int32_t> rations;
    std::set<std::int32_t> patches;
    for (std::int64_t point = 0; point < PointCount(plan); ++point) {
        rations.insert(PointAt(plan, point).ration);
        patches.insert(PointAt(plan, point).patches);
    }
    // Four grid levels of the ration's twenty values: 1, 7 (6.33 rounded), 14 (12.67) and 20.
    EXPECT_EQ(rations, (std::set<std::int32_t>{1, 7, 14, 20}));
    // The same rounding puts four grid levels on three values: positions 0, 0.67, 1.33 and 2
    // become 0, 1, 1 and 2, so the middle value is reached from two levels.
    EXPECT_EQ(patches, (std::set<std::int32_t>{1, 2, 4}));
}

struct DesignErrorRow {
    std::string name;
    std::string text;
    // Must follow the file name in the message directly. Left empty, it only asks that the message
    // holds the file name and its colon.
    std::string where;
    std::string problem;
};

class DesignErrors : public ::testing::TestWithParam<DesignErrorRow> {};

TEST_P(DesignErrors, NameTheKeyAndWhatIsWrong)
{
    const DesignErrorRow& row = GetParam();
    try {
        ParsePlan("[factors]\nration = [1, 2, 3]\n[design]\n" + row.text, "p.toml");
        FAIL() << "accepted a bad design";
    } catch (const PlanError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("p.toml: " + row.where), HasSubstr(row.problem)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlanDesigns, DesignErrors,
    ::testing::Values(
        DesignErrorRow{"UnknownKind", "kind = 'halton'\n", "line 4: design.kind",
                       "unknown design 'halton'"},
        DesignErrorRow{"NoKind", "samples = 4\n", "line 3: design", "give the design's kind"},
        DesignErrorRow{"SobolWithoutSamples", "kind = 'sobol'\n", "line 4: design.kind",
                       "needs samples"},
        DesignErrorRow{"MorrisTakesNoSamples",
                       "kind = 'morris'\nsamples = 4\ntrajectories = 4\nlevels = 4\n",
                       "line 5: design.samples", "does not take this key"},
        DesignErrorRow{"OddLevels", "kind = 'morris'\ntrajectories = 4\nlevels = 5\n",
                       "line 6: design.levels", "an even number"},
        DesignErrorRow{"GridCrosses", "kind = 'grid'\ncross = ['ration']\n", "line 5: design.cross",
                       "a grid crosses every factor"},
        DesignErrorRow{"UnknownCross", "kind = 'lhs'\nsamples = 4\ncross = ['colour']\n",
                       "line 6: design.cross", "unknown factor 'colour'"},
        DesignErrorRow{"NothingSampled", "kind = 'lhs'\nsamples = 4\ncross = ['ration']\n",
                       "design:", "samples no factor"},
        DesignErrorRow{"TooManyRuns", "kind = 'sobol'\nsamples = 900000\n", "",
                       "sobol design 2700000 rows x replicates 1"},
        DesignErrorRow{"UnknownKey", "kind = 'lhs'\nsamples = 4\nseed = 2\n", "line 6: design.seed",
                       "unknown key"}),
    RowName());

} // namespace
} // namespace morvale
