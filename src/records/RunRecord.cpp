/*
 * Measures a finished run's figures from its world. Both entry points share MeasureWith and differ
 * in the iterations and survival sums they supply: MeasureRun uses the world's running totals,
 * while MeasureSweepRun subtracts the starting iteration and rebuilds the sums from the agents.
 */
#include "records/RunRecord.hpp"

#include "engine/RunStatistics.hpp"
#include "world/Errors.hpp"

#include <algorithm>

namespace morvale {

namespace {

RunFigures MeasureWith(const World& world, std::int32_t iterations, const SurvivalSums& sums)
{
    RunFigures figures;
    figures.beginFood = world.BeginFood;
    figures.presentFood = world.PresentFood;
    figures.efficiency = world.Efficiency;
    figures.iterations = iterations;
    figures.days = iterations / IterationsPerDay;
    figures.maxFood = world.MaxGlobalFood;
    figures.minFood = world.MinGlobalFood;
    figures.meanSurvival = SurvivalMean(sums, world.Population);
    // The deviation comes last, so a failure here keeps the figures already filled in. The mean is
    // outside the try, and an exception from it would reach the caller.
    try {
        figures.stddevSurvival = SurvivalStdDev(sums, world.Population);
    } catch (const MorvaleError& error) {
        figures.error = error.what();
    }
    return figures;
}

// The agents that died after `start`, their death iterations counted from it.
SurvivalSums SurvivalSince(const World& world, std::int32_t start)
{
    SurvivalSums sums;
    for (std::int32_t i = 0; i < std::min(world.Population, MaxAgents); ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        // Agents still alive add nothing, nor does a death at `start` itself. With start 100, a
        // death at 130 adds 30 to the sum and 900 to the squares.
        if (agent.alive == 0 && agent.deathIteration > start) {
            const long double lived = agent.deathIteration - static_cast<long double>(start);
            sums.sum += lived;
            sums.squareSum += lived * lived;
        }
    }
    return sums;
}

} // namespace

RunFigures MeasureRun(const World& world)
{
    return MeasureWith(world, world.Iterations,
                       SurvivalSums{world.SurvivalSum, world.SurvivalSquareSum});
}

RunFigures MeasureSweepRun(const World& world, std::int32_t startIteration)
{
    return MeasureWith(world, world.Iterations - startIteration,
                       SurvivalSince(world, startIteration));
}

} // namespace morvale
