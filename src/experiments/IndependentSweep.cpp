/*
 * Runs a sweep in which each run starts from a renewed world with a seed of its own, so its row
 * does not depend on the runs made before it. Worker threads take orders from one SweepScheduler
 * and hand the finished rows back to it. After the workers have been joined, the rows are gathered
 * and counted into a histogram by ration and efficiency. Each worker has its own world and window;
 * the scheduler and the progress record are shared.
 */
#include "experiments/IndependentSweep.hpp"

#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "engine/RunStatistics.hpp"
#include "experiments/FreshRun.hpp"
#include "experiments/MultipleRuns.hpp"
#include "experiments/QuietWindow.hpp"
#include "experiments/SweepScheduler.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <thread>

namespace morvale {

namespace {

// The splitmix64 mixing step: xor-shifts and multiplications spread a change in one input bit over
// the whole result, so neighbouring rations or run numbers give unrelated values. The unsigned
// arithmetic wraps modulo 2^64.
std::uint64_t SplitMix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// The state of a newly started program: a world made anew, then the sweep's settings.
void ResetToFreshWorld(World& world, const IndependentSweepSettings& settings, std::int64_t seed)
{
    RenewWorld(world);
    world.Population = settings.population;
    world.ResourceChoice = settings.landscape;
    world.MoveChoice = settings.move;
    if (const auto season = SeasonOfLandscape(settings.landscape)) {
        world.SeasonGrids[*season] = settings.seasonGrids[*season];
    }
    // Every clock-seeded draw of the run reads the run's own seed; so do the draws that would
    // otherwise continue a fresh generator (Noisy Sine).
    world.SeedSecondOverride = seed;
    // The override must already be set here, or the generator would not start from the run's seed.
    SeedFromClock(world);
}

RunRow OneIndependentRun(World& world, QuietWindow& window,
                         const IndependentSweepSettings& settings, std::int32_t ration,
                         std::int32_t run)
{
    RunRow row;
    row.ration = ration;
    row.run = run;
    row.seed = DeriveRunSeed(settings.seed, ration, run);
    ResetToFreshWorld(world, settings, row.seed);
    world.Ration = ration;
    try {
        FillZero(world, window);
        ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world, window);
        PlaceAndMeasureRun(world, window);
        row.meanSurvival = SurvivalMean(world);
        row.stddevSurvival = SurvivalStdDev(world);
    } catch (const MorvaleError& error) {
        row.error = error.what();
    }
    // Filled in for a failed run too. The mean and deviation are set only when the run reaches its
    // end.
    row.efficiency = world.Efficiency;
    row.iterations = world.Iterations;
    row.beginFood = world.BeginFood;
    row.presentFood = world.PresentFood;
    return row;
}

} // namespace

std::int64_t DeriveRunSeed(std::int64_t sweepSeed, std::int32_t ration, std::int32_t run)
{
    // The seed is mixed before the ration goes in, and the result again before the run does. A
    // plain xor of the three would give ration 1, run 2 the same seed as ration 2, run 1.
    const std::uint64_t mixed = SplitMix(SplitMix(SplitMix(static_cast<std::uint64_t>(sweepSeed)) ^
                                                  static_cast<std::uint64_t>(ration)) ^
                                         static_cast<std::uint64_t>(run));
    // Keeps the low 32 bits, so a seed is never negative and is at most 4294967295.
    return static_cast<std::int64_t>(mixed & 0xFFFFFFFFULL);
}

IndependentRunner::IndependentRunner(const IndependentSweepSettings& settings)
    : settings_(settings), world_(MakeWorld()), window_(std::make_unique<QuietWindow>())
{
    window_->SetEditText(EditId::Patches, settings.patchesText);
    window_->SetEditText(EditId::Width, settings.widthText);
}

IndependentRunner::~IndependentRunner() = default;

RunRow IndependentRunner::Run(std::int32_t ration, std::int32_t run)
{
    RunRow row = OneIndependentRun(*world_, *window_, settings_, ration, run);
    world_->SeedSecondOverride.reset();
    return row;
}

void AddToHistogram(StatsTable& histogram, const RationResult& ration)
{
    for (const RunRow& row : ration.rows) {
        ++histogram[static_cast<std::size_t>(StatsRow(row.ration))]
                   [static_cast<std::size_t>(StatsColumn(row.efficiency))];
    }
}

IndependentSweepResult CollectSweep(std::vector<RationResult> rations)
{
    IndependentSweepResult result;
    for (RationResult& ration : rations) {
        // The histogram reads the rows before they are moved into the result; rations and their
        // rows keep their order.
        AddToHistogram(result.histogram, ration);
        result.runs += static_cast<std::int64_t>(ration.rows.size());
        for (RunRow& row : ration.rows) {
            result.rows.push_back(std::move(row));
        }
    }
    return result;
}

IndependentSweepResult RunIndependentSweep(const IndependentSweepSettings& settings, int jobs,
                                           SweepProgress* progress)
{
    SweepScheduler scheduler(settings.increment);
    auto worker = [&] {
        IndependentRunner runner(settings);
        // Asked between runs only: a run already under way is finished and recorded before the
        // worker leaves.
        const auto stopAsked = [progress] { return progress != nullptr && progress->stop.load(); };
        while (!stopAsked()) {
            const auto order = scheduler.Next();
            if (!order) {
                break;
            }
            scheduler.Complete(runner.Run(order->ration, order->run));
            if (progress != nullptr) {
                progress->runs = scheduler.RunsRecorded();
                progress->rationsDone = scheduler.RationsEnded();
            }
        }
    };
    // The calling thread works too, so 4 jobs start three more threads, and 0 jobs or fewer leave
    // the sweep to the caller alone.
    const int threads = std::max(jobs, 1);
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) {
        workers.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : workers) {
        thread.join();
    }
    return CollectSweep(scheduler.TakeResults());
}

} // namespace morvale
