/*
 * Makes one complete run in a world rebuilt for it and returns its figures. Run renews the world,
 * copies the settings into it, passes the patch figures as text through the quiet window's fields
 * and lets MakeRun do the work. A MorvaleError ends the run early but still yields an outcome,
 * with the message in its error field. The world's storage and the window are kept from one run to
 * the next.
 */
#include "experiments/FreshRun.hpp"

#include "engine/RunSetup.hpp"
#include "engine/RunStatistics.hpp"
#include "experiments/MultipleRuns.hpp"
#include "experiments/QuietWindow.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <chrono>
#include <memory>

namespace morvale {

namespace {

constexpr std::int32_t IterationsPerDay = 500;

// The steps of a single run, in the order the window's Start button takes them, without
// drawing: the figures match `morvale-cli run` with the same settings and --seed.
void MakeRun(World& world, QuietWindow& window, RunOutcome& outcome)
{
    FillZero(world, window);
    ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world, window);
    // Measured before the agents are placed and the loop runs, so both figures describe the
    // landscape as generated.
    ComputeMaxFood(world);
    ComputeMinFood(world);
    outcome.maxFood = world.MaxGlobalFood;
    outcome.minFood = world.MinGlobalFood;
    PlaceAndMeasureRun(world, window);
    // The integer division drops an unfinished day: 1250 iterations give 2 days.
    world.Days = world.Iterations / IterationsPerDay;
    outcome.meanSurvival = SurvivalMean(world);
    outcome.stddevSurvival = SurvivalStdDev(world);
}

} // namespace

void RenewWorld(World& world)
{
    // Rebuilding in place keeps pointers to the World usable. The reserve below gives the list of
    // drawn tie-breaks room for every cell, so DrawTieBreak need not grow it during a run.
    std::destroy_at(&world);
    std::construct_at(&world);
    world.TieBreaksDrawn.reserve(static_cast<std::size_t>(GridSize) * GridSize);
}

std::optional<std::size_t> SeasonOfLandscape(std::int32_t landscape)
{
    // The generator function is compared, not the index, so the answer still holds if the table is
    // reordered.
    const ResourceGenerator generate =
        ResourceGenerators[static_cast<std::size_t>(landscape)].generate;
    const std::array<ResourceGenerator, SeasonCount> seasons{&FillFall, &FillWinter, &FillSpring,
                                                             &FillSummer};
    for (std::size_t season = 0; season < seasons.size(); ++season) {
        if (seasons[season] == generate) {
            return season;
        }
    }
    return std::nullopt;
}

FreshRunner::FreshRunner() : world_(MakeWorld()), window_(std::make_unique<QuietWindow>()) {}

FreshRunner::~FreshRunner() = default;

RunOutcome FreshRunner::Run(const FreshRunSettings& settings)
{
    const auto started = std::chrono::steady_clock::now();
    World& world = *world_;
    RenewWorld(world);
    const PlanPoint& point = settings.point;
    world.ResourceChoice = point.landscape;
    world.MoveChoice = point.move;
    world.Population = point.population;
    world.Ration = point.ration;
    // Every clock-seeded draw of the run reads the run's seed, as under `run --seed`.
    world.SeedSecondOverride = settings.seed;
    // Only the run's own season grid is read; copying the others would only cost time.
    if (const auto season = SeasonOfLandscape(point.landscape)) {
        if (const Grid* grid = settings.seasonGrids[*season]; grid != nullptr) {
            world.SeasonGrids[*season] = *grid;
        }
    }
    window_->SetEditText(EditId::Patches, IntToStr(point.patches));
    window_->SetEditText(EditId::Width, IntToStr(point.width));
    window_->StopAfter(settings.maxIterations ? &world : nullptr,
                       settings.maxIterations.value_or(0));

    RunOutcome outcome;
    outcome.seed = settings.seed;
    try {
        MakeRun(world, *window_, outcome);
    } catch (const MorvaleError& error) {
        outcome.error = error.what();
    }
    // The window outlives this run, so the limit is taken off here.
    window_->StopAfter(nullptr, 0);
    outcome.hitMaxIterations = world.StopRequested != 0;
    // Read after the catch, so a failed run reports the figures its world held when it stopped.
    outcome.beginFood = world.BeginFood;
    outcome.presentFood = world.PresentFood;
    outcome.efficiency = world.Efficiency;
    outcome.iterations = world.Iterations;
    outcome.days = world.Days;
    outcome.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

} // namespace morvale
