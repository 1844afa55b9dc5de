// The two random sources of a world: the seeded integer generator behind RandomBelow and the
// never-seeded uniform source behind GaussianDeviate. Plain arithmetic of our own, so every
// platform and standard library draws the same numbers. Owned by one World; not thread-safe.
#pragma once

#include <array>
#include <cstdint>

namespace morvale {

// Linear congruential generator with a 64-bit state; yields bits 32..62 of the state.
class IntegerGenerator {
public:
    static constexpr std::uint64_t Multiplier = 1486058704437ULL; // 346 * 2^32 + 20021
    static constexpr std::uint64_t Increment = 1;
    static constexpr std::uint32_t SeedMultiplier = 22695477U;

    void Seed(std::uint32_t seed)
    {
        state_ = static_cast<std::uint32_t>(seed * SeedMultiplier + 1U);
    }

    std::int32_t NextRaw()
    {
        state_ = state_ * Multiplier + Increment;
        return static_cast<std::int32_t>((state_ >> 32) & 0x7FFFFFFFU);
    }

    std::uint64_t State() const { return state_; }
    void SetState(std::uint64_t state) { state_ = state; }

private:
    std::uint64_t state_ = 1;
};

// A value from 0 to n - 1 (remainder of one raw draw); 0 without drawing when n is 0.
inline std::int32_t RandomBelow(IntegerGenerator& generator, std::int32_t n)
{
    if (n == 0) {
        return 0;
    }
    const std::int32_t raw = generator.NextRaw();
    const std::int64_t magnitude = n < 0 ? -std::int64_t{n} : std::int64_t{n};
    return static_cast<std::int32_t>(raw % magnitude);
}

// Uniform values in [0, 1) from a 32-bit linear congruential state that starts at 0.
class UniformSource {
public:
    long double Next() { return static_cast<long double>(NextBits()) * 0x1p-32L; }

    static constexpr std::uint32_t Multiplier = 134775813U;

    // The same draw as Next, as the 32-bit state it scales: Next() == NextBits() * 2^-32.
    std::uint32_t NextBits()
    {
        state_ = state_ * Multiplier + 1U;
        return state_;
    }

    // The next two NextBits draws, both computed from the present state so that the second
    // does not wait for the first.
    std::array<std::uint32_t, 2> NextTwoBits()
    {
        const std::uint32_t first = state_ * Multiplier + 1U;
        state_ = state_ * (Multiplier * Multiplier) + (Multiplier + 1U);
        return {first, state_};
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

// Polar method: one normal deviate per accepted pair of uniform draws; the twin is discarded.
long double GaussianDeviate(UniformSource& source, long double mean, long double sd);

// The deviate GaussianDeviate makes of an accepted pair: u is the first draw mapped to
// [-1, 1), s = u * u + v * v (0 < s < 1). The same long double arithmetic, so fast forms that
// draw the pair themselves can recompute the reference deviate exactly.
long double PolarDeviate(long double mean, long double sd, long double u, long double s);

} // namespace morvale
