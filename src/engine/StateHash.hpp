// A fingerprint of a world's simulated state: every grid, the agents, both random sources and
// the run counters, read value by value through World's members (never its raw memory, so the
// hash survives any change of layout). Tie-break cells not drawn yet count as the value they
// would be drawn as. Wall-clock times and window flags are left out. Pure; any thread.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <string>

namespace morvale {

std::uint64_t StateHash(const World& world);

// The hash as 16 lower-case hexadecimal digits.
std::string StateHashText(const World& world);

} // namespace morvale
