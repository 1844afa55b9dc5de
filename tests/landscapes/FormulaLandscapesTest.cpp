/*
 * Runs the landscape generators through their table, as a program run does, and checks the grids
 * they leave. Formula landscapes are held to known totals, ranges and single cells, which together
 * pin the formula and its rounding. Random ones are checked by seeding and draw order against
 * known raw numbers of the generator. The last test compares each table entry's stated way of
 * filling the grid with what its generator does, since runs skip work on the strength of it.
 */
#include "landscapes/ResourceGenerators.hpp"
#include "support/Cell.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

// These are positions in ResourceGenerators and have to follow its order. Index 9 has no name here
// because it belongs to Patches, which adds to the grid and is looked up directly in the last
// test.
constexpr std::size_t Zero = 0;
constexpr std::size_t Random = 1;
constexpr std::size_t Uniform = 2;
constexpr std::size_t Incline = 3;
constexpr std::size_t Sine = 4;
constexpr std::size_t NoisySine = 5;
constexpr std::size_t InvertedSine = 6;
constexpr std::size_t Cone = 7;
constexpr std::size_t Funnel = 8;
constexpr std::size_t UniformlyOne = 10;

// Gives each test its own world with a fixed clock, so generators that seed themselves from the
// time give the same grid on every run.
class LandscapeTest : public ::testing::Test {
protected:
    void SetUp() override { world->SeedClock = &clock; }

    void Generate(std::size_t index)
    {
        // Runs with default settings and does not clear the grid first, so what a test left in it
        // is still there when the generator starts.
        ResourceGenerators[index].generate(*world, LandscapeSettings{});
    }

    std::int64_t Total() const
    {
        std::int64_t total = 0;
        for (const auto& column : world->ResourceGrid) {
            for (const std::int32_t cell : column) {
                total += cell;
            }
        }
        return total;
    }

    // Declared before the world, which keeps a pointer to it, so that it is destroyed after the
    // world.
    FixedClock clock{1700000000};
    std::unique_ptr<World> world = MakeWorld();
    FakeWindow window;
};

// ---- Totals and ranges, reached through the table as a run reaches them ----

struct FormulaCase {
    // A sum and a range together catch errors that either would let through, such as two cells
    // changing by opposite amounts beyond the limits.
    std::string name;
    std::size_t index;
    std::int64_t total;
    std::int32_t lowest;
    std::int32_t highest;
};

// Uses WithParamInterface because LandscapeTest already derives from Test; TestWithParam would
// bring in a second Test base.
class FormulaLandscape : public LandscapeTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaLandscape, OverwritesEveryCellWithTheKnownTotalAndRange)
{
    const FormulaCase& c = GetParam();
    for (auto& column : world->ResourceGrid) {
        column.fill(-1000); // leftovers of an earlier run must not show through
    }
    Generate(c.index);
    // The limits start at opposite extremes, so the first cell sets both of them. A cell left at
    // -1000 would then show up as the lowest value.
    std::int32_t lowest = INT32_MAX;
    std::int32_t highest = INT32_MIN;
    for (const auto& column : world->ResourceGrid) {
        for (const std::int32_t cell : column) {
            lowest = std::min(lowest, cell);
            highest = std::max(highest, cell);
        }
    }
    EXPECT_EQ(Total(), c.total);
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
}

// Totals cover 160000 cells, so Uniform's 11 in each makes 1760000.
INSTANTIATE_TEST_SUITE_P(Generators, FormulaLandscape,
                         ::testing::Values(FormulaCase{"Zero", Zero, 0, 0, 0},
                                           FormulaCase{"Uniform", Uniform, 1760000, 11, 11},
                                           FormulaCase{"UniformlyOne", UniformlyOne, 160000, 1, 1},
                                           FormulaCase{"Incline", Incline, 1856976, 0, 24},
                                           FormulaCase{"Sine", Sine, 1783246, 0, 27},
                                           FormulaCase{"InvertedSine", InvertedSine, 1788681, 0,
                                                       19},
                                           FormulaCase{"Cone", Cone, 1839705, 1, 24},
                                           FormulaCase{"Funnel", Funnel, 1840340, 0, 22}),
                         test::RowName());

// ---- Named cells ----

struct NamedCellCase {
    std::string name;
    std::size_t index;
    Cell cell;
    std::int32_t value;
};

// Checks single cells where a wrong step, axis or rounding would show, which a total may hide.
class NamedCell : public LandscapeTest, public ::testing::WithParamInterface<NamedCellCase> {};

TEST_P(NamedCell, HoldsItsKnownValue)
{
    Generate(GetParam().index);
    EXPECT_EQ(At(world->ResourceGrid, GetParam().cell), GetParam().value);
}

// Incline rises by one for each 33 of x + y, rounded down: (32, 0) gives 0, (33, 0) gives 1 and
// (399, 399) gives 798 / 33, so 24. Cone and Funnel change by 4 per 51 of distance from (200,
// 200): the offset (24, 45) has length 51 and gives 24 - 4 = 20 and 4. The corner (0, 0) is about
// 282.8 away, a change of about 22.18, which rounds down to 1 for Cone and 22 for Funnel.
INSTANTIATE_TEST_SUITE_P(
    Cells, NamedCell,
    ::testing::Values(
        NamedCellCase{"InclineOrigin", Incline, {0, 0}, 0},
        NamedCellCase{"InclineLastOfFirstStep", Incline, {32, 0}, 0},
        NamedCellCase{"InclineSecondStep", Incline, {33, 0}, 1},
        NamedCellCase{"InclineAlongTheOtherAxis", Incline, {0, 33}, 1},
        NamedCellCase{"InclineCentre", Incline, {200, 200}, 12},
        NamedCellCase{"InclineFarCorner", Incline, {399, 399}, 24},
        NamedCellCase{"SineOrigin", Sine, {0, 0}, 0}, NamedCellCase{"SinePeak", Sine, {63, 63}, 27},
        NamedCellCase{"SineNegativePeakFoldsUp", Sine, {314, 314}, 27},
        NamedCellCase{"SineCentre", Sine, {200, 200}, 26},
        NamedCellCase{"SineFarCorner", Sine, {399, 399}, 14},
        NamedCellCase{"InvertedSineOrigin", InvertedSine, {0, 0}, 19},
        NamedCellCase{"InvertedSineCentre", InvertedSine, {200, 200}, 0},
        NamedCellCase{"InvertedSineFarCorner", InvertedSine, {399, 399}, 9},
        NamedCellCase{"ConePeak", Cone, {200, 200}, 24},
        NamedCellCase{"ConeTopLeft", Cone, {0, 0}, 1},
        NamedCellCase{"ConeTopRight", Cone, {399, 0}, 1},
        NamedCellCase{"ConeBottomLeft", Cone, {0, 399}, 1},
        NamedCellCase{"ConeBottomRight", Cone, {399, 399}, 1},
        // Distances 51, 102, 153 and 204 scale to whole numbers and must come out exact.
        NamedCellCase{"ConeDistance51", Cone, {251, 200}, 20},
        NamedCellCase{"ConeDistance51Diagonal", Cone, {224, 245}, 20},
        NamedCellCase{"ConeDistance102", Cone, {200, 98}, 16},
        NamedCellCase{"ConeDistance153", Cone, {353, 200}, 12},
        NamedCellCase{"ConeDistance204", Cone, {296, 380}, 8},
        NamedCellCase{"FunnelCentre", Funnel, {200, 200}, 0},
        NamedCellCase{"FunnelTopLeft", Funnel, {0, 0}, 22},
        NamedCellCase{"FunnelBottomRight", Funnel, {399, 399}, 22},
        NamedCellCase{"FunnelDistance51", Funnel, {251, 200}, 4},
        NamedCellCase{"FunnelDistance102", Funnel, {98, 200}, 8},
        NamedCellCase{"FunnelDistance153", Funnel, {200, 353}, 12},
        NamedCellCase{"FunnelDistance204", Funnel, {296, 380}, 16}),
    test::RowName());

// ---- Random fields ----

TEST_F(LandscapeTest, RandomReseedsAndGivesOneDrawPerCellInScanOrder)
{
    clock.Set(0); // seed 0: the generator's start sequence, raw 346, 13854878, ...
    // Moves the generator off its start, so the expected values can appear only if Random seeds it
    // again.
    world->Generator.NextRaw();
    Generate(Random);
    // The second index runs fastest: successive draws land in [0][0], [0][1] and [0][2], as 10, 14
    // and 8.
    EXPECT_EQ(world->ResourceGrid[0][0], 346 % 24);
    EXPECT_EQ(world->ResourceGrid[0][1], 13854878 % 24);
    EXPECT_EQ(world->ResourceGrid[0][2], 1621890440 % 24);
}

TEST_F(LandscapeTest, RandomRepeatsWithinOneSecondAndChangesWithTheNext)
{
    Generate(Random);
    const Grid first = world->ResourceGrid;
    std::set<std::int32_t> values;
    for (const auto& column : first) {
        values.insert(column.begin(), column.end());
    }
    // 24 different values with 0 as the lowest and 23 as the highest mean that every value from 0
    // to 23 occurs and nothing else does.
    EXPECT_EQ(values.size(), 24U);
    EXPECT_EQ(*values.begin(), 0);
    EXPECT_EQ(*values.rbegin(), 23);

    // The clock has not moved, so the second run seeds itself with the same second and repeats the
    // grid, although the first run had advanced the generator.
    Generate(Random);
    EXPECT_EQ(world->ResourceGrid, first);

    clock.Set(1700000001);
    Generate(Random);
    EXPECT_NE(world->ResourceGrid, first);
}

TEST_F(LandscapeTest, NoisySineIsTheInvertedSinesTermPlusNoiseThatContinuesTheSequence)
{
    Generate(InvertedSine);
    const Grid inverted = world->ResourceGrid;
    // Noisy Sine takes the generator as it finds it, so the start state must be set by hand for
    // the known raw numbers to come up.
    world->Generator.SetState(1); // the start state, without reseeding

    Generate(NoisySine);
    std::set<std::int32_t> noise;
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            // Inverted Sine stores 19 minus the term, so subtracting from 19 again gives the term
            // itself.
            const std::int32_t term = 19 - At(inverted, {x, y});
            const std::int32_t extra = At(world->ResourceGrid, {x, y}) - term;
            ASSERT_GE(extra, 0) << Cell{x, y};
            ASSERT_LE(extra, 7) << Cell{x, y};
            noise.insert(extra);
        }
    }
    // All eight noise values from 0 to 7 must occur, not merely stay within that range.
    EXPECT_EQ(noise.size(), 8U);
    // The inverted grid holds 19 at the origin, so the term is 0 there and the cell is pure noise:
    // 346 % 8 = 2. The next cell takes the next draw, which gives 6.
    EXPECT_EQ(world->ResourceGrid[0][0], 346 % 8);
    EXPECT_EQ(world->ResourceGrid[0][1] - (19 - inverted[0][1]), 13854878 % 8);

    // Nothing reseeds in between, so the next Noisy Sine differs.
    const Grid first = world->ResourceGrid;
    Generate(NoisySine);
    EXPECT_NE(world->ResourceGrid, first);
}

// ---- How each generator writes the grid, which a fresh run relies on to skip work ----

// A generator said to write every cell must leave nothing of what the grid held, and one said
// to give the same grid every time must not depend on the draws before it: runs skip zeroing
// the grid for the first and scanning it for the second.
TEST_F(LandscapeTest, EachGeneratorWritesTheGridAsItsTableEntrySays)
{
    const auto otherWorld = MakeWorld();
    // Both worlds share the clock, so a generator that seeds itself starts alike in both.
    otherWorld->SeedClock = &clock;
    for (std::size_t index = 0; index < ResourceGeneratorCount; ++index) {
        const ResourceGeneratorEntry& entry = ResourceGenerators[index];
        // Generators that add to the grid are meant to let the old contents show, so neither check
        // fits them.
        if (entry.fill == LandscapeFill::Adds) {
            continue;
        }
        SCOPED_TRACE(std::string(entry.cliName));
        for (auto& column : world->ResourceGrid) {
            // The two grids start with different values, -77 and 0. A cell that a generator skips
            // therefore differs between the worlds, so the equality check for Fixed entries also
            // proves that they write every cell.
            column.fill(-77);
        }
        for (auto& column : otherWorld->ResourceGrid) {
            column.fill(0);
        }
        // The other world's generator has moved on, as after a run.
        for (int draw = 0; draw < 1000; ++draw) {
            // Pushes the other generator ahead by 1000 draws, so a grid that depends on the
            // current state would come out different in the two worlds.
            RandomBelow(*otherWorld, 1000);
        }
        Generate(index);
        entry.generate(*otherWorld, LandscapeSettings{});
        const bool sameGrid = world->ResourceGrid == otherWorld->ResourceGrid;
        if (entry.fill == LandscapeFill::Fixed) {
            EXPECT_TRUE(sameGrid);
        } else {
            // Entries that are not Fixed may rightly differ between the worlds, as Noisy Sine
            // does, so here the test looks only for cells still holding -77.
            const bool leftOld = std::any_of(
                world->ResourceGrid.begin(), world->ResourceGrid.end(), [](const auto& column) {
                    return std::find(column.begin(), column.end(), -77) != column.end();
                });
            EXPECT_FALSE(leftOld);
        }
    }
    // Patches adds to the grid: what it held shows through.
    EXPECT_EQ(ResourceGenerators[9].fill, LandscapeFill::Adds);
}

} // namespace
} // namespace morvale
