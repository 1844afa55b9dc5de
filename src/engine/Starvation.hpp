// What happens to an agent whose cell cannot feed it: it dies there, the cell is left empty (its
// food counted in FoodEmptiedByStarvation) and its life counts in the run's survival sums.
// Shared by the reference and the fast step.
#pragma once

#include "world/World.hpp"

#include <cstdint>

namespace morvale {

inline void Starve(World& world, Agent& agent, std::int32_t& cellFood)
{
    world.FoodEmptiedByStarvation += cellFood;
    cellFood = 0;
    agent.alive = 0;
    --world.Living;
    agent.deathIteration = world.Iterations;
    const long double iteration = world.Iterations;
    world.SurvivalSum += iteration;
    world.SurvivalSquareSum += iteration * iteration;
}

} // namespace morvale
