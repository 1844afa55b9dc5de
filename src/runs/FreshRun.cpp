#include "runs/FreshRun.hpp"

#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"

#include <chrono>
#include <memory>

namespace morvale {

namespace {

// The steps of a single run, in the order the window's Start button takes them, without
// drawing: the figures match `morvale-cli run` with the same settings and --seed. Returns how
// the loop ended.
RunEnd MakeRun(World& world, WindowOps& nobodyWatches, const FreshRunSettings& settings)
{
    const LandscapeSettings landscape{settings.point.patches, settings.point.width};
    FillZero(world, landscape);
    GenerateLandscape(world, landscape);
    if (settings.measureFoodRange) {
        ComputeMaxFood(world);
        ComputeMinFood(world);
    }
    RunLimits limits;
    limits.maxIterations = settings.maxIterations;
    if (settings.stopAsked) {
        limits.stopAsked = &settings.stopAsked;
    }
    const RunEnd end = PlaceAndMeasureRun(world, nobodyWatches, limits);
    world.Days = world.Iterations / IterationsPerDay;
    return end;
}

} // namespace

void RenewWorld(World& world, const SeasonsGiven& given)
{
    // How the run draws its tie-breaks, never which values they take: a runner's runs come
    // alike (an experiment hands out its runs longest first), so a long run is mostly followed
    // by another that pays for drawing its whole table at its start.
    const bool lastRunWasLong = world.LastRunWasLong;
    std::destroy_at(&world);
    // Default-initialised, not value-initialised: the food, occupancy and tie-break grids, which
    // the run writes whole before reading them, keep their bytes instead of being zeroed first.
    // Zeroing the whole world took about a sixth of an experiment's time in its short runs.
    ::new (static_cast<void*>(&world)) World;
    world.LastRunWasLong = lastRunWasLong;
    world.TieBreaksDrawn.reserve(static_cast<std::size_t>(GridSize) * GridSize);
    // Zeroing all four season grids (2.5 MB) took 6 to 8% of the experiment bench's time, and
    // most runs are given none.
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        if (given[season]) {
            for (auto& column : world.SeasonGrids[season]) {
                column.fill(0);
            }
        }
    }
}

void RenewWorldFor(World& world, const FreshRunSettings& settings, SeasonsGiven& given)
{
    RenewWorld(world, given);
    given = {};
    world.Policy = settings.policy;
    const PlanPoint& point = settings.point;
    world.ResourceChoice = point.landscape;
    world.MoveChoice = point.move;
    world.Population = point.population;
    world.Ration = point.ration;
    // Every clock-seeded draw of the run reads the run's seed, as under `run --seed`.
    world.SeedSecondOverride = settings.seed;
    // Only the run's own season grid is read; copying the others would only cost time.
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        const Grid* grid = settings.seasonGrids[season];
        if (grid != nullptr &&
            (settings.everySeason || SeasonOfLandscape(point.landscape) == season)) {
            world.SeasonGrids[season] = *grid;
            given[season] = true;
        }
    }
}

FreshRunner::FreshRunner() : world_(MakeWorld()) {}

FreshRunner::~FreshRunner() = default;

RunFigures FreshRunner::Run(const FreshRunSettings& settings, RunObservations* observed)
{
    const auto started = std::chrono::steady_clock::now();
    World& world = *world_;
    RenewWorldFor(world, settings, seasonsGiven_);
    if (settings.record) {
        recorder_ = SeriesRecorder(*settings.record);
        world.Recorder = &recorder_;
    }

    std::string failure;
    RunEnd end = RunEnd::NoneLiving;
    try {
        end = MakeRun(world, window_, settings);
    } catch (const MorvaleError& error) {
        if (!settings.keepErrors) {
            throw;
        }
        failure = error.what();
    }
    RunFigures figures = MeasureRun(world);
    if (!failure.empty()) {
        // A run that failed before its end has no survival to speak of.
        figures.meanSurvival = 0;
        figures.stddevSurvival = 0;
        figures.days = world.Days;
        figures.error = failure;
    }
    figures.seed = settings.seed;
    // Only the iteration bound counts: a run stopped when asked (Ctrl-C) did not hit it.
    figures.hitMaxIterations = end == RunEnd::HitMaxIterations;
    if (settings.record && observed != nullptr) {
        observed->series = recorder_.Rows();
        observed->agents = recorder_.Agents();
    }
    figures.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return figures;
}

} // namespace morvale
