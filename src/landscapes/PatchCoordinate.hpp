// Where a patch's deviate lands on the grid, shared by the fast and the plain form of Patches so
// that both place and replace food alike. Runs on the thread that owns the world.
#pragma once

#include "world/World.hpp"

#include <cstdint>

namespace morvale {

// Turns a deviate into a grid coordinate: floor (one lower for negative whole numbers), wrap
// by one grid width, else a uniform replacement drawn from the world that counts as bad.
std::int32_t PatchCoordinate(World& world, long double deviate, std::int32_t& bad);

} // namespace morvale
