#include "SweepSetup.hpp"

#include "engine/RunStatistics.hpp"
#include "world/Errors.hpp"

#include <algorithm>

namespace morvale::cli {

namespace {

// The agents of the run just ended that died in it, their death iterations counted from the
// run's first iteration.
SurvivalSums SurvivalSinceStart(const World& world, std::int32_t runIterations)
{
    const long double start = world.Iterations - runIterations;
    SurvivalSums sums;
    for (std::int32_t i = 0; i < std::min(world.Population, MaxAgents); ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        if (agent.alive == 0 && agent.deathIteration > start) {
            const long double lived = agent.deathIteration - start;
            sums.sum += lived;
            sums.squareSum += lived * lived;
        }
    }
    return sums;
}

} // namespace

IndependentSweepSettings IndependentSettingsFor(Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed)
{
    World& world = session.GetWorld();
    IndependentSweepSettings settings;
    settings.landscape = world.ResourceChoice;
    settings.move = world.MoveChoice;
    settings.population = population;
    settings.increment = increment;
    settings.patchesText = session.Form().EditText(EditId::Patches);
    settings.widthText = session.Form().EditText(EditId::Width);
    settings.seasonGrids = world.SeasonGrids;
    settings.seed = seed;
    return settings;
}

SweepRunObserver RecordSequentialRows(std::vector<RunRow>& rows)
{
    return [&rows, previousIterations = std::int32_t{0}](const World& finished) mutable {
        RunRow row;
        row.ration = finished.Ration;
        row.run = rows.empty() || rows.back().ration != finished.Ration ? 1 : rows.back().run + 1;
        row.seed = finished.SeedSecondOverride.value_or(0);
        row.efficiency = finished.Efficiency;
        // The sweep counts iterations across its runs; this run's share is the difference.
        row.iterations = finished.Iterations - previousIterations;
        row.beginFood = finished.BeginFood;
        row.presentFood = finished.PresentFood;
        const SurvivalSums sums = SurvivalSinceStart(finished, row.iterations);
        row.meanSurvival = SurvivalMean(sums, finished.Population);
        try {
            row.stddevSurvival = SurvivalStdDev(sums, finished.Population);
        } catch (const MorvaleError& error) {
            row.error = error.what();
        }
        previousIterations = finished.Iterations;
        rows.push_back(std::move(row));
    };
}

} // namespace morvale::cli
