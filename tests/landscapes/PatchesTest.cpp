/*
 * Checks how food patches land on the resource grid, from one deviate turned into a coordinate up
 * to full draws started from the window's fields. The fixture gives the world a fixed clock, a
 * uniform fill and a marked Bad Indices field, so added food, lost food and an unwritten field can
 * be told apart. Totals are exact because a coordinate off the grid is wrapped or replaced, not
 * dropped. The window path and the typed entry start from equal worlds and must end in the same
 * grid, generator state and report.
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
    // Copied before the call, because a replacement advances the world's own generator. The
    // counter below starts at 2 to show that it is incremented, not set.
    IntegerGenerator reference = world->Generator;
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

// The expected values agree with one rule: drop the fraction, take off one more if negative, then
// shift once by 400 if outside the grid. So -2.3 gives -2 - 1 + 400 = 397, and -3.0 gives 396,
// where a true floor would give 397. For -400.0 the shift leaves -1 and for 800.0 it leaves 400,
// so both are replaced.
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
        // The world holds a pointer to the clock, which is declared first and so outlives it. A
        // later clock.Set therefore changes the seed of the next draw.
        world->SeedClock = &clock;
        FillUniform(*world, LandscapeSettings{}); // patches add to what the grid holds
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

// 400 x 400 cells holding 11 each.
constexpr std::int64_t UniformTotal = 1760000;

TEST_F(PatchesTest, OnePatchAddsTheWholeFoodTotal)
{
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "0");
}

// 1830000 / 7 is 261428 with 4 left over; no patch receives the remainder, so the grid gains
// 1829996.
TEST_F(PatchesTest, SevenPatchesShareTheTotalInWholeParts)
{
    window.edits[EditId::Patches] = "7";
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 7 * 261428);
}

// Without spread both coordinates of a placement equal the centre that seed 0 yields. The cell
// keeps its uniform 11 under the patch, and the total shows that nothing landed elsewhere.
TEST_F(PatchesTest, WidthZeroPutsEverythingOnTheCentre)
{
    window.edits[EditId::Width] = "0";
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(world->ResourceGrid[346][78], 11 + 1830000);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
}

// Wrapping reaches only one grid length past an edge, so many deviates of this spread are redrawn.
// The total stays exact because a replaced coordinate moves its unit instead of losing it.
TEST_F(PatchesTest, AWideSpreadReplacesCoordinatesFarOffTheGrid)
{
    window.edits[EditId::Width] = "3000";
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(Total(), UniformTotal + 1830000);
    EXPECT_GT(std::stoi(window.EditText(EditId::BadIndices)), 1000);
}

// With a width far beyond the grid almost every coordinate is replaced, so each patch counts
// nearly two bad indices per placement. The counter starts again for every patch, and the
// report (the field) is the last patch's own count, not the sum over all patches.
TEST_F(PatchesTest, BadIndexCounterRestartsForEachPatchAndTheFieldShowsTheLast)
{
    const PatchesDrawn drawn = FillPatchesCounted(*world, {4, 2000000000});

    // A share is 457500 placements of two coordinates, so one patch counts at most 915000 bad
    // indices and must exceed 905850 here. The sum over four patches must exceed 3623400, which a
    // single patch's count cannot reach.
    constexpr std::int64_t share = 1830000 / 4;
    ASSERT_TRUE(drawn.report.badIndices.has_value());
    const std::int64_t last = *drawn.report.badIndices;
    EXPECT_LE(last, 2 * share);
    EXPECT_GT(last, 2 * share * 99 / 100);
    EXPECT_GT(drawn.badOverAllPatches, 4 * 2 * share * 99 / 100);
    EXPECT_LE(drawn.badOverAllPatches, 4 * 2 * share);
}

// The window's road (the fields read with StrToInt, then drawn) and the typed entry give the
// same grid, random state and Bad Indices for the same settings, and the same errors.
struct TypedCase {
    std::string name;
    std::string patchesText;
    std::string widthText;
    std::int32_t patches;
    std::int32_t width;
    std::string message; // empty: accepted
};

class PatchesTyped : public PatchesTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(PatchesTyped, DrawsWhatTheFieldsDraw)
{
    const TypedCase& c = GetParam();
    const Grid before = world->ResourceGrid;
    window.edits[EditId::Patches] = c.patchesText;
    window.edits[EditId::Width] = c.widthText;
    std::string fieldsError;
    try {
        FillPatchesFromFields(*world, window);
    } catch (const MorvaleError& error) {
        fieldsError = error.what();
    }
    EXPECT_EQ(fieldsError, c.message);
    if (c.message.find("valid integer") != std::string::npos) {
        // A field that is no number fails before anything is drawn; the typed entry never sees it.
        EXPECT_TRUE(world->ResourceGrid == before) << "the grid changed";
        return;
    }
    const Grid throughFields = world->ResourceGrid;
    const std::uint64_t fieldsGenerator = world->Generator.State();

    // The second world repeats the steps of SetUp with the same clock, so a difference can come
    // only from the entry used.
    auto typedWorld = MakeWorld();
    typedWorld->SeedClock = &clock;
    FillUniform(*typedWorld, LandscapeSettings{});
    std::string typedError;
    LandscapeReport report;
    try {
        report = FillPatches(*typedWorld, {c.patches, c.width});
    } catch (const MorvaleError& error) {
        typedError = error.what();
    }
    EXPECT_EQ(typedError, c.message);
    EXPECT_TRUE(typedWorld->ResourceGrid == throughFields);
    EXPECT_EQ(typedWorld->Generator.State(), fieldsGenerator);
    // A report without a value means that no patch was drawn, and the field must then still hold
    // the marker from SetUp.
    const std::string shown =
        report.badIndices ? std::to_string(*report.badIndices) : std::string("untouched");
    EXPECT_EQ(window.EditText(EditId::BadIndices), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PatchesTyped,
    ::testing::Values(TypedCase{"OnePatch", " 1", " 15", 1, 15, ""},
                      TypedCase{"SevenNarrow", "7", "3", 7, 3, ""},
                      TypedCase{"FarWide", "3", "3000", 3, 3000, ""},
                      TypedCase{"NegativeCount", "-2", "15", -2, 15, ""},
                      TypedCase{"ShareOfZero", "1830001", "15", 1830001, 15, ""},
                      TypedCase{"ZeroCount", "0", "15", 0, 15, "Division by zero"},
                      TypedCase{"BadWidth", "4", "wide", 4, 0,
                                "'wide' is not a valid integer value"}),
    test::RowName());

struct WrapCase {
    std::string name;
    std::int32_t centreColumn;
};

class PatchesWrap : public PatchesTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(PatchesWrap, PatchOnAnEdgeSpillsOverTheOppositeEdge)
{
    const std::int32_t centre = GetParam().centreColumn;
    std::uint32_t second = 0;
    // The centre is chosen through the seed: seeds are tried from 0 upwards until the first draw
    // gives the wanted column. This relies on the fill drawing the centre column before anything
    // else. The loop has no other exit, so the column must lie between 0 and GridSize - 1.
    for (IntegerGenerator probe;; ++second) {
        probe.Seed(second);
        if (RandomBelow(probe, GridSize) == centre) {
            break;
        }
    }
    clock.Set(second);
    for (auto& column : world->ResourceGrid) {
        column.fill(0);
    }
    FillPatchesFromFields(*world, window);

    auto columnTotal = [this](std::int32_t x) {
        std::int64_t total = 0;
        for (const std::int32_t cell : world->ResourceGrid[static_cast<std::size_t>(x)]) {
            total += cell;
        }
        return total;
    };
    // For centre 0 the neighbours are columns 1 and 399, for centre 399 they are 0 and 398. Adding
    // GridSize before subtracting keeps the index from going negative.
    EXPECT_GT(columnTotal((centre + 1) % GridSize), 10000);
    EXPECT_GT(columnTotal((centre + GridSize - 1) % GridSize), 10000);
    // A spread of 15 keeps everything within 120 columns of the centre, around the edge.
    std::int64_t nearCentre = 0;
    // These are 241 columns, fewer than 400, so none is counted twice. With centre 0, offset -120
    // reads column 280.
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
        FillPatchesFromFields(*world, window);
        FAIL() << "accepted " << c.patches << " patches of width " << c.width;
    } catch (const MorvaleError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "untouched");
}

// Rows with two bad fields fix the order: the count is parsed, then the width, and only then is
// the total divided. A count of 0 with width xyz therefore reports the width.
INSTANTIATE_TEST_SUITE_P(
    Fields, PatchesRejects,
    ::testing::Values(
        RejectedCase{"CountNotANumber", "abc", " 15", "'abc' is not a valid integer value"},
        RejectedCase{"WidthNotANumber", " 1", "xyz", "'xyz' is not a valid integer value"},
        RejectedCase{"CountIsParsedFirst", "abc", "xyz", "'abc' is not a valid integer value"},
        RejectedCase{"WidthParsedBeforeDividing", "0", "xyz", "'xyz' is not a valid integer value"},
        RejectedCase{"ZeroCount", " 0", " 15", "Division by zero"}),
    test::RowName());

TEST_F(PatchesTest, ZeroCountRaisesDivisionByZero)
{
    window.edits[EditId::Patches] = "0";
    EXPECT_THROW(FillPatchesFromFields(*world, window), DivisionByZeroError);
}

// Both counts leave the grid alone but report differently. With -1 no patch is begun and the field
// keeps its marker; with 1830001 the share is 1830000 / 1830001 = 0, yet patches are begun and 0
// is written. The -1 draw must come first, since the other overwrites the marker.
TEST_F(PatchesTest, CountsThatPlaceNothingLeaveTheGridAlone)
{
    const Grid before = world->ResourceGrid;

    window.edits[EditId::Patches] = "-1"; // no patch at all
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "untouched");

    window.edits[EditId::Patches] = "1830001"; // patches with a share of 0
    FillPatchesFromFields(*world, window);
    EXPECT_EQ(world->ResourceGrid, before);
    EXPECT_EQ(window.EditText(EditId::BadIndices), "0");
}

} // namespace
} // namespace morvale
