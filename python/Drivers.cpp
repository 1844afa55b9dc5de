/*
 * Drives one landscape, run or sweep through a session built for that call and copies the results
 * out before the session goes. Single runs and sequential sweeps press the form's buttons on the
 * calling thread and are stopped by a flag raised in the pump callback; an independent sweep runs
 * on another thread while the caller waits and polls. Either way the engine returns first, and
 * only then is StoppedByPoll thrown and the partial result dropped.
 */
#include "Drivers.hpp"

#include "SweepSetup.hpp"
#include "engine/RunSetup.hpp"
#include "experiments/RunRecord.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace morvale::python {

namespace {

void CheckPopulation(std::int32_t population)
{
    if (population < 0 || population > MaxAgents) {
        throw MorvaleError("population must be from 0 to 50");
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SweepOutcome SequentialSweep(const SweepArguments& arguments, StopPoll& poll)
{
    cli::Session session(arguments.common);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    form.SetTrackBarPosition(TrackBarId::InitialPopulation, arguments.population);
    form.SetEditText(EditId::Increment, IntToStr(arguments.increment));
    SweepOutcome outcome;
    form.SetSweepRunObserver(
        [&outcome](const RunRecord& record) { outcome.rows.push_back(record); });
    session.Host().EveryPump([&world, &poll](TForm1&, int) {
        if (poll.Check()) {
            world.StopRequested = 1;
        }
    });
    const auto started = std::chrono::steady_clock::now();
    form.ButtonMultipleRunsStartClick();
    if (poll.Stopped()) {
        throw StoppedByPoll{};
    }
    outcome.seconds = SecondsSince(started);
    outcome.kind = "sequential";
    outcome.histogram = std::make_unique<StatsTable>(world.StatsGrid);
    outcome.runs = world.Runs;
    outcome.increment = world.Increment;
    outcome.seed = session.SeedUsed();
    return outcome;
}

SweepOutcome IndependentSweep(const SweepArguments& arguments, StopPoll& poll)
{
    cli::Session session(arguments.common);
    // value_or evaluates its argument either way, so the clock is read even when a seed was given;
    // the given seed still wins.
    const std::int64_t seed =
        arguments.common.seed.value_or(session.GetWorld().SeedClock->UnixSeconds());
    const IndependentSweepSettings settings =
        cli::IndependentSettingsFor(session, arguments.population, arguments.increment, seed);
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one worker,
    // while 8 stays 8.
    const int jobs = arguments.jobs.value_or(
        static_cast<int>(std::max(1U, std::thread::hardware_concurrency())));
    const auto started = std::chrono::steady_clock::now();
    SweepProgress progress;
    // The lambda refers to locals of this function. The future is declared after them and, coming
    // from std::async, waits in its destructor, so the sweep's thread cannot outlive them even if
    // an exception leaves early.
    auto sweep = std::async(std::launch::async,
                            [&] { return RunIndependentSweep(settings, jobs, &progress); });
    // Wakes every half interval to ask the poll, or at once when the sweep ends. After a stop the
    // loop goes on until the workers have finished.
    while (sweep.wait_for(StopPoll::Interval / 2) != std::future_status::ready) {
        if (poll.Check()) {
            progress.stop = true;
        }
    }
    // get rethrows an exception from the sweep's thread, so a failed sweep reports its own error
    // even if the poll also said stop.
    IndependentSweepResult result = sweep.get();
    if (poll.Stopped()) {
        throw StoppedByPoll{};
    }
    SweepOutcome outcome;
    outcome.seconds = SecondsSince(started);
    outcome.kind = "independent";
    outcome.histogram = std::make_unique<StatsTable>(result.histogram);
    outcome.rows = std::move(result.rows);
    outcome.runs = result.runs;
    outcome.increment = settings.increment;
    outcome.seed = settings.seed;
    return outcome;
}

} // namespace

std::unique_ptr<Grid> FillLandscape(const cli::CommonOptions& common)
{
    cli::Session session(common);
    World& world = session.GetWorld();
    FillZero(world, session.Form());
    ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world,
                                                                                session.Form());
    // A copy, because the world does not outlast this call's session.
    return std::make_unique<Grid>(world.ResourceGrid);
}

RunReport RunOnce(const RunArguments& arguments, StopPoll& poll)
{
    CheckPopulation(arguments.population);
    cli::Session session(arguments.common);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    world.Ration = arguments.ration;
    world.Population = arguments.population;
    // As the command line's --max-iterations: the Stop button once that iteration has been stepped.
    session.Host().EveryPump([&world, &poll, &arguments](TForm1&, int) {
        // With a limit of 100 the flag goes up at the first pump that finds Iterations at 101 or
        // more. The limit is tested first, so the poll is not asked on that pump. A run ended by
        // the limit still returns its report; one ended by the poll throws below.
        if ((arguments.maxIterations && world.Iterations > *arguments.maxIterations) ||
            poll.Check()) {
            world.StopRequested = 1;
        }
    });
    form.ButtonStartClick();
    if (poll.Stopped()) {
        throw StoppedByPoll{};
    }
    const RunFigures figures = MeasureRun(world);
    RunReport outcome;
    outcome.fields = {
        {"begin_food", figures.beginFood},
        {"present_food", figures.presentFood},
        {"efficiency", figures.efficiency},
        {"iterations", figures.iterations},
        {"days", figures.days},
        {"mean_survival", figures.meanSurvival},
        {"stddev_survival", figures.stddevSurvival},
        {"max_food", figures.maxFood},
        {"min_food", figures.minFood},
        {"seed", session.SeedUsed()},
    };
    if (arguments.grid) {
        outcome.grid = std::make_unique<Grid>(world.ResourceGrid);
    }
    return outcome;
}

SweepOutcome Sweep(const SweepArguments& arguments, StopPoll& poll)
{
    CheckPopulation(arguments.population);
    // Checked for sequential sweeps too, though they ignore jobs: 1 and 1024 pass, 0 and 1025 are
    // refused, and unset skips the test.
    if (arguments.jobs && (*arguments.jobs < 1 || *arguments.jobs > 1024)) {
        throw MorvaleError("jobs must be from 1 to 1024");
    }
    return arguments.independent ? IndependentSweep(arguments, poll)
                                 : SequentialSweep(arguments, poll);
}

} // namespace morvale::python
