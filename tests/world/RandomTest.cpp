/*
 * Pins the random number sources to exact sequences, so that a change in the arithmetic or in the
 * number of draws shows as a wrong value. The integer generator is checked first, then its
 * reduction to a range and its seeding through a world's clock or override. The floating-point
 * source and the Gaussian deviates built on it follow. Expected values recur between tests: 346
 * marks seed 0 and 1410184549 seed 1.
 */
#include "world/Random.hpp"
#include "support/NamedRows.hpp"
#include "world/Clock.hpp"
#include "world/World.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

// ---- The integer generator ----

struct RawSequenceCase {
    std::string name;
    bool reseed;
    // Ignored when reseed is false; that row reads a newly constructed generator.
    std::uint32_t seed;
    std::array<std::int32_t, 4> firstRaw;
};

class IntegerGeneratorSequence : public ::testing::TestWithParam<RawSequenceCase> {};

TEST_P(IntegerGeneratorSequence, YieldsKnownRawValues)
{
    const RawSequenceCase& c = GetParam();
    IntegerGenerator generator;
    if (c.reseed) {
        // Draw first, so a seed that fails to replace the whole state shows.
        generator.NextRaw();
        generator.NextRaw();
        generator.Seed(c.seed);
    }
    for (const std::int32_t expected : c.firstRaw) {
        EXPECT_EQ(generator.NextRaw(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, IntegerGeneratorSequence,
    ::testing::Values(
        RawSequenceCase{"StartState", false, 0, {346, 13854878, 1621890440, 816282396}},
        RawSequenceCase{
            "SeedZeroRestartsFromStart", true, 0, {346, 13854878, 1621890440, 816282396}},
        RawSequenceCase{"SeedOne", true, 1, {1410184549, 672584604, 1915668986, 576821944}}),
    test::RowName());

// The raw values are those of the start state: 13854878 % 400 = 78 and 1621890440 % 400 = 40.
TEST(RandomBelow, TakesTheRemainderOfEachRawValue)
{
    IntegerGenerator generator;
    for (const std::int32_t expected : {346, 78, 40, 396}) {
        EXPECT_EQ(RandomBelow(generator, 400), expected);
    }
}

TEST(RandomBelow, ZeroReturnsZeroWithoutDrawing)
{
    IntegerGenerator generator;
    generator.NextRaw();
    const std::uint64_t before = generator.State();
    EXPECT_EQ(RandomBelow(generator, 0), 0);
    EXPECT_EQ(generator.State(), before);
    // 78 comes from the second raw value, so the call with 0 used up none.
    EXPECT_EQ(RandomBelow(generator, 400), 78);
}

TEST(SeedFromClock, SeedsWithWholeSecondsModulo2To32)
{
    auto world = MakeWorld();
    // 2^32 + 1 seconds wraps to seed 1. The shift needs the 64-bit operand, as 1 << 32 overflows
    // an int.
    FixedClock clock((std::int64_t{1} << 32) + 1);
    world->SeedClock = &clock;
    SeedFromClock(*world);
    EXPECT_EQ(world->Generator.NextRaw(), 1410184549);

    // Within one second every reseeding repeats the same draws.
    SeedFromClock(*world);
    EXPECT_EQ(world->Generator.NextRaw(), 1410184549);
}

TEST(SeedFromClock, PrefersTheSweepsSecondOverTheClock)
{
    auto world = MakeWorld();
    FixedClock clock(1);
    world->SeedClock = &clock;
    // An override of 0 counts as set: it gives seed 0 and 346, where the clock's 1 would give
    // 1410184549.
    world->SeedSecondOverride = 0;
    SeedFromClock(*world);
    EXPECT_EQ(world->Generator.NextRaw(), 346);
}

// ---- The uniform source and the Gaussian deviate ----

TEST(UniformSource, StartsWithKnownValues)
{
    UniformSource source;
    // Each value is a 32-bit state times 2^-32, so it is exact in a double.
    for (const double expected :
         {0x1p-32, 0.031379939522594213, 0.8610484672244638, 0.20258096512407064}) {
        EXPECT_EQ(static_cast<double>(source.Next()), expected);
    }
}

TEST(GaussianDeviate, FirstDeviateFromTheStartStateIsKnown)
{
    // The first pair (u near -1) falls outside the unit circle; the second pair is accepted.
    UniformSource source;
    const long double deviate = GaussianDeviate(source, 0.0L, 1.0L);
    // The second pair maps to u = 0.7221 and v = -0.5948, so s = u*u + v*v = 0.875 and u * sqrt(-2
    // ln(s) / s) = 0.398.
    EXPECT_NEAR(static_cast<double>(deviate), 0.39843524921440884, 1e-15);
    // This is the fourth uniform value, 0.20258..., times 2^32: two pairs were drawn and nothing
    // beyond them.
    EXPECT_EQ(source.State(), 870078620U);
}

TEST(GaussianDeviate, ZeroSpreadReturnsTheMeanAndStillConsumesDraws)
{
    UniformSource withZeroSpread;
    UniformSource reference;
    EXPECT_EQ(GaussianDeviate(withZeroSpread, 123.25L, 0.0L), 123.25L);
    GaussianDeviate(reference, 0.0L, 1.0L);
    EXPECT_EQ(withZeroSpread.State(), reference.State());
    EXPECT_EQ(GaussianDeviate(withZeroSpread, 0.0L, 1.0L), GaussianDeviate(reference, 0.0L, 1.0L));
}

TEST(GaussianDeviate, ScalesAndShiftsAStandardNormal)
{
    UniformSource source;
    constexpr int count = 200000;
    long double sum = 0;
    long double squareSum = 0;
    for (int i = 0; i < count; ++i) {
        const long double value = GaussianDeviate(source, 50.0L, 4.0L);
        sum += value;
        squareSum += value * value;
    }
    const double mean = static_cast<double>(sum / count);
    const double variance = static_cast<double>(squareSum / count) - mean * mean;
    // The standard error of the mean is 4 / sqrt(200000), about 0.009, so 0.05 leaves over five of
    // them. The fixed start state makes the outcome repeatable.
    EXPECT_NEAR(mean, 50.0, 0.05);
    EXPECT_NEAR(std::sqrt(variance), 4.0, 0.05);
}

} // namespace
} // namespace morvale
