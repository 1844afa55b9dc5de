// Sampling designs on the unit cube: Latin hypercube, Sobol' (matrices A, B and the AB_i mixes
// of Saltelli's scheme) and Morris trajectories. Each draws from a seed alone through our own
// arithmetic, so a plan gives the same points on every machine. Used by the plan reader and by
// the tests of the sensitivity estimators; plain functions, any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace morvale {

// Points of a design on [0, 1]^dimensions, one row after another.
struct UnitDesign {
    std::int64_t rows = 0;
    std::size_t dimensions = 0;
    std::vector<double> values; // rows x dimensions

    double At(std::int64_t row, std::size_t dimension) const
    {
        return values[static_cast<std::size_t>(row) * dimensions + dimension];
    }
};

// `samples` rows: each dimension's [0, 1) cut into `samples` equal strata, each stratum used by
// exactly one row, at a uniform place within it; the strata are paired by random permutations.
UnitDesign LatinHypercube(std::int64_t samples, std::size_t dimensions, std::int64_t seed);

// Saltelli's layout for Sobol' indices, (dimensions + 2) x samples rows in blocks of `samples`:
//   rows [0, N)                 matrix A,
//   rows [N, 2N)                matrix B,
//   rows [(2 + i)N, (3 + i)N)   AB_i: A with column i taken from B, for i = 0 .. dimensions - 1.
// A and B are the two halves of one 2 x dimensions Sobol' sequence (Joe and Kuo's direction
// numbers, Boost.Random's generator, with the all-zero first point it skips put back), each
// coordinate XOR-ed with a 32-bit digital shift drawn from the seed, which keeps the sequence's
// stratification (2^m samples put one point in each 2^-m of every coordinate) and makes the
// points the seed's.
UnitDesign SobolSaltelli(std::int64_t samples, std::size_t dimensions, std::int64_t seed);

// Morris trajectories on a grid of `levels` (even, at least 2) values 0, 1/(levels - 1) .. 1:
// each of `trajectories` blocks of dimensions + 1 rows starts from a random grid point and then
// moves one dimension at a time, in a random order, by Delta = levels / (2 (levels - 1)), up
// from the lower half of the grid and down from the upper half, so every level is equally
// likely. Row r of a block differs from row r - 1 in exactly one coordinate.
UnitDesign MorrisTrajectories(std::int64_t trajectories, std::int32_t levels,
                              std::size_t dimensions, std::int64_t seed);

// The step of a Morris design on [0, 1].
double MorrisDelta(std::int32_t levels);

// A small generator of our own for designs and resampling (SplitMix64): the same numbers on
// every platform, unlike std::*_distribution. Not thread-safe; one per use.
class DesignRandom {
public:
    explicit DesignRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t NextBits();
    // Uniform on [0, 1), 53 bits.
    double NextUnit();
    // Uniform on 0 .. n - 1 for n >= 1, without bias (rejection).
    std::uint64_t Below(std::uint64_t n);

private:
    std::uint64_t state_;
};

} // namespace morvale
