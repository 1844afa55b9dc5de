/*
 * Fills tables of points on the unit cube, one row per point and one column per dimension, by
 * Latin hypercube, Sobol' or Morris sampling. Each sampler seeds its own DesignRandom with the
 * plan's seed XORed with a constant of its own, so equal arguments give equal tables. The order of
 * the draws is part of the result: moving or adding one changes the points a seed stands for.
 */
#include "plans/DesignSampling.hpp"

#include <boost/random/sobol.hpp>

#include <numeric>

namespace morvale {

namespace {

// Different uses of one plan seed draw from unrelated streams.
constexpr std::uint64_t LatinStream = 0x4c48532d64657369ULL;
constexpr std::uint64_t SobolStream = 0x534f424f4c2d7368ULL;
constexpr std::uint64_t MorrisStream = 0x4d4f525249532d74ULL;

std::vector<std::int64_t> ShuffledOrder(std::int64_t count, DesignRandom& random)
{
    std::vector<std::int64_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), std::int64_t{0});
    // Fisher-Yates from the end: Below(i) may pick i - 1 itself, leaving the entry in place, which
    // keeps all orders equally likely. Counts of 0 and 1 draw nothing.
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[random.Below(i)]);
    }
    return order;
}

} // namespace

// SplitMix64: the state steps by an odd constant, so it takes all 2^64 values before repeating,
// and the shifts and multiplications scramble each one.
std::uint64_t DesignRandom::NextBits()
{
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double DesignRandom::NextUnit()
{
    // The top 53 bits fit a double exactly, so the result lies in [0, 1) and is at most 1 - 2^-53.
    return static_cast<double>(NextBits() >> 11) * 0x1p-53;
}

// Needs n > 0. For n = 10 the limit ends in 610 and the six highest 64-bit values are drawn again.
std::uint64_t DesignRandom::Below(std::uint64_t n)
{
    // The largest multiple of n that fits, so every remainder is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t bits = NextBits();
    while (bits >= limit) {
        bits = NextBits();
    }
    return bits % n;
}

UnitDesign LatinHypercube(std::int64_t samples, std::size_t dimensions, std::int64_t seed)
{
    UnitDesign design{samples, dimensions,
                      std::vector<double>(static_cast<std::size_t>(samples) * dimensions)};
    DesignRandom random(static_cast<std::uint64_t>(seed) ^ LatinStream);
    for (std::size_t dimension = 0; dimension < dimensions; ++dimension) {
        // A fresh shuffle per column pairs the strata of different dimensions at random, while
        // each column still uses every stratum once. With 4 samples, stratum 2 and a draw of 0.5
        // give 0.625.
        const std::vector<std::int64_t> strata = ShuffledOrder(samples, random);
        for (std::int64_t row = 0; row < samples; ++row) {
            const double stratum = static_cast<double>(strata[static_cast<std::size_t>(row)]);
            design.values[static_cast<std::size_t>(row) * dimensions + dimension] =
                (stratum + random.NextUnit()) / static_cast<double>(samples);
        }
    }
    return design;
}

UnitDesign SobolSaltelli(std::int64_t samples, std::size_t dimensions, std::int64_t seed)
{
    const auto blocks = static_cast<std::int64_t>(dimensions) + 2;
    UnitDesign design{samples * blocks, dimensions,
                      std::vector<double>(static_cast<std::size_t>(samples * blocks) * dimensions)};
    DesignRandom random(static_cast<std::uint64_t>(seed) ^ SobolStream);
    // One shift per coordinate, shared by all samples: XOR with a fixed value moves the points but
    // keeps one in each stratum.
    std::vector<std::uint32_t> shifts(2 * dimensions);
    for (std::uint32_t& shift : shifts) {
        shift = static_cast<std::uint32_t>(random.NextBits() >> 32);
    }
    // Each call yields one coordinate, so the loop below must take all 2 x dimensions of them for
    // every sample after the first to stay aligned with the points.
    boost::random::sobol_engine<std::uint32_t, 32> sequence(2 * dimensions);
    const auto set = [&design, dimensions](std::int64_t row, std::size_t column, double value) {
        design.values[static_cast<std::size_t>(row) * dimensions + column] = value;
    };
    std::vector<double> point(2 * dimensions);
    for (std::int64_t sample = 0; sample < samples; ++sample) {
        for (std::size_t coordinate = 0; coordinate < point.size(); ++coordinate) {
            // Boost's generator starts at the sequence's second point; the first, all zeros,
            // is put back so that 2^m samples are a whole net, one point in each stratum.
            const std::uint32_t bits = sample == 0 ? 0 : sequence();
            point[coordinate] = static_cast<double>(bits ^ shifts[coordinate]) * 0x1p-32; // exact
        }
        for (std::size_t column = 0; column < dimensions; ++column) {
            const double a = point[column];
            const double b = point[dimensions + column];
            set(sample, column, a);
            set(samples + sample, column, b);
            // The first half of a point is a row of A, the second a row of B; block 2 + i is A
            // with column i taken from B. With 2 dimensions and 4 samples, sample 1 fills rows 1,
            // 5, 9 and 13, and row 13 has column 0 from A and column 1 from B.
            for (std::size_t mixed = 0; mixed < dimensions; ++mixed) {
                const auto block = static_cast<std::int64_t>(mixed) + 2;
                set(block * samples + sample, column, column == mixed ? b : a);
            }
        }
    }
    return design;
}

// The distance one Morris step covers on the unit scale, matching the move by half the levels in
// MorrisTrajectories: 4 levels give 2/3. Needs at least 2 levels.
double MorrisDelta(std::int32_t levels)
{
    return static_cast<double>(levels / 2) / static_cast<double>(levels - 1);
}

UnitDesign MorrisTrajectories(std::int64_t trajectories, std::int32_t levels,
                              std::size_t dimensions, std::int64_t seed)
{
    const auto blockRows = static_cast<std::int64_t>(dimensions) + 1;
    UnitDesign design{
        trajectories * blockRows, dimensions,
        std::vector<double>(static_cast<std::size_t>(trajectories * blockRows) * dimensions)};
    DesignRandom random(static_cast<std::uint64_t>(seed) ^ MorrisStream);
    const std::int32_t half = levels / 2;
    const auto gridValue = [levels](std::int64_t level) {
        return static_cast<double>(level) / static_cast<double>(levels - 1);
    };
    std::vector<std::int64_t> level(dimensions);
    for (std::int64_t trajectory = 0; trajectory < trajectories; ++trajectory) {
        for (std::int64_t& start : level) {
            start = static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(levels)));
        }
        const std::vector<std::int64_t> order =
            ShuffledOrder(static_cast<std::int64_t>(dimensions), random);
        for (std::int64_t step = 0; step < blockRows; ++step) {
            // Step 0 records the starting point; each later step moves one factor, in shuffled
            // order, so neighbouring rows of a trajectory differ in a single column.
            if (step > 0) {
                std::int64_t& moved = level[static_cast<std::size_t>(order[step - 1])];
                // Up from the lower half, down from the upper, so the level stays on the grid:
                // with 4 levels, 0 and 2 swap, as do 1 and 3.
                moved += moved < half ? half : -half;
            }
            const std::int64_t row = trajectory * blockRows + step;
            for (std::size_t column = 0; column < dimensions; ++column) {
                design.values[static_cast<std::size_t>(row) * dimensions + column] =
                    gridValue(level[column]);
            }
        }
    }
    return design;
}

} // namespace morvale
