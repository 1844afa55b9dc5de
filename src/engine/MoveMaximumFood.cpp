// The richest free cell of the 3 x 3 block; ties go to the larger tie-break value, then to the
// first cell in scan order. The agent's own cell is always a candidate.
#include "engine/MoveRules.hpp"

namespace morvale {

void MoveMaximumFood(World& world, std::int32_t x, std::int32_t y)
{
    const Grid& food = world.ResourceGrid;
    const Grid& tieBreak = world.TieBreakGrid;
    world.BestFood = food[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    world.TargetX = x;
    world.TargetY = y;
    for (std::int32_t i = x - 1; i <= x + 1; ++i) {
        if (i < 0 || i >= GridSize) {
            continue;
        }
        for (std::int32_t j = y - 1; j <= y + 1; ++j) {
            if (j < 0 || j >= GridSize || !IsFreeFor(world, i, j)) {
                continue;
            }
            const std::int32_t cellFood =
                food[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            if (cellFood > world.BestFood) {
                world.BestFood = cellFood;
                world.TargetX = i;
                world.TargetY = j;
            }
            const std::int32_t targetTieBreak = tieBreak[static_cast<std::size_t>(world.TargetX)]
                                                        [static_cast<std::size_t>(world.TargetY)];
            if (cellFood == world.BestFood &&
                targetTieBreak <
                    tieBreak[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) {
                world.TargetX = i;
                world.TargetY = j;
            }
        }
    }
}

} // namespace morvale
