// Gaussian food patches: a fixed amount of food shared among a number of heaps with random
// centres, the count and width read from the Patches fields. Wraps around the grid's edges.
#pragma once

#include "world/World.hpp"

#include <cstdint>

namespace morvale {

inline constexpr std::int32_t PatchFoodTotal = 1830000;

// Turns a deviate into a grid coordinate: floor (one lower for negative whole numbers), wrap
// by one grid width, else a uniform replacement drawn from the world that counts as bad.
std::int32_t PatchCoordinate(World& world, long double deviate, std::int32_t& bad);

} // namespace morvale
