// The small steps that both run drivers share: tie-break values, clearing the occupancy,
// agents and histogram, placing the agents, and the three food scans.
#pragma once

#include "world/World.hpp"

namespace morvale {

inline constexpr std::int32_t TieBreakRange = 1000000000;

void RandomizeTieBreaks(World& world);
void ClearOccupancy(World& world);
void ClearAgents(World& world);
void ClearStatsGrid(World& world);
void PlaceAgents(World& world);
void ComputeTotalFood(World& world);
void ComputeMaxFood(World& world);
void ComputeMinFood(World& world);

// (begin - present) * 100 / begin in wrapping 32-bit arithmetic; the old value when begin is 0.
std::int32_t EfficiencyOf(std::int32_t beginFood, std::int32_t presentFood, std::int32_t previous);

} // namespace morvale
