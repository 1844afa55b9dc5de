// Parsing and printing of the integers shown in the window's fields.
// Accepts optional leading blanks, an optional sign and decimal digits that fit 32 bits;
// anything else raises ConversionError carrying the text as typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvale {

std::int32_t StrToInt(std::string_view text);
std::string IntToStr(std::int64_t value);

} // namespace morvale
