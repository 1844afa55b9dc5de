/*
 * Checks the fast placement of resource patches against the slower long double forms, from single
 * deviates up to whole landscapes. The early tests compare drawn pairs, the logarithm and block
 * deviates with a long double result, within a derived error bound or bit for bit. The middle ones
 * check how a deviate with an error margin becomes a cell, a replacement or an unsure call. The
 * last ones place patches and full landscapes both ways from equal starting states, then compare
 * the grid, the bad counts and the end states of both generators, so a draw too many or too few
 * fails even when the grid agrees.
 */
#include "landscapes/FastPatches.hpp"
#include "landscapes/Patches.hpp"
#include "landscapes/PolarDeviates.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"
#include "world/WideCode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// ---- The polar pairs and their deviates ----

long double ReferenceDeviate(const DeviateBlock& block, std::size_t i, long double mean,
                             long double sd)
{
    // The integers are fixed-point: a carries 31 fractional bits and q, on the scale of a squared,
    // carries 62. With a = 1 and q = 1 the reference therefore sees 2^-31 and 2^-62.
    return PolarDeviate(mean, sd, static_cast<long double>(block.a[i]) * 0x1p-31L,
                        static_cast<long double>(block.q[i]) * 0x1p-62L);
}

// What the arithmetic can err by (FastPatches.cpp derives it); the margin is 16 times this.
long double DerivedErrorBound(const DeviateBlock& block, std::size_t i)
{
    // Reads product and deviate, so ComputeFastDeviates must have filled the block first. For a
    // product of 15 and a deviate of 200 the two terms are about 5.3e-14 and 4.4e-14, together a
    // little under 1e-13.
    return 0x1p-48L * std::abs(block.product[i]) + 0x1p-52L * std::abs(block.deviate[i]);
}

// Runs two equal sources side by side, one feeding whole blocks and the other one deviate at a
// time. Each round starts where the last one ended, so a slip in one block also upsets the blocks
// after it.
TEST(DrawAcceptedPairs, DrawsAsGaussianDeviateAndGivesItsDeviates)
{
    UniformSource integers;
    UniformSource reference;
    // NextBits and Next must move the state by the same step, or the two sources would already be
    // apart before the first block.
    for (std::int32_t skip = 0; skip < 3; ++skip) { // start away from state 0 as well
        integers.NextBits();
        reference.Next();
    }
    constexpr long double mean = 123;
    constexpr long double sd = 17.25L;
    auto block = std::make_unique<DeviateBlock>();
    for (std::int32_t round = 0; round < 100; ++round) {
        // Alternates a full block with 7 pairs, a count that is no multiple of four, so that
        // partly filled blocks are drawn too.
        const std::size_t count = round % 2 == 0 ? DeviateBlockSize : 7;
        DrawAcceptedPairs(integers, *block, count);
        for (std::size_t i = 0; i < count; ++i) {
            // Exact equality, not a tolerance: both sides do the same long double arithmetic on
            // the same pair. GaussianDeviate advances the reference source, so it has to be called
            // once per pair and in index order.
            ASSERT_EQ(ReferenceDeviate(*block, i, mean, sd), GaussianDeviate(reference, mean, sd))
                << "round " << round << " pair " << i;
        }
        // Pairs that were turned down use up draws as well. Equal states show that the block drew
        // as many numbers as the single calls did and did not read ahead.
        ASSERT_EQ(integers.State(), reference.State()) << "round " << round;
    }
}

// The bound is relative, so at x = 1, where the exact logarithm is 0, nothing but an exact 0
// passes. The fixed values include the neighbours of 1 on both sides and doubles around the square
// roots of 2 and of one half.
TEST(FastLogarithm, IsWithinItsBoundOfTheLongDoubleLogarithm)
{
    std::vector<double> values{1.0,
                               0x1p-62,
                               0.5,
                               2.0,
                               1.4142135623730951,
                               1.4142135623730954,
                               0.7071067811865475,
                               1.0 - 0x1p-53,
                               1.0 + 0x1p-52,
                               0.999999};
    UniformSource source;
    for (std::int32_t draw = 0; draw < 200000; ++draw) {
        // Adding 1 keeps zero, whose logarithm is infinite, out of the list. The exponent cycles
        // from -32 down to -62, so small arguments get as many samples as large ones.
        values.push_back(std::ldexp(static_cast<double>(source.NextBits()) + 1.0, -32 - draw % 31));
    }
    for (const double x : values) {
        const long double exact = std::log(static_cast<long double>(x));
        EXPECT_LE(std::abs(FastLogarithm(x) - exact), 0x1p-50L * std::abs(exact)) << x;
    }
}

// The deviates of a block in the plain and in the four-lane form, each against the long double
// deviate, over many pairs and spreads.
struct SpreadCase {
    std::string name;
    // May be negative, which mirrors the deviates about the mean; the Negative row uses -20.
    long double sd;
};

class FastDeviates : public ::testing::TestWithParam<SpreadCase> {};

// Computes each block twice from the same pairs. The wide result is measured against the long
// double deviate, and the plain result must equal the wide one exactly, which puts it under the
// same bound.
TEST_P(FastDeviates, StayWithinTheDerivedBoundWithAndWithoutWideCode)
{
    const long double sd = GetParam().sd;
    UniformSource source;
    auto block = std::make_unique<DeviateBlock>();
    auto plain = std::make_unique<DeviateBlock>();
    // Even indices take the first mean and odd ones the second, matching means[i % 2] below. With
    // 0 as a mean the bound has little but the product term to lean on; with 399 the addition's
    // rounding counts too.
    const std::array<double, 2> means{0.0, 399.0};
    for (std::int32_t round = 0; round < 100; ++round) {
        // Six pairs make one group of four lanes and a remainder of two, so the end of a block
        // that does not fill the lanes is checked as well.
        const std::size_t count = round % 3 == 0 ? 6 : DeviateBlockSize;
        DrawAcceptedPairs(source, *block, count);
        *plain = *block;
        // The spread is narrowed to double here while the reference keeps the long double. For a
        // value such as 15 / sqrt(7) the bound therefore has to cover that rounding too.
        ComputeFastDeviates(*block, count, means, static_cast<double>(sd), true);
        ComputeFastDeviates(*plain, count, means, static_cast<double>(sd), false);
        for (std::size_t i = 0; i < count; ++i) {
            // The double inputs hold the pair exactly, and alike in both forms.
            ASSERT_EQ(static_cast<long double>(block->u[i]), block->a[i] * 0x1p-31L);
            // s alone is q rounded to double, and sRest holds what the rounding took away. Their
            // sum must give q back without any error, since the logarithm near s = 1 depends on
            // the remainder.
            ASSERT_EQ(static_cast<long double>(block->s[i]) + block->sRest[i],
                      block->q[i] * 0x1p-62L);
            ASSERT_EQ(plain->s[i], block->s[i]);
            ASSERT_EQ(plain->sRest[i], block->sRest[i]);
            const long double exact = ReferenceDeviate(*block, i, means[i % 2], sd);
            ASSERT_LE(std::abs(block->deviate[i] - exact), DerivedErrorBound(*block, i))
                << "a " << block->a[i] << " q " << block->q[i];
            ASSERT_EQ(plain->deviate[i], block->deviate[i]) << "a " << block->a[i];
            ASSERT_EQ(plain->product[i], block->product[i]) << "a " << block->a[i];
        }
    }
}

// The spreads run from about 2.2e-5 up to 2e9. At 2e9 a standard deviate above about 1.07 already
// gives a value that no 32-bit integer can hold.
INSTANTIATE_TEST_SUITE_P(
    Spreads, FastDeviates,
    ::testing::Values(SpreadCase{"SevenPatchesWidth15", 15.0L / std::sqrt(7.0L)},
                      SpreadCase{"WidthOne", 1.0L}, SpreadCase{"Negative", -20.0L},
                      SpreadCase{"Wide", 3000.0L}, SpreadCase{"BeyondThirtyTwoBits", 2.0e9L},
                      SpreadCase{"Narrowest", 1.0L / std::sqrt(2147483647.0L)}),
    test::RowName());

// The two numbers are set independently and need not come from a real draw: in JustBelowOne a
// squared is 2^62, which is more than its q.
struct PairCase {
    std::string name;
    std::int32_t a;
    std::uint64_t q;
};

class FastDeviateOfPair : public ::testing::TestWithParam<PairCase> {};

// Random draws seldom come near s = 1, where the logarithm is as small as 2^-62 and its double
// form lives on the remainder of s's rounding, or near the smallest s.
TEST_P(FastDeviateOfPair, StaysWithinTheDerivedBound)
{
    auto block = std::make_unique<DeviateBlock>();
    for (std::size_t i = 0; i < 4; ++i) { // one group of four lanes
        block->a[i] = GetParam().a;
        block->q[i] = GetParam().q;
    }
    // The same block is used for every spread, which works because a and q are inputs that the
    // computation has to leave as they are.
    for (const long double sd : {1.0L, 15.0L, -3.5L, 2.0e9L}) {
        // Both means are 200, so the four equal lanes have the same expected deviate and looking
        // at lane 0 is enough.
        ComputeFastDeviates(*block, 4, {200.0, 200.0}, static_cast<double>(sd), true);
        const long double exact = ReferenceDeviate(*block, 0, 200, sd);
        // If the remainder of s were dropped, a q just under 2^62 would round to s = 1, its
        // logarithm to 0 and the product to 0. This check catches that directly.
        ASSERT_NE(block->product[0], 0);
        EXPECT_LE(std::abs(block->deviate[0] - exact), DerivedErrorBound(*block, 0)) << "sd " << sd;
    }
}

// The value of q that stands for s = 1; accepted pairs lie below it.
constexpr std::uint64_t One = std::uint64_t{1} << 62;

// Just under 2^62 doubles are 512 apart. One - 200 therefore rounds up to 2^62 and leaves -200 as
// remainder, while One - 513 and One - 511 both round to One - 512, with remainders of -1 and +1.
// 2^53 + 2 is a double itself and leaves no remainder.
INSTANTIATE_TEST_SUITE_P(
    Pairs, FastDeviateOfPair,
    ::testing::Values(PairCase{"JustBelowOne", -2147483647 - 1, One - 1},
                      PairCase{"RoundsUpToOne", 2147483647, One - 200},
                      PairCase{"BelowTheLastDoubleUnderOne", 1000, One - 513},
                      PairCase{"JustAboveTheLastDoubleUnderOne", -1000, One - 511},
                      PairCase{"LowBitsLeftByRounding", 1234567, One / 3 + 12345},
                      PairCase{"ExactInDouble", -77, (std::uint64_t{1} << 53) + 2},
                      PairCase{"SmallestS", 1, 1}, PairCase{"SmallS", -3, 25}),
    test::RowName());

// ---- From a deviate known within a margin to a coordinate ----

struct CallCase {
    std::string name;
    double deviate;
    double margin;
    CoordinateCall::Kind kind;
    // Given as 0 for Replaced and Unsure; the test does not read it for Unsure.
    std::int32_t cell;
};

class CallCoordinateOf : public ::testing::TestWithParam<CallCase> {};

// A call must hold for every deviate within the margin: PatchCoordinate, the reference, agrees
// at both ends of it and in the middle.
TEST_P(CallCoordinateOf, AgreesWithPatchCoordinateAcrossTheMargin)
{
    const CallCase& c = GetParam();
    const CoordinateCall call = CallCoordinate(c.deviate, c.margin);
    ASSERT_EQ(static_cast<int>(call.kind), static_cast<int>(c.kind));
    // An unsure call promises nothing about the coordinate, so there is nothing to compare with
    // the reference.
    if (c.kind == CoordinateCall::Kind::Unsure) {
        return;
    }
    // Also runs for Replaced, where the call has to carry cell 0.
    EXPECT_EQ(call.cell, c.cell);
    const long double centre = c.deviate;
    for (const long double deviate : {centre - c.margin, centre, centre + c.margin}) {
        // Each deviate gets a new world with the generator in the same state, so no result depends
        // on the one before it.
        auto world = MakeWorld();
        world->Generator.SetState(99);
        std::int32_t bad = 0;
        const std::int32_t coordinate = PatchCoordinate(*world, deviate, bad);
        if (c.kind == CoordinateCall::Kind::Cell) {
            EXPECT_EQ(coordinate, c.cell) << static_cast<double>(deviate);
            EXPECT_EQ(bad, 0);
        } else {
            // The replacement coordinate itself is not compared, only that exactly one bad index
            // was counted.
            EXPECT_EQ(bad, 1) << static_cast<double>(deviate);
        }
    }
}

constexpr auto Cell = CoordinateCall::Kind::Cell;
constexpr auto Replaced = CoordinateCall::Kind::Replaced;
constexpr auto Unsure = CoordinateCall::Kind::Unsure;
// Rows placed 1e-7 from a boundary lie outside this margin and get a definite call; rows placed
// 1e-10 from it lie inside and must be unsure.
constexpr double Tight = 1e-9;

// Deviates between -400 and 800 wrap onto the 400 cells and the rest are replaced: -2.3 falls to
// -3 and wraps to 397, and 400.25 wraps to 0. A wide margin alone does not make a call unsure:
// 17.5 with margin 1 spans whole numbers, but 1e6 with margin 1e3 stays beyond 800 throughout. NaN
// has to come out unsure, since no definite call could be justified.
INSTANTIATE_TEST_SUITE_P(
    Deviates, CallCoordinateOf,
    ::testing::Values(CallCase{"Fraction", 17.5, Tight, Cell, 17},
                      CallCase{"JustAboveAWholeNumber", 17.0 + 1e-7, Tight, Cell, 17},
                      CallCase{"WholeNumberWithinMargin", 17.0 + 1e-10, Tight, Unsure, 0},
                      CallCase{"WholeNumberAboveWithinMargin", 18.0 - 1e-10, Tight, Unsure, 0},
                      CallCase{"ZeroWithinMargin", 1e-10, Tight, Unsure, 0},
                      CallCase{"SmallNegative", -1e-7, Tight, Cell, 399},
                      CallCase{"NegativeFraction", -2.3, Tight, Cell, 397},
                      CallCase{"NegativeWholeNumberWithinMargin", -3.0 - 1e-10, Tight, Unsure, 0},
                      CallCase{"LowestWrapped", -399.5, Tight, Cell, 0},
                      CallCase{"MinusFourHundredWithinMargin", -400.0 + 1e-10, Tight, Unsure, 0},
                      CallCase{"BelowMinusFourHundred", -400.0 - 1e-7, Tight, Replaced, 0},
                      CallCase{"FirstBeyondRight", 400.25, Tight, Cell, 0},
                      CallCase{"LastWrapped", 799.5, Tight, Cell, 399},
                      CallCase{"EightHundredWithinMargin", 800.0 - 1e-10, Tight, Unsure, 0},
                      CallCase{"FromEightHundredReplaced", 800.0 + 1e-7, Tight, Replaced, 0},
                      CallCase{"BeyondThirtyTwoBits", 1e12, 100.0, Replaced, 0},
                      CallCase{"FarBelowThirtyTwoBits", -1e12, 100.0, Replaced, 0},
                      CallCase{"WideMarginOnTheGrid", 17.5, 1.0, Unsure, 0},
                      CallCase{"WideMarginStillOffTheGrid", 1e6, 1e3, Replaced, 0},
                      CallCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), Tight,
                               Unsure, 0}),
    test::RowName());

// ---- One patch, fast against the reference ----

struct PlacedPatch {
    // Holds the results by value, because the world they come from ends with the function that
    // built it.
    Grid grid;
    std::int32_t bad;
    std::uint64_t generator;
    std::uint32_t uniform;
};

// Compares all four members; one added to the struct has to be added here too, or differences in
// it would pass unnoticed.
bool operator==(const PlacedPatch& a, const PlacedPatch& b)
{
    return a.grid == b.grid && a.bad == b.bad && a.generator == b.generator &&
           a.uniform == b.uniform;
}

struct PatchRun {
    std::int32_t seed;
    std::int32_t centreX;
    std::int32_t centreY;
    // The number of pieces in the patch; each needs two deviates, one per axis.
    std::int32_t share;
    long double spread;
};

// Builds a new world for each call, so two calls with the same run start alike. The error bound
// and the counts matter only to the fast form; the reference leaves the counts untouched.
PlacedPatch Place(const PatchRun& run, bool fast, double errorBound, PatchDrawCounts& counts,
                  bool wide = true)
{
    auto world = MakeWorld();
    world->Policy.wideCode = wide;
    world->Generator.Seed(static_cast<std::uint32_t>(run.seed));
    // Starts the uniform source at one of five positions, depending on the seed.
    for (std::int32_t skip = 0; skip < run.seed % 5; ++skip) {
        world->Uniform.NextBits();
    }
    std::int32_t bad = 0;
    if (fast) {
        FastPatchPlacer placer(errorBound);
        placer.Place(*world, run.centreX, run.centreY, run.share, run.spread, bad);
        counts.deviates += placer.Counts().deviates;
        counts.recomputed += placer.Counts().recomputed;
    } else {
        PlacePatchReference(*world, run.centreX, run.centreY, run.share, run.spread, bad);
    }
    return {world->ResourceGrid, bad, world->Generator.State(), world->Uniform.State()};
}

// Many seeds, centres on and off the edges, and spreads from 0 to far beyond the grid, each
// one patch of a few thousand pieces.
TEST(FastPatchPlacer, PlacesEveryPieceAsTheReferenceForManySeeds)
{
    const std::vector<long double> spreads{0.0L,  1.0L,   15.0L / std::sqrt(7.0L),
                                           -6.0L, 250.0L, 3000.0L,
                                           1e6L,  2.0e9L, 30.0L / std::sqrt(1830000.0)};
    PatchDrawCounts counts;
    for (std::int32_t seed = 0; seed < 60; ++seed) {
        // Every third seed puts the centre on the last row, so pieces wrap over that edge; seed 1
        // gives the centre (37, 91). The nine spreads take turns.
        const PatchRun run{seed, (seed * 37) % 400, seed % 3 == 0 ? 399 : (seed * 91) % 400,
                           3000 + seed, spreads[static_cast<std::size_t>(seed) % spreads.size()]};
        const PlacedPatch reference = Place(run, false, PatchDeviateErrorBound, counts);
        // Wide code is on for even seeds. As the number of spreads is odd, each spread meets both
        // forms: seeds 0 and 9 share a spread but differ in this flag.
        const PlacedPatch fast = Place(run, true, PatchDeviateErrorBound, counts, seed % 2 == 0);
        ASSERT_TRUE(fast == reference)
            << "seed " << seed << " spread " << static_cast<double>(run.spread);
        // The counts add up over all seeds, so taking off two deviates per piece each time must
        // leave exactly 0 at the end.
        counts.deviates -= 2 * run.share;
    }
    EXPECT_EQ(counts.deviates, 0);
}

// A margin as wide as the deviate itself leaves every call unsure: each deviate but those of a
// zero product is recomputed in long double, and the grid is still the reference's.
TEST(FastPatchPlacer, RecomputesExactlyWhenTheMarginCoversTheBoundaries)
{
    for (const long double spread : {15.0L, 3000.0L}) {
        // The centre lies near a corner, so even the spread of 15 sends pieces over two edges.
        const PatchRun run{4, 398, 2, 20000, spread};
        PatchDrawCounts unused;
        const PlacedPatch reference = Place(run, false, PatchDeviateErrorBound, unused);
        PatchDrawCounts counts;
        EXPECT_TRUE(Place(run, true, 1.0, counts) == reference);
        EXPECT_EQ(counts.deviates, 2 * 20000);
        // With 40000 deviates more than 39600 must be recomputed; asking for all of them would
        // fail on zero products.
        EXPECT_GT(counts.recomputed, counts.deviates * 99 / 100);
    }
}

// ---- Whole landscapes, fast against the reference ----

struct LandscapeCase {
    std::string name;
    std::int32_t patches;
    std::int32_t width;
    std::int64_t second; // the clock that seeds the integer generator
    std::int32_t uniformDrawsBefore;
};

struct DrawnLandscape {
    Grid grid;
    std::optional<std::int32_t> badIndices;
    std::int64_t badOverAllPatches = 0;
    std::uint64_t generator;
    std::uint32_t uniform;
    // Stays empty unless drawing threw, so comparing it also checks that both forms fail in the
    // same cases with the same message.
    std::string error;
    PatchDrawCounts counts;
};

DrawnLandscape Draw(const LandscapeCase& c, bool reference, bool wide = true)
{
    auto world = MakeWorld();
    world->Policy.wideCode = wide;
    FixedClock clock(c.second);
    world->SeedClock = &clock;
    // The one setting that separates the two forms; everything else in the world is set up alike.
    world->Policy.referenceForms = reference;
    for (std::int32_t draw = 0; draw < c.uniformDrawsBefore; ++draw) {
        world->Uniform.Next();
    }
    DrawnLandscape drawn;
    try {
        const PatchesDrawn patches = FillPatchesCounted(*world, {c.patches, c.width});
        drawn.counts = patches.counts;
        drawn.badIndices = patches.report.badIndices;
        drawn.badOverAllPatches = patches.badOverAllPatches;
    } catch (const MorvaleError& error) {
        drawn.error = error.what();
    }
    // Read after the try block, so a run that threw still has its grid and generator states
    // compared.
    drawn.grid = world->ResourceGrid;
    drawn.generator = world->Generator.State();
    drawn.uniform = world->Uniform.State();
    return drawn;
}

class FastPatchesLandscape : public ::testing::TestWithParam<LandscapeCase> {};

TEST_P(FastPatchesLandscape, IsTheReferenceLandscapeCellForCell)
{
    const DrawnLandscape reference = Draw(GetParam(), true);
    EXPECT_EQ(reference.counts.deviates, 0);
    const std::int32_t count = GetParam().patches;
    // Whole division drops what does not share out evenly: a total of 1830000 over 7 patches gives
    // 261428 each and 1829996 in all. A count above the total gives 0, and the guard keeps a zero
    // count from dividing.
    const std::int64_t placed = count > 0 ? PatchFoodTotal / count * std::int64_t{count} : 0;
    for (const bool wide : {true, false}) {
        const DrawnLandscape fast = Draw(GetParam(), false, wide);
        EXPECT_EQ(fast.error, reference.error) << "wide " << wide;
        EXPECT_TRUE(fast.grid == reference.grid) << "wide " << wide;
        EXPECT_EQ(fast.badIndices, reference.badIndices) << "wide " << wide;
        EXPECT_EQ(fast.badOverAllPatches, reference.badOverAllPatches) << "wide " << wide;
        EXPECT_EQ(fast.generator, reference.generator) << "wide " << wide;
        EXPECT_EQ(fast.uniform, reference.uniform) << "wide " << wide;
        EXPECT_EQ(fast.counts.deviates, 2 * placed);
        // Whole numbers are rare among deviates: the exact recomputation stays the exception.
        EXPECT_LE(fast.counts.recomputed * 10000, fast.counts.deviates);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FastPatchesLandscape,
    ::testing::Values(LandscapeCase{"OnePatch", 1, 15, 0, 0},
                      LandscapeCase{"SevenPatchesNotDividingTheTotal", 7, 15, 5, 0},
                      LandscapeCase{"WidthZero", 3, 0, 11, 0},
                      LandscapeCase{"WidthOne", 2, 1, 12, 1},
                      LandscapeCase{"NegativeWidth", 4, -20, 13, 2},
                      LandscapeCase{"WideReplacesOften", 6, 3000, 14, 3},
                      LandscapeCase{"BeyondThirtyTwoBits", 5, 2000000000, 15, 0},
                      LandscapeCase{"ManySmallPatches", 1013, 40, 16, 7},
                      LandscapeCase{"OnePiecePerPatch", 1830000, 5, 17, 0},
                      LandscapeCase{"CountAboveTheTotal", 1830001, 5, 18, 0},
                      LandscapeCase{"NegativeCount", -3, 15, 19, 0},
                      LandscapeCase{"ZeroCount", 0, 15, 20, 0}),
    test::RowName());

} // namespace
} // namespace morvale
