// Signed 32-bit arithmetic that wraps like the original hardware did.
// The simulation's sums and products are defined modulo 2^32; doing them through unsigned types
// keeps that behaviour defined in C++ instead of leaving it to signed overflow.
#pragma once

#include <cstdint>

namespace morvale {

constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Truncating division that cannot trap: INT32_MIN / -1 wraps to INT32_MIN as the hardware would.
constexpr std::int32_t WrapDiv(std::int32_t a, std::int32_t b)
{
    if (b == -1) {
        return WrapSub(0, a);
    }
    return a / b;
}

} // namespace morvale
