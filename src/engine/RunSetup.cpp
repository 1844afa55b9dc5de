#include "engine/RunSetup.hpp"

#include "world/Int32.hpp"
#include "world/WideCode.hpp"

#include <algorithm>

namespace morvale {

void RandomizeTieBreaks(World& world)
{
    world.TieBreaksOnDemand = false;
    world.TieBreaksComplete = false;
    world.TieBreaksDrawn.clear();
    for (auto& column : world.TieBreakGrid) {
        for (auto& cell : column) {
            cell = RandomBelow(world, TieBreakRange);
        }
    }
}

void ClearOccupancy(World& world)
{
    for (auto& column : world.OccupancyGrid) {
        column.fill(-1);
    }
}

void ClearAgents(World& world)
{
    for (Agent& agent : world.Agents) {
        agent.x = 0;
        agent.y = 0;
        agent.alive = 0;
    }
}

void ClearStatsGrid(World& world)
{
    for (auto& row : world.StatsGrid) {
        row.fill(0);
    }
}

void PlaceAgents(World& world)
{
    SeedFromClock(world);
    const std::int32_t count = std::min(world.Population, MaxAgents);
    for (std::int32_t i = 0; i < count; ++i) {
        Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        agent.x = RandomBelow(world, GridSize);
        agent.y = RandomBelow(world, GridSize);
        agent.alive = 1;
        world.OccupancyGrid[static_cast<std::size_t>(agent.x)][static_cast<std::size_t>(agent.y)] =
            i;
    }
}

namespace {

// The food of every cell, summed modulo 2^32: the same in any order, so the compiler may add
// several cells at a time.
[[gnu::always_inline]] inline std::int32_t SumOfFood(const World& world)
{
    std::uint32_t total = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            total += static_cast<std::uint32_t>(cell);
        }
    }
    return static_cast<std::int32_t>(total);
}

// The greatest or the least food of any cell, or 0 if every cell lies on the other side of it:
// the scans start from 0.
enum class Extreme { Greatest, Least };

template <Extreme Which>
[[gnu::always_inline]] inline std::int32_t ExtremeOfFood(const World& world)
{
    std::int32_t found = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            found = Which == Extreme::Greatest ? std::max(found, cell) : std::min(found, cell);
        }
    }
    return found;
}

#ifdef MORVALE_WIDE_CODE
// Eight cells to a register: a sweep sums the grid twice a run.
[[gnu::target("avx2")]] std::int32_t SumOfFoodWide(const World& world)
{
    return SumOfFood(world);
}

// Eight cells to a register as well. Without AVX2 the compiler has no signed 32-bit maximum
// or minimum instruction and builds each from a compare and three logic operations: an
// experiment's short runs spent as much time in these two scans as in a fifth of their steps.
template <Extreme Which> [[gnu::target("avx2")]] std::int32_t ExtremeOfFoodWide(const World& world)
{
    return ExtremeOfFood<Which>(world);
}
#endif

template <Extreme Which> std::int32_t FoodExtreme(const World& world)
{
#ifdef MORVALE_WIDE_CODE
    if (world.Policy.WideCodeInUse()) {
        return ExtremeOfFoodWide<Which>(world);
    }
#endif
    return ExtremeOfFood<Which>(world);
}

} // namespace

void ComputeTotalFood(World& world)
{
#ifdef MORVALE_WIDE_CODE
    if (world.Policy.WideCodeInUse()) {
        world.TotalFood = SumOfFoodWide(world);
        return;
    }
#endif
    world.TotalFood = SumOfFood(world);
}

void ComputeMaxFood(World& world)
{
    world.MaxGlobalFood = FoodExtreme<Extreme::Greatest>(world);
}

void ComputeMinFood(World& world)
{
    world.MinGlobalFood = FoodExtreme<Extreme::Least>(world);
}

std::int32_t EfficiencyOf(std::int32_t beginFood, std::int32_t presentFood, std::int32_t previous)
{
    if (beginFood == 0) {
        return previous;
    }
    return WrapDiv(WrapMul(WrapSub(beginFood, presentFood), 100), beginFood);
}

} // namespace morvale
