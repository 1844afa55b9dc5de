/*
 * Turns a front end's request into a landscape, a single run or an independent sweep, and gathers
 * the outcome. Each driver builds a Session from the common options, copies its choices into a
 * world or a settings object, and then starts the work. The session stays alive until the driver
 * returns, since the world and the settings may point into it. Watchers and inspectors are called
 * back along the way.
 */
#include "drive/Drivers.hpp"

#include "drive/Checks.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "records/Catalog.hpp"
#include "runs/FreshRun.hpp"

#include <chrono>
#include <future>
#include <memory>

namespace morvale::drive {

namespace {

// The session's landscape, move rule and patches fields, with `population`: what fresh runs
// are made from (a run's ration is added by its caller).
PlanPoint PointOf(const Session& session, std::int32_t population)
{
    PlanPoint point;
    point.landscape = session.Landscape();
    point.move = session.Move();
    point.population = population;
    point.patches = session.Fields().patches;
    point.width = session.Fields().width;
    return point;
}

// An independent sweep with the session's landscape, move rule, patches fields and seasons.
IndependentSweepSettings IndependentSettingsFor(const Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed)
{
    IndependentSweepSettings settings;
    settings.point = PointOf(session, population);
    settings.increment = increment;
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        // SeasonGrid gives null for a season without a picture; its entry then keeps its default.
        if (const Grid* grid = session.SeasonGrid(season)) {
            settings.seasonGrids[season] = *grid;
        }
    }
    settings.seed = seed;
    return settings;
}

} // namespace

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    // The steady clock does not jump when the system time is changed.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

LandscapeOutcome FillLandscape(const CommonOptions& common, const PictureLoader& loader,
                               const WorldInspector& inspect)
{
    // Declared before the world, and so destroyed after it: the world keeps a pointer to the
    // session's seed clock.
    const Session session(common, loader);
    const std::unique_ptr<World> made = MakeWorld();
    World& world = *made;
    world.SeedClock = &session.SeedClock();
    world.ResourceChoice = session.Landscape();
    world.MoveChoice = session.Move();
    session.PutPicturesInto(world);
    FillZero(world, session.Fields());
    // The clock, choices, pictures and cleared fields must be in place before this call, and the
    // food figures can only be computed after it.
    GenerateLandscape(world, session.Fields());
    ComputeTotalFood(world);
    ComputeMaxFood(world);
    ComputeMinFood(world);
    if (inspect) {
        // The world is freed when this function returns, so an inspector must not keep a reference
        // to it.
        inspect(world);
    }
    LandscapeOutcome outcome;
    outcome.landscape = world.ResourceChoice;
    outcome.totalFood = world.TotalFood;
    outcome.maxFood = world.MaxGlobalFood;
    outcome.minFood = world.MinGlobalFood;
    outcome.seed = session.SeedUsed();
    return outcome;
}

std::vector<std::pair<const char*, std::int64_t>> RunOutcomeFields(const RunOutcome& outcome)
{
    const RunFigures& figures = outcome.figures;
    // A list of pairs keeps the fields in this order, and the names are literals, so the pointers
    // stay valid.
    return {{"begin_food", figures.beginFood},
            {"present_food", figures.presentFood},
            {"efficiency", figures.efficiency},
            {"iterations", figures.iterations},
            {"days", figures.days},
            {"mean_survival", figures.meanSurvival},
            {"stddev_survival", figures.stddevSurvival},
            {"max_food", figures.maxFood},
            {"min_food", figures.minFood},
            {"seed", outcome.seed}};
}

RunOutcome RunOnce(const RunRequest& request, const PictureLoader& loader, Watcher* watcher,
                   const WorldInspector& inspect)
{
    // Checked before the session is made, so a bad number is refused without loading pictures.
    CheckPopulation(request.population);
    if (request.maxIterations) {
        CheckMaxIterations(*request.maxIterations);
    }
    // The session checks the names and loads the pictures; the run itself is the one fresh run
    // every table's rows come from, so a row's settings and seed repeat it here.
    const Session session(request.common, loader);
    FreshRunSettings settings;
    settings.point = PointOf(session, request.population);
    settings.point.ration = request.ration;
    // A season without a picture stays all zero in the run's new world, as it would have been
    // copied.
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        // Holds only pointers to the session's grids, so the session must outlive the run.
        settings.seasonGrids[season] = session.SeasonGrid(season);
    }
    // The session's clock: the fixed seed, or the second the clock tells now.
    settings.seed = session.SeedClock().UnixSeconds();
    settings.maxIterations = request.maxIterations;
    if (watcher != nullptr) {
        settings.stopAsked = [watcher] { return watcher->StopAsked(); };
    }
    settings.keepErrors = false;
    settings.everySeason = true;
    settings.record = request.record;
    // An interval of 0 means no series was asked for, so CheckEvery, which wants 1 or more, is
    // skipped.
    if (request.record && request.record->every != 0) {
        CheckEvery(request.record->every);
    }
    FreshRunner runner;
    std::optional<StateFollower> follower;
    if (request.viewState) {
        follower.emplace(request.viewState);
        // Replaces the plain stop question set above, so it has to ask the watcher as well. The
        // follower sees the world at each check, even when there is no watcher.
        settings.stopAsked = [&follower, &runner, watcher] {
            follower->AtCheck(runner.LastWorld());
            return watcher != nullptr && watcher->StopAsked();
        };
    }
    RunOutcome outcome;
    outcome.figures = runner.Run(settings, &outcome.observed);
    if (follower) {
        // The checks show the world while it is running; its final state is handed over here, once
        // Run has returned.
        follower->AtEnd(runner.LastWorld());
    }
    // The clock was read once into the settings, so the seed reported is the one the run used,
    // even if the second has changed since.
    outcome.seed = settings.seed;
    if (inspect) {
        inspect(runner.LastWorld());
    }
    return outcome;
}

SweepOutcome IndependentSweep(const SweepRequest& request, const PictureLoader& loader,
                              Watcher& watcher, const IndependentBackend& backend)
{
    CheckPopulation(request.population);
    const Session session(request.common, loader);
    std::int64_t seed = request.common.seed.value_or(session.SeedClock().UnixSeconds());
    if (backend.agreeOnSeed) {
        // Without a fixed seed, ranks may read different seconds from their clocks; the hook can
        // settle them on one value before the settings are built.
        seed = backend.agreeOnSeed(seed);
    }
    const IndependentSweepSettings settings =
        IndependentSettingsFor(session, request.population, request.increment, seed);
    const int jobs = Workers(request.jobs);
    const auto started = std::chrono::steady_clock::now();
    SweepProgress progress;
    // The sweep runs on a thread of its own while this one talks to the watcher. It uses settings,
    // jobs and progress by reference, so this function must not leave before it has ended.
    auto sweep = std::async(std::launch::async, [&] {
        return backend.run ? backend.run(settings, jobs, &progress)
                           : RunIndependentSweep(settings, jobs, &progress);
    });
    try {
        // Wakes about every 50 milliseconds to report; a sweep that ends sooner may report no
        // progress at all.
        while (sweep.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            watcher.Progress(progress.rationsDone.load(), progress.runs.load());
            if (watcher.StopAsked()) {
                // A stop request does not leave the loop: waiting goes on until the sweep has
                // returned what it has.
                progress.stop = true;
            }
        }
    } catch (...) {
        // A watcher that fails (a closed terminal, Python's KeyboardInterrupt) ends the sweep
        // at once instead of leaving its workers to finish every ration first.
        progress.stop = true;
        sweep.wait();
        throw;
    }
    // An exception thrown inside the sweep comes out here, on the caller's thread.
    IndependentSweepResult result = sweep.get();
    SweepOutcome outcome;
    outcome.seconds = SecondsSince(started);
    outcome.kind = "independent";
    outcome.landscape = settings.point.landscape;
    outcome.move = settings.point.move;
    outcome.histogram = std::make_unique<StatsTable>(result.histogram);
    outcome.rows = std::move(result.rows);
    outcome.runs = result.runs;
    outcome.increment = settings.increment;
    outcome.seed = settings.seed;
    return outcome;
}

std::string SweepPlotTitle(const SweepOutcome& sweep, std::int32_t population)
{
    // For population 100 and increment 5 the title ends in "population 100, increment 5,
    // independent runs".
    return LandscapeName(sweep.landscape) + ", " + MoveName(sweep.move) + ", population " +
           std::to_string(population) + ", increment " + std::to_string(sweep.increment) +
           (sweep.kind == "independent" ? ", independent runs" : "");
}

} // namespace morvale::drive
