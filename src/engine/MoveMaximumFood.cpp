// The richest free cell of the 3 x 3 block; ties go to the larger tie-break value, then to the
// first cell in scan order. The agent's own cell is always a candidate.
#include "engine/MoveRules.hpp"
#include "engine/TieBreaks.hpp"

#include <algorithm>

namespace morvale {

void MoveMaximumFood(World& world, std::int32_t x, std::int32_t y)
{
    const Grid& food = world.ResourceGrid;
    const Grid& occupancy = world.OccupancyGrid;
    const std::int32_t self = world.CurrentAgent;
    // Kept in locals: stores into the world could alias the grids and force reloads.
    std::int32_t best = food[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    std::int32_t targetX = x;
    std::int32_t targetY = y;
    // Clamping the block to the grid skips exactly the cells outside it, in scan order.
    const std::int32_t firstI = std::max(x - 1, 0);
    const std::int32_t lastI = std::min(x + 1, GridSize - 1);
    const std::int32_t firstJ = std::max(y - 1, 0);
    const std::int32_t lastJ = std::min(y + 1, GridSize - 1);
    for (std::int32_t i = firstI; i <= lastI; ++i) {
        const auto& foodColumn = food[static_cast<std::size_t>(i)];
        const auto& marks = occupancy[static_cast<std::size_t>(i)];
        for (std::int32_t j = firstJ; j <= lastJ; ++j) {
            const std::int32_t mark = marks[static_cast<std::size_t>(j)];
            if (mark >= 0 && mark != self) {
                continue; // another agent's mark, living or dead
            }
            const std::int32_t cellFood = foodColumn[static_cast<std::size_t>(j)];
            if (cellFood > best) {
                best = cellFood;
                targetX = i;
                targetY = j;
            } else if (cellFood == best && (i != targetX || j != targetY) &&
                       TieBreakAt(world, targetX, targetY) < TieBreakAt(world, i, j)) {
                // Equally rich: the greater tie-break value wins; looked up only on a tie.
                targetX = i;
                targetY = j;
            }
        }
    }
    world.BestFood = best;
    world.TargetX = targetX;
    world.TargetY = targetY;
}

} // namespace morvale
