// Tie-break values drawn on demand. The run loop's 160,000 tie-break draws are a linear
// congruential sequence, so the value of any one cell can be computed directly by jumping the
// generator ahead; a run computes only the cells its agents compare, and the generator is left
// exactly where the full set of draws would have left it. Per world; single-threaded.
#pragma once

#include "world/World.hpp"

#include <cstdint>

namespace morvale {

// Starts a new set of tie-break values from the generator's current state, as
// RandomizeTieBreaks would, without drawing them yet.
void RandomizeTieBreaksOnDemand(World& world);

// RandomizeTieBreaksOnDemand followed by CompleteTieBreaks, without first marking every cell
// undrawn: for a run expected to compare most of them.
void RandomizeTieBreaksAtOnce(World& world);

// Draws every value not drawn yet in this run, in one pass: cheaper than one at a time once a
// run will compare most cells, and the fast maximum-food search needs every value at hand.
void CompleteTieBreaks(World& world);

// Draws the value of a cell that has not been asked for yet in this run.
std::int32_t DrawTieBreak(World& world, std::int32_t x, std::int32_t y);

// The cell's tie-break value, computed the first time it is asked for.
inline std::int32_t TieBreakAt(World& world, std::int32_t x, std::int32_t y)
{
    const std::int32_t value =
        world.TieBreakGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    return value >= 0 ? value : DrawTieBreak(world, x, y);
}

} // namespace morvale
