// Normal deviates of the polar method a block at a time, for the fast form of the Patches
// landscape: the accepted pairs drawn as integers exactly as GaussianDeviate draws them, then
// every deviate computed in double (four at a time where the processor has AVX2, the same
// values either way). A block belongs to one caller; single-threaded.
#pragma once

#include "world/Random.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace morvale {

inline constexpr std::size_t DeviateBlockSize = 1024; // a multiple of 4

// Accepted pairs, their inputs in double and the deviates, as arrays so that four lanes load
// at once. Pair i: u = a * 2^-31 and s = q * 2^-62, exact in long double as the reference
// computes them; in double, u is exact, s is rounded and sRest holds what the rounding left
// out (exactly: q - round(q) is below 2^9).
struct DeviateBlock {
    alignas(32) std::array<std::int32_t, DeviateBlockSize> a;
    alignas(32) std::array<std::uint64_t, DeviateBlockSize> q;
    alignas(32) std::array<double, DeviateBlockSize> u;
    alignas(32) std::array<double, DeviateBlockSize> s;
    alignas(32) std::array<double, DeviateBlockSize> sRest;
    // product = sd * u * sqrt(-2 ln s / s), deviate = mean + product.
    alignas(32) std::array<double, DeviateBlockSize> product;
    alignas(32) std::array<double, DeviateBlockSize> deviate;
};

// Fills a and q of the first count pairs of block with the accepted pairs of as many polar
// draws, drawing from source as GaussianDeviate does. count <= DeviateBlockSize.
void DrawAcceptedPairs(UniformSource& source, DeviateBlock& block, std::size_t count);

// u, s, sRest and the deviates of the first count pairs of block: the even ones around
// means[0], the odd ones around means[1]. count is even. `wide`: four lanes at a time with
// AVX2 (SearchPolicy::WideCodeInUse), the same values as without.
void ComputeFastDeviates(DeviateBlock& block, std::size_t count, std::array<double, 2> means,
                         double sd, bool wide);

// 1 / 19, 1 / 17, ..., 1 / 3, 1: the series of FastLogarithm, highest power first.
inline constexpr std::array<double, 10> LogarithmSeries{
    1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0,
    1.0 / 9.0,  1.0 / 7.0,  1.0 / 5.0,  1.0 / 3.0,  1.0};
inline constexpr double SqrtTwo = 1.4142135623730951;
inline constexpr double LnTwo = 0.6931471805599453;

// ln x for a positive normal x, within 2^-50 of it relative (see PolarDeviates.cpp). A series
// of our own rather than the library's, so that four lanes compute it alike.
inline double FastLogarithm(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    // x = 2^exponent * m with m in [1, 2), read from the bits; then m in (1 / sqrt 2, sqrt 2].
    double exponent =
        std::bit_cast<double>((bits >> 52) | 0x4330000000000000ULL) - (0x1p52 + 1023.0);
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    if (m > SqrtTwo) {
        m *= 0.5;
        exponent += 1.0;
    }
    // ln m = 2 atanh(z) = 2 z (1 + w / 3 + w^2 / 5 + ...), z = (m - 1) / (m + 1), w = z^2.
    const double f = m - 1.0;
    const double z = f / (2.0 + f);
    const double w = z * z;
    double series = LogarithmSeries[0];
    for (std::size_t power = 1; power < LogarithmSeries.size(); ++power) {
        series = series * w + LogarithmSeries[power];
    }
    return exponent * LnTwo + 2.0 * z * series;
}

} // namespace morvale
