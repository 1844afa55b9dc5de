#include "world/World.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <new>

namespace morvale {

const Clock& World::DefaultClock()
{
    static const SystemClock clock;
    return clock;
}

namespace {

constexpr std::size_t HugePageSize = std::size_t{2} << 20U;

} // namespace

// A world starts on a 2 MB boundary, and its whole 2 MB pages are offered to the system as huge
// pages: a run's first touch of the world then costs a few page faults instead of a thousand,
// and the grids a step reads stay within a few address translations. The tail stays on small
// pages, so a world holds no more memory than its size.
void* World::operator new(std::size_t size)
{
    // Whole huge pages, as the allocator requires; the part past the world is never touched, so
    // it takes no memory.
    const std::size_t rounded = (size + HugePageSize - 1) / HugePageSize * HugePageSize;
    void* memory = std::aligned_alloc(HugePageSize, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    // Advice only: where huge pages are off, the world is on small pages as any other memory.
    static_cast<void>(madvise(memory, size / HugePageSize * HugePageSize, MADV_HUGEPAGE));
#endif
    return memory;
}

void World::operator delete(void* memory)
{
    std::free(memory);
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
