#include "drive/StateFollower.hpp"

#include <algorithm>

namespace morvale::drive {

void StateFollower::AtCheck(const World& world)
{
    const std::int32_t done = std::max(0, world.Iterations - 1);
    if (done != lastSeen_) {
        lastSeen_ = done;
        viewer_(world, done, false);
    }
}

void StateFollower::AtEnd(const World& world)
{
    // A run whose last agent died ran that iteration's steps; a stopped one stopped before them.
    const std::int32_t done =
        world.Living == 0 ? world.Iterations : std::max(0, world.Iterations - 1);
    lastSeen_ = done;
    viewer_(world, done, true);
}

} // namespace morvale::drive
