#include "world/World.hpp"

namespace morvale {

const Clock& World::DefaultClock()
{
    static const SystemClock clock;
    return clock;
}

std::unique_ptr<World> MakeWorld()
{
    auto world = std::make_unique<World>();
    world->TieBreaksDrawn.reserve(static_cast<std::size_t>(GridSize) * GridSize);
    return world;
}

void SeedFromClock(World& world)
{
    const std::int64_t seconds =
        world.SeedSecondOverride ? *world.SeedSecondOverride : world.SeedClock->UnixSeconds();
    world.Generator.Seed(static_cast<std::uint32_t>(seconds));
}

} // namespace morvale
