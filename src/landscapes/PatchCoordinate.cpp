/*
 * Maps a deviate to a grid index, drawing from the world's random source only when one wrap cannot
 * bring it onto the grid.
 */
#include "landscapes/PatchCoordinate.hpp"

namespace morvale {

std::int32_t PatchCoordinate(World& world, long double deviate, std::int32_t& bad)
{
    // A deviate beyond 32 bits (an enormous width) cannot become an index: replace it.
    constexpr long double lowest = -2147483647.0L;
    constexpr long double highest = 2147483647.0L;
    std::int32_t coordinate = -1;
    bool representable = false;
    if (deviate >= 0 && deviate <= highest) {
        coordinate = static_cast<std::int32_t>(deviate);
        representable = true;
    } else if (deviate < 0 && deviate - 1 >= lowest) {
        // The cast truncates toward zero, hence the 1 taken off first: -0.5 gives -1, then 399
        // after the wrap.
        coordinate = static_cast<std::int32_t>(deviate - 1);
        representable = true;
    }
    if (representable) {
        if (coordinate < 0) {
            coordinate += GridSize;
        }
        if (coordinate > GridSize - 1) {
            coordinate -= GridSize;
        }
    }
    // 850 wraps to 450 and is replaced; NaN fails both range tests and is too.
    if (!representable || coordinate < 0 || coordinate > GridSize - 1) {
        coordinate = RandomBelow(world, GridSize);
        ++bad;
    }
    return coordinate;
}

} // namespace morvale
