#include "engine/TieBreaks.hpp"

#include "engine/RunSetup.hpp"

#include <utility>
#include <vector>

namespace morvale {

namespace {

inline constexpr std::int32_t CellCount = GridSize * GridSize;

// The generator after k steps from state s is Multiplier[k] * s + Increment[k] (mod 2^64).
struct JumpTable {
    std::vector<std::uint64_t> multiplier;
    std::vector<std::uint64_t> increment;

    JumpTable() : multiplier(CellCount + 1), increment(CellCount + 1)
    {
        multiplier[0] = 1;
        increment[0] = 0;
        for (std::size_t k = 1; k <= CellCount; ++k) {
            multiplier[k] = multiplier[k - 1] * IntegerGenerator::Multiplier;
            increment[k] =
                increment[k - 1] * IntegerGenerator::Multiplier + IntegerGenerator::Increment;
        }
    }
};

const JumpTable& Jumps()
{
    static const JumpTable table;
    return table;
}

std::uint64_t StateAfter(std::uint64_t base, std::size_t steps)
{
    const JumpTable& jumps = Jumps();
    return jumps.multiplier[steps] * base + jumps.increment[steps];
}

std::int32_t& Cell(World& world, std::size_t index)
{
    return world.TieBreakGrid[index / GridSize][index % GridSize];
}

} // namespace

void RandomizeTieBreaksOnDemand(World& world)
{
    if (world.TieBreaksOnDemand && !world.TieBreaksComplete) {
        for (const std::int32_t index : world.TieBreaksDrawn) {
            Cell(world, static_cast<std::size_t>(index)) = -1;
        }
    } else {
        for (auto& column : world.TieBreakGrid) {
            column.fill(-1);
        }
        world.TieBreaksOnDemand = true;
    }
    world.TieBreaksComplete = false;
    world.TieBreaksDrawn.clear();
    world.TieBreakBase = world.Generator.State();
    world.Generator.SetState(StateAfter(world.TieBreakBase, CellCount));
}

void CompleteTieBreaks(World& world)
{
    if (world.TieBreaksComplete) {
        return;
    }
    // The draws in order: one generator step per cell, no jumps.
    std::uint64_t state = world.TieBreakBase;
    for (auto& column : world.TieBreakGrid) {
        for (std::int32_t& cell : column) {
            state = state * IntegerGenerator::Multiplier + IntegerGenerator::Increment;
            cell = static_cast<std::int32_t>(((state >> 32) & 0x7FFFFFFFU) % TieBreakRange);
        }
    }
    // Every cell is drawn now; the next run resets the whole grid, so the list is not needed.
    world.TieBreaksDrawn.clear();
    world.TieBreaksComplete = true;
}

std::int32_t DrawTieBreak(World& world, std::int32_t x, std::int32_t y)
{
    const auto index = static_cast<std::size_t>(x) * GridSize + static_cast<std::size_t>(y);
    const std::uint64_t state = StateAfter(world.TieBreakBase, index + 1);
    const auto value = static_cast<std::int32_t>(((state >> 32) & 0x7FFFFFFFU) % TieBreakRange);
    world.TieBreakGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = value;
    world.TieBreaksDrawn.push_back(static_cast<std::int32_t>(index));
    return value;
}

} // namespace morvale
