// Gaussian food patches: a fixed amount of food shared among a number of heaps with random
// centres, the count and width read from the Patches fields. Wraps around the grid's edges.
// FillPatches (ResourceGenerators.hpp) draws in the fast form (FastPatches.hpp), or in the plain
// long double one under World::Policy.referenceForms. Runs on the thread that owns the world.
#pragma once

#include "landscapes/FastPatches.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>

namespace morvale {

inline constexpr std::int32_t PatchFoodTotal = 1830000;

// Turns a deviate into a grid coordinate: floor (one lower for negative whole numbers), wrap
// by one grid width, else a uniform replacement drawn from the world that counts as bad.
std::int32_t PatchCoordinate(World& world, long double deviate, std::int32_t& bad);

// Places one patch's share of food around (centreX, centreY) in the plain form: every deviate
// drawn and computed in long double by GaussianDeviate. FastPatchPlacer gives the same grid.
void PlacePatchReference(World& world, std::int32_t centreX, std::int32_t centreY,
                         std::int32_t share, long double spread, std::int32_t& bad);

// FillPatches, returning how the fast form drew (all zero in the reference form). errorBound
// is PatchDeviateErrorBound but for tests, which raise it to force the exact recomputation.
PatchDrawCounts FillPatchesCounted(World& world, WindowOps& window,
                                   double errorBound = PatchDeviateErrorBound);

} // namespace morvale
