// Looking up landscapes and move rules by the names or indexes that the command line, plans,
// stores and the Python module accept. Reads the same tables as the window's combo boxes.
#pragma once

#include <cstdint>
#include <string>

namespace morvale {

// An index 0-14 or a landscape name; throws InputError naming the valid choices.
std::int32_t ParseLandscape(const std::string& text);
// An index 0-7 or a move rule name; throws InputError naming the valid choices.
std::int32_t ParseMove(const std::string& text);

std::string LandscapeName(std::int32_t index);
std::string MoveName(std::int32_t index);

} // namespace morvale
