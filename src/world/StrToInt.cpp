/*
 * Parses and prints integers, reading blanks, then a sign, then digits to the end, so a trailing
 * blank is an error.
 */
#include "world/StrToInt.hpp"

#include "world/Errors.hpp"

#include <limits>

namespace morvale {

std::int32_t StrToInt(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Empty, blank or sign-only text stops here; otherwise it would parse as 0.
    if (pos == text.size()) {
        throw ConversionError(std::string(text));
    }
    // Accumulate as a negative number so that INT32_MIN is reachable.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') {
            throw ConversionError(std::string(text));
        }
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit product from overflowing, however long the
        // text is.
        if (magnitude > limit) {
            throw ConversionError(std::string(text));
        }
    }
    // The loop lets 2147483648 through for both signs, but only -2147483648 fits 32 bits.
    if (!negative && magnitude == limit) {
        throw ConversionError(std::string(text));
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace morvale
