/*
 * Pins down which strings StrToInt turns into a 32-bit integer and which it refuses. Two tables of
 * rows each drive one parameterized test: the first compares the returned number, the second
 * requires a ConversionError and checks its message. Rows share no state, so they can run in any
 * order.
 */
#include "world/StrToInt.hpp"
#include "support/NamedRows.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

struct ValidCase {
    std::string name;
    std::string text;
    std::int32_t value;
};

class StrToIntAccepts : public ::testing::TestWithParam<ValidCase> {};

TEST_P(StrToIntAccepts, Parses)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// Leading blanks and a single sign are accepted, and leading zeros stay decimal, so "007" gives 7.
// The last two rows sit exactly on the 32-bit limits.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAccepts,
    ::testing::Values(ValidCase{"Zero", "0", 0}, ValidCase{"DelayFieldAtStart", " 0", 0},
                      ValidCase{"LeadingBlanks", "   42", 42}, ValidCase{"Negative", "-5", -5},
                      ValidCase{"BlanksThenNegative", "  -15", -15},
                      ValidCase{"ExplicitPlus", "+7", 7}, ValidCase{"LeadingZeros", "007", 7},
                      ValidCase{"Largest", "2147483647", 2147483647},
                      ValidCase{"Smallest", "-2147483648", INT32_MIN}),
    test::RowName());

struct InvalidCase {
    std::string name;
    std::string text;
};

class StrToIntRejects : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(StrToIntRejects, WithTheTextAsTyped)
{
    const std::string& text = GetParam().text;
    try {
        StrToInt(text);
        // Reached only when StrToInt returns normally; an exception of another type bypasses the
        // catch and fails the test through the framework.
        FAIL() << "accepted '" << text << "'";
    } catch (const ConversionError& error) {
        // The message must quote the input untrimmed: " 12x" keeps its leading blank inside the
        // quotes.
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// Blanks may only lead, so "12 " and "- 3" fail. 2147483648 is one past the maximum and must be
// refused, not wrapped to a negative; the longest row overflows even 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntRejects,
    ::testing::Values(InvalidCase{"Empty", ""}, InvalidCase{"OnlyBlanks", "  "},
                      InvalidCase{"Letters", "abc"}, InvalidCase{"TrailingLetters", " 12x"},
                      InvalidCase{"TrailingBlank", "12 "}, InvalidCase{"InnerBlank", "1 2"},
                      InvalidCase{"BlankAfterSign", "- 3"}, InvalidCase{"SignOnly", "-"},
                      InvalidCase{"TwoSigns", "--1"}, InvalidCase{"Fraction", "1.5"},
                      InvalidCase{"AboveLargest", "2147483648"},
                      InvalidCase{"BelowSmallest", "-2147483649"},
                      InvalidCase{"FarTooLong", "99999999999999999999999"}),
    test::RowName());

} // namespace
} // namespace morvale
