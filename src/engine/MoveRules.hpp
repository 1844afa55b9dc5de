// The eight move rules and their table. A rule reads the world around the current agent's
// cell (x, y) and leaves the chosen cell, always inside the grid, in TargetX and TargetY.
// The table is the one list of rules: the combo box and the command line both read it.
#pragma once

#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvale {

using MoveRule = void (*)(World& world, std::int32_t x, std::int32_t y);

void MoveMaximumFood(World& world, std::int32_t x, std::int32_t y);
void MoveStayPut(World& world, std::int32_t x, std::int32_t y);
void MoveRandom(World& world, std::int32_t x, std::int32_t y);
void MoveConverge(World& world, std::int32_t x, std::int32_t y);
void MoveDiverge(World& world, std::int32_t x, std::int32_t y);
void MoveInAndMaximum(World& world, std::int32_t x, std::int32_t y);
void MoveOutAndMaximum(World& world, std::int32_t x, std::int32_t y);
void MoveDailyInOutMax(World& world, std::int32_t x, std::int32_t y);

struct MoveRuleEntry {
    std::string_view itemText; // as listed in the move combo box
    std::string_view cliName;  // as accepted by --move
    MoveRule rule;
};

inline constexpr std::size_t MoveRuleCount = 8;

inline constexpr std::array<MoveRuleEntry, MoveRuleCount> MoveRules{{
    {" Maximum Food", "maximum-food", &MoveMaximumFood},
    {" Stay Put", "stay-put", &MoveStayPut},
    {" Random", "random", &MoveRandom},
    {" Converge", "converge", &MoveConverge},
    {" Diverge", "diverge", &MoveDiverge},
    {" In & Maximum", "in-and-maximum", &MoveInAndMaximum},
    {" Out & Maximum", "out-and-maximum", &MoveOutAndMaximum},
    {" Daily In & Out Max", "daily-in-out-max", &MoveDailyInOutMax},
}};

// A cell another agent has not marked: empty, or marked by the current agent itself.
inline bool IsFreeFor(const World& world, std::int32_t x, std::int32_t y)
{
    const std::int32_t mark =
        world.OccupancyGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    return mark < 0 || mark == world.CurrentAgent;
}

} // namespace morvale
