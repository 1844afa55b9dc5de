// Gaussian food patches: a fixed amount of food shared among a number of heaps with random
// centres, the count and width given as integers (the window reads them from its Patches
// fields, FillPatchesFromFields). Wraps around the grid's edges. Draws in the fast form
// (FastPatches.hpp), or in the plain long double one under World::Policy.referenceForms.
// Runs on the thread that owns the world.
#pragma once

#include "landscapes/FastPatches.hpp"
#include "landscapes/LandscapeSettings.hpp"
#include "landscapes/PatchCoordinate.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>

namespace morvale {

inline constexpr std::int32_t PatchFoodTotal = 1830000;

// Places one patch's share of food around (centreX, centreY) in the plain form: every deviate
// drawn and computed in long double by GaussianDeviate. FastPatchPlacer gives the same grid.
void PlacePatchReference(World& world, std::int32_t centreX, std::int32_t centreY,
                         std::int32_t share, long double spread, std::int32_t& bad);

struct PatchesDrawn {
    LandscapeReport report;
    PatchDrawCounts counts; // how the fast form drew (all zero in the reference form)
    // Every patch's bad count added up; the window shows only the last one's. Lets the two
    // forms be compared patch by patch.
    std::int64_t badOverAllPatches = 0;
};

// `count` patches of width `width` added to the grid from the world's random source as it
// stands. A count of 0 throws DivisionByZeroError; a negative count places nothing and reports
// nothing, a count above the food total places nothing and reports 0 bad indices. errorBound
// is PatchDeviateErrorBound but for tests, which raise it to force the exact recomputation.
PatchesDrawn DrawPatches(World& world, std::int32_t count, std::int32_t width,
                         double errorBound = PatchDeviateErrorBound);

// FillPatches (seeded from the clock, then DrawPatches), with how the fast form drew.
PatchesDrawn FillPatchesCounted(World& world, const LandscapeSettings& settings,
                                double errorBound = PatchDeviateErrorBound);

} // namespace morvale
