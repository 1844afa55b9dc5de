#include "drive/Drivers.hpp"

#include "drive/Checks.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "runs/FreshRun.hpp"
#include "runs/MultipleRuns.hpp"
#include "world/StrToInt.hpp"

#include <chrono>
#include <future>

namespace morvale::drive {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The session's landscape, move rule and patches fields, with `population`: what fresh runs
// are made from (a run's ration is added by its caller).
PlanPoint PointOf(Session& session, std::int32_t population)
{
    const World& world = session.GetWorld();
    PlanPoint point;
    point.landscape = world.ResourceChoice;
    point.move = world.MoveChoice;
    point.population = population;
    point.patches = StrToInt(session.Form().EditText(EditId::Patches));
    point.width = StrToInt(session.Form().EditText(EditId::Width));
    return point;
}

// An independent sweep with the session's landscape, move rule, patches fields and seasons.
IndependentSweepSettings IndependentSettingsFor(Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed)
{
    IndependentSweepSettings settings;
    settings.point = PointOf(session, population);
    settings.increment = increment;
    settings.seasonGrids = session.GetWorld().SeasonGrids;
    settings.seed = seed;
    return settings;
}

} // namespace

LandscapeOutcome FillLandscape(const CommonOptions& common, const PictureLoader& loader,
                               const WorldInspector& inspect)
{
    Session session(common, loader);
    World& world = session.GetWorld();
    FillZero(world, session.Form());
    ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world,
                                                                                session.Form());
    ComputeTotalFood(world);
    ComputeMaxFood(world);
    ComputeMinFood(world);
    if (inspect) {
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
    CheckPopulation(request.population);
    if (request.maxIterations) {
        CheckMaxIterations(*request.maxIterations);
    }
    // The session checks the names and fields and loads the pictures; the run itself is the
    // one fresh run every table's rows come from, so a row's settings and seed repeat it here.
    Session session(request.common, loader);
    World& settingsWorld = session.GetWorld();
    FreshRunSettings settings;
    settings.point = PointOf(session, request.population);
    settings.point.ration = request.ration;
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        settings.seasonGrids[season] = &settingsWorld.SeasonGrids[season];
    }
    // The session's clock: the fixed seed, or the second the clock tells now.
    settings.seed = settingsWorld.SeedClock->UnixSeconds();
    settings.maxIterations = request.maxIterations;
    if (watcher != nullptr) {
        settings.stopAsked = [watcher] { return watcher->StopAsked(); };
    }
    settings.keepErrors = false;
    settings.everySeason = true;
    settings.record = request.record;
    if (request.record && request.record->every != 0) {
        CheckEvery(request.record->every);
    }
    FreshRunner runner;
    RunOutcome outcome;
    outcome.figures = runner.Run(settings, &outcome.observed);
    outcome.seed = settings.seed;
    if (inspect) {
        inspect(runner.LastWorld());
    }
    return outcome;
}

SweepOutcome SequentialSweep(const SweepRequest& request, const PictureLoader& loader,
                             Watcher* watcher, const WorldInspector& inspect)
{
    CheckPopulation(request.population);
    Session session(request.common, loader);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    form.SetTrackBarPosition(TrackBarId::InitialPopulation, request.population);
    form.SetEditText(EditId::Increment, IntToStr(request.increment));

    SweepOutcome outcome;
    form.SetSweepRunObserver(
        [&outcome](const RunRecord& record) { outcome.rows.push_back(record); });
    if (watcher != nullptr) {
        // The ration under way is not done yet.
        session.Host().EveryPump([&world, watcher](TForm1&, int) {
            watcher->Progress(world.Ration - FirstRation, world.Runs);
            if (watcher->StopAsked()) {
                world.StopRequested = 1;
            }
        });
    }
    const auto started = std::chrono::steady_clock::now();
    form.ButtonMultipleRunsStartClick();
    outcome.seconds = SecondsSince(started);
    if (inspect) {
        inspect(world);
    }
    outcome.kind = "sequential";
    outcome.landscape = world.ResourceChoice;
    outcome.move = world.MoveChoice;
    outcome.histogram = std::make_unique<StatsTable>(world.StatsGrid);
    outcome.runs = world.Runs;
    outcome.increment = world.Increment;
    outcome.seed = session.SeedUsed();
    outcome.sweepClock = static_cast<std::int64_t>(world.RunsElapsed * 86400.0);
    return outcome;
}

SweepOutcome IndependentSweep(const SweepRequest& request, const PictureLoader& loader,
                              Watcher& watcher, const IndependentBackend& backend)
{
    CheckPopulation(request.population);
    Session session(request.common, loader);
    std::int64_t seed = request.common.seed.value_or(session.GetWorld().SeedClock->UnixSeconds());
    if (backend.agreeOnSeed) {
        seed = backend.agreeOnSeed(seed);
    }
    const IndependentSweepSettings settings =
        IndependentSettingsFor(session, request.population, request.increment, seed);
    const int jobs = Workers(request.jobs);
    const auto started = std::chrono::steady_clock::now();
    SweepProgress progress;
    auto sweep = std::async(std::launch::async, [&] {
        return backend.run ? backend.run(settings, jobs, &progress)
                           : RunIndependentSweep(settings, jobs, &progress);
    });
    try {
        while (sweep.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            watcher.Progress(progress.rationsDone.load(), progress.runs.load());
            if (watcher.StopAsked()) {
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

} // namespace morvale::drive
