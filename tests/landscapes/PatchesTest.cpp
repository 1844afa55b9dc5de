/*
 * Checks how patches of food are spread over the grid. PatchCoordinate is tested first on its own,
 * as the step that turns a deviate into a column or row, wraps it round the edge or replaces it by
 * a random one. FillPatches is then run as a whole: it reads the patch count and width from the
 * window's edit fields, adds food to what the grid already holds and writes the number of replaced
 * coordinates back to a field. Since food is wrapped or replaced but not lost, most checks compare
 * grid totals.
 */
#include "landscapes/Patches.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/Cell.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// ---- From a deviate to a coordinate ----

struct CoordinateCase {
    std::string name;
    long double deviate;
    std::int32_t coordinate; // -1: replaced by a uniform draw
};

class PatchCoordinateOf : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(PatchCoordinateOf, FloorsWrapsOnceOrReplaces)
{
    const CoordinateCase& c = GetParam();
    auto world = MakeWorld();
    world->Generator.SetState(12345);
    // A copy in the same state, from which the test can predict the replacement draw without
    // touching the world's generator.
    IntegerGenerator reference = world->Generator;
    // Starting at 2 rather than 0 shows that the counter is added to and not set.
    std::int32_t bad = 2;

    const std::int32_t coordinate = PatchCoordinate(*world, c.deviate, bad);

    if (c.coordinate >= 0) {
        EXPECT_EQ(coordinate, c.coordinate);
        EXPECT_EQ(bad, 2);
    } else {
        EXPECT_EQ(coordinate, RandomBelow(reference, GridSize));
        EXPECT_EQ(bad, 3);
    }
    // Only a replacement draws, and it draws once.
    EXPECT_EQ(world->Generator.State(), reference.State());
}

// The two rows of 1e12 lie outside the 32-bit range, so the deviate has to be compared with the
// limits before it is narrowed to a coordinate.
INSTANTIATE_TEST_SUITE_P(
    Deviates, PatchCoordinateOf,
    ::testing::Values(CoordinateCase{"Zero", 0.0L, 0}, CoordinateCase{"Fraction", 17.9L, 17},
                      CoordinateCase{"LastColumn", 399.99L, 399},
                      CoordinateCase{"SmallNegative", -0.5L, 399},
                      CoordinateCase{"NegativeFraction", -2.3L, 397},
                      CoordinateCase{"NegativeWholeNumberOneLower", -3.0L, 396},
                      CoordinateCase{"LowestWrapped", -399.5L, 0},
                      CoordinateCase{"NegativeFourHundredReplaced", -400.0L, -1},
                      CoordinateCase{"FarBelowReplaced", -401.5L, -1},
                      CoordinateCase{"FirstBeyondRight", 400.0L, 0},
                      CoordinateCase{"LastWrapped", 799.9L, 399},
                      CoordinateCase{"FarRightReplaced", 800.0L, -1},
                      CoordinateCase{"BeyondThirtyTwoBitsReplaced", 1e12L, -1},
                      CoordinateCase{"FarBelowThirtyTwoBitsReplaced", -1e12L, -1}),
    test::RowName());

// ---- The Patches landscape ----

class PatchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world->SeedClock = &clock;
        FillUniform(*world, window); // patches add to what the grid holds
        // A marker that FillPatches would not write itself, so a test can tell a field left alone
        // from one set to 0.
        window.edits[EditId::BadIndices] = "untouched";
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

    FixedClock clock{0}; // seed 0: the first patch centre is (346, 78)
    std::unique_ptr<World> world = MakeWorld();
    FakeWindow window;
};

// What SetUp leaves in the grid: 11 in each of 160000 cells.
constexpr std::int64_t UniformTotal = 1760000;

TEST_F(PatchesTest, OnePatchAddsTheWholeFoodTotal)
{
    FillPatches(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "0");
}

// The share is a whole number, 1830000 / 7 = 261428, so seven patches add 1829996 and the
// remaining 4 units are not handed out.
TEST_F(PatchesTest, SevenPatchesShareTheTotalInWholeParts)
{
    window.edits[EditId::Patches] = "7";
    FillPatches(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 7 * 261428);
}

TEST_F(PatchesTest, WidthZeroPutsEverythingOnTheCentre)
{
    window.edits[EditId::Width] = "0";
    FillPatches(*world, window);
    // The centre takes the first two draws in the order x, y: 346 % 400 = 346 and 13854878 % 400 =
    // 78. Swapping the draws would move the patch.
    EXPECT_EQ(world->ResourceGrid[346][78], 11 + 1830000);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
}

TEST_F(PatchesTest, AWideSpreadReplacesCoordinatesFarOffTheGrid)
{
    window.edits[EditId::Width] = "3000";
    FillPatches(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
    EXPECT_GT(std::stoi(window.EditText(EditId::BadIndices)), 1000);
}

// With a width far beyond the grid almost every coordinate is replaced, so each patch counts
// nearly two bad indices per placement. The counter starts again for every patch, and the
// field ends with the last patch's own count, not the sum over all patches.
TEST_F(PatchesTest, BadIndexCounterRestartsForEachPatchAndTheFieldShowsTheLast)
{
    window.edits[EditId::Patches] = "4";
    // Close to the largest signed 32-bit number, 2147483647, and still a valid field value.
    window.edits[EditId::Width] = "2000000000";
    FillPatches(*world, window);

    constexpr std::int64_t share = 1830000 / 4;
    std::vector<std::int64_t> written;
    for (const auto& [id, text] : window.editHistory) {
        if (id == EditId::BadIndices) {
            written.push_back(std::stoll(text));
        }
    }
    // One write for each patch. It must be an ASSERT, because back() below needs a list that is
    // not empty.
    ASSERT_EQ(written.size(), 4U);
    for (const std::int64_t count : written) {
        // The share is 457500, so a patch makes at most 915000 coordinates and must replace more
        // than 905850. A counter that ran on would pass the upper limit with the second patch.
        EXPECT_LE(count, 2 * share);
        EXPECT_GT(count, 2 * share * 99 / 100);
    }
    EXPECT_EQ(std::stoll(window.EditText(EditId::BadIndices)), written.back());
}

struct WrapCase {
    std::string name;
    std::int32_t centreColumn;
};

class PatchesWrap : public PatchesTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(PatchesWrap, PatchOnAnEdgeSpillsOverTheOppositeEdge)
{
    const std::int32_t centre = GetParam().centreColumn;
    std::uint32_t second = 0;
    // Tries seeds 0, 1, 2 and so on until the first draw is the wanted column. This works because
    // FillPatches seeds from the clock and draws the centre column first; a draw added ahead of it
    // would break the test.
    for (IntegerGenerator probe;; ++second) {
        probe.Seed(second);
        if (RandomBelow(probe, GridSize) == centre) {
            break;
        }
    }
    clock.Set(second);
    // Clears the 11 per cell from SetUp, so that the column totals below count patch food alone.
    for (auto& column : world->ResourceGrid) {
        column.fill(0);
    }
    FillPatches(*world, window);

    auto columnTotal = [this](std::int32_t x) {
        std::int64_t total = 0;
        for (const std::int32_t cell : world->ResourceGrid[static_cast<std::size_t>(x)]) {
            total += cell;
        }
        return total;
    };
    EXPECT_GT(columnTotal((centre + 1) % GridSize), 10000);
    // GridSize is added before the remainder because a negative operand would give a negative
    // column: for centre 0 this is 399 % 400 = 399.
    EXPECT_GT(columnTotal((centre + GridSize - 1) % GridSize), 10000);
    // A spread of 15 keeps everything within 120 columns of the centre, around the edge.
    std::int64_t nearCentre = 0;
    // These are 241 different columns, fewer than 400, so none is counted twice. From centre 0
    // they start at column 280.
    for (std::int32_t offset = -120; offset <= 120; ++offset) {
        nearCentre += columnTotal((centre + offset + GridSize) % GridSize);
    }
    EXPECT_EQ(nearCentre, 1830000);
}

INSTANTIATE_TEST_SUITE_P(Edges, PatchesWrap,
                         ::testing::Values(WrapCase{"LeftColumn", 0}, WrapCase{"RightColumn", 399}),
                         test::RowName());

struct RejectedCase {
    std::string name;
    std::string patches;
    std::string width;
    std::string message;
};

class PatchesRejects : public PatchesTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(PatchesRejects, BeforeTheGridChanges)
{
    const RejectedCase& c = GetParam();
    window.edits[EditId::Patches] = c.patches;
    window.edits[EditId::Width] = c.width;
    const Grid before = world->ResourceGrid;
    try {
        FillPatches(*world, window);
        // FAIL leaves the test at once, so the grid comparison below runs only after an exception
        // was caught.
        FAIL() << "accepted " << c.patches << " patches of width " << c.width;
    } catch (const MorvaleError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "untouched");
}

// The rows also fix the order of the steps: the count is parsed, then the width, then the total is
// divided. With both fields bad the message names the count, and with count 0 and a bad width it
// names the width. The leading blank in " 0" is accepted, since that row gets as far as the
// division.
INSTANTIATE_TEST_SUITE_P(
    Fields, PatchesRejects,
    ::testing::Values(
        RejectedCase{"CountNotANumber", "abc", " 15", "'abc' is not a valid integer value"},
        RejectedCase{"WidthNotANumber", " 1", "xyz", "'xyz' is not a valid integer value"},
        RejectedCase{"CountIsParsedFirst", "abc", "xyz", "'abc' is not a valid integer value"},
        RejectedCase{"WidthParsedBeforeDividing", "0", "xyz", "'xyz' is not a valid integer value"},
        RejectedCase{"ZeroCount", " 0", " 15", "Division by zero"}),
    test::RowName());

// The table above catches the base class and compares text; this pins the exact exception type.
TEST_F(PatchesTest, ZeroCountRaisesDivisionByZero)
{
    window.edits[EditId::Patches] = "0";
    EXPECT_THROW(FillPatches(*world, window), DivisionByZeroError);
}

TEST_F(PatchesTest, CountsThatPlaceNothingLeaveTheGridAlone)
{
    const Grid before = world->ResourceGrid;

    window.edits[EditId::Patches] = "-1"; // no patch at all
    FillPatches(*world, window);
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "untouched");

    // One more than the food total, so the whole-number share is 0. Unlike with -1, the patches
    // are still gone through, and the field changes to 0.
    window.edits[EditId::Patches] = "1830001"; // patches with a share of 0
    FillPatches(*world, window);
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "0");
}

} // namespace
} // namespace morvale
