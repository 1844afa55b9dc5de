#include "runs/FreshRun.hpp"

#include "engine/FastStep.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

namespace morvale {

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

FreshRunner::LeftByLastRun FreshRunner::TakeWhatLastRunLeft()
{
    LeftByLastRun left;
    if (!lastRunEndedWell_) {
        return left;
    }
    World& world = *world_;
    // An agent's mark is written only where it stands and taken away when it leaves, so once
    // the run began on a free grid, the marks left lie in its agents' last cells (the dead keep
    // theirs). Cells of agents never placed are (0, 0): clearing a free cell again does no harm.
    left.occupancyKnown = true;
    for (std::size_t i = 0; i < MaxAgents; ++i) {
        const Agent& agent = world.Agents[i];
        left.agentCells[i] = agent.x * GridSize + agent.y;
    }
    left.tieBreaksKnown = world.TieBreaksOnDemand && !world.TieBreaksComplete;
    if (left.tieBreaksKnown) {
        left.drawnTieBreaks = std::move(world.TieBreaksDrawn);
    }
    left.formulaLandscape = lastFormulaLandscape_;
    if (left.formulaLandscape) {
        // An agent eats only where it stands and moves at most one cell an iteration, so every
        // cell it ate from lies within as many cells of its last one as it had iterations.
        const std::int32_t placed = std::min(world.Population, MaxAgents);
        for (std::int32_t i = 0; i < placed; ++i) {
            const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
            const std::int32_t last = agent.alive != 0 ? world.Iterations : agent.deathIteration;
            const std::int32_t reach = std::max(last - lastRunStart_, 0);
            left.eaten[static_cast<std::size_t>(left.eatenCount++)] = {
                std::max(agent.x - reach, 0), std::min(agent.x + reach, GridSize - 1),
                std::max(agent.y - reach, 0), std::min(agent.y + reach, GridSize - 1)};
        }
    }
    return left;
}

// The run's landscape. On the formula landscape of the run before, the fast forms copy back only
// the cells that run may have eaten from, from the landscape's shared grid: most runs of an
// experiment's high rations end within a few iterations, and copying the whole grid was most of
// their time. The reference forms draw every cell, as a new program would, and so does a run
// with a hook before it, which may have written any cell.
void FreshRunner::DrawLandscape(const FreshRunSettings& settings, const LeftByLastRun& left)
{
    World& world = *world_;
    const bool fast = !settings.policy.referenceForms;
    const auto landscapeIndex = static_cast<std::size_t>(settings.point.landscape);
    const LandscapeFill fill = ResourceGenerators[landscapeIndex].fill;
    lastFormulaLandscape_.reset();
    const Grid* const formula = FormulaLandscapeGrid(settings.point.landscape);
    if (fast && formula != nullptr && !settings.beforeRun &&
        left.formulaLandscape == landscapeIndex) {
        std::int64_t cells = 0;
        for (std::int32_t i = 0; i < left.eatenCount; ++i) {
            const CellsEaten& box = left.eaten[static_cast<std::size_t>(i)];
            cells += std::int64_t{box.x1 - box.x0 + 1} * (box.y1 - box.y0 + 1);
        }
        if (cells >= std::int64_t{GridSize} * GridSize) {
            world.ResourceGrid = *formula;
        } else {
            for (std::int32_t i = 0; i < left.eatenCount; ++i) {
                const CellsEaten& box = left.eaten[static_cast<std::size_t>(i)];
                const auto rows = static_cast<std::size_t>(box.y1 - box.y0 + 1);
                for (std::int32_t x = box.x0; x <= box.x1; ++x) {
                    const auto column = static_cast<std::size_t>(x);
                    std::copy_n((*formula)[column].begin() + box.y0, rows,
                                world.ResourceGrid[column].begin() + box.y0);
                }
            }
        }
        lastFormulaLandscape_ = landscapeIndex;
        return;
    }
    const LandscapeSettings landscape{settings.point.patches, settings.point.width};
    if (!fast || fill == LandscapeFill::Adds) {
        FillZero(world, landscape);
    }
    GenerateLandscape(world, landscape);
    if (formula != nullptr) {
        lastFormulaLandscape_ = landscapeIndex;
    }
}

// The steps of a single run, in the order the window's Start button takes them, without
// drawing: the figures match `morvale-cli run` with the same settings and --seed. Returns how
// the loop ended. A short run spends most of its time writing and scanning whole grids; the
// fast forms skip those whose contents are known already (the reference forms write and scan
// every one, as a new program would).
RunEnd FreshRunner::MakeRun(const FreshRunSettings& settings, LeftByLastRun& left)
{
    World& world = *world_;
    const bool fast = !settings.policy.referenceForms;
    const LandscapeFill fill =
        ResourceGenerators[static_cast<std::size_t>(settings.point.landscape)].fill;
    DrawLandscape(settings, left);

    KnownAtStart known;
    std::optional<FixedFood>& fixed =
        fixedFood_[static_cast<std::size_t>(settings.point.landscape)];
    if (fast && fill == LandscapeFill::Fixed) {
        if (!fixed) {
            ComputeTotalFood(world);
            ComputeMaxFood(world);
            ComputeMinFood(world);
            fixed = FixedFood{world.TotalFood, world.MaxGlobalFood, world.MinGlobalFood};
            world.MaxGlobalFood = 0;
            world.MinGlobalFood = 0;
        }
        known.totalFood = fixed->total;
        known.foodFitsWideSearch =
            fixed->least >= -WideKeyFoodLimit && fixed->greatest < WideKeyFoodLimit;
    }
    // Nothing acts on the world during the run but the loop: the runner's window shows nothing
    // and has no handlers.
    known.quiet = true;
    if (settings.measureFoodRange) {
        if (known.totalFood) {
            world.MaxGlobalFood = fixed->greatest;
            world.MinGlobalFood = fixed->least;
        } else {
            ComputeMaxFood(world);
            ComputeMinFood(world);
        }
    }
    if (fast && left.occupancyKnown) {
        std::int32_t* const marks = world.OccupancyGrid.front().data();
        for (const std::int32_t cell : left.agentCells) {
            marks[cell] = -1;
        }
        known.occupancyFree = true;
    }
    if (fast && left.tieBreaksKnown) {
        // The run's on-demand set-up then undraws only these cells.
        world.TieBreaksOnDemand = true;
        world.TieBreaksDrawn = std::move(left.drawnTieBreaks);
    }

    lastRunStart_ = world.Iterations;
    RunLimits limits;
    limits.maxIterations = settings.maxIterations;
    if (settings.stopAsked) {
        limits.stopAsked = &settings.stopAsked;
    }
    const RunEnd end = PlaceAndMeasureRun(world, window_, limits, known);
    world.Days = world.Iterations / IterationsPerDay;
    return end;
}

RunFigures FreshRunner::Run(const FreshRunSettings& settings, RunObservations* observed)
{
    const auto started = std::chrono::steady_clock::now();
    World& world = *world_;
    LeftByLastRun left = TakeWhatLastRunLeft();
    lastRunEndedWell_ = false;
    RenewWorldFor(world, settings, seasonsGiven_);
    if (settings.beforeRun) {
        settings.beforeRun(world);
    }
    if (settings.record) {
        recorder_ = SeriesRecorder(*settings.record);
        world.Recorder = &recorder_;
    }

    std::string failure;
    RunEnd end = RunEnd::NoneLiving;
    try {
        end = MakeRun(settings, left);
        lastRunEndedWell_ = true;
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
