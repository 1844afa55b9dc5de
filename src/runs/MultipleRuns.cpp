#include "runs/MultipleRuns.hpp"

#include "display/GridDisplay.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "runs/ReplayedRun.hpp"
#include "runs/SweepAhead.hpp"
#include "world/StrToInt.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace morvale {

namespace {

// Every run of a sweep seeds from its own second: the sweep's start plus the run's number less
// one. Runs that share a second would otherwise repeat each other exactly.
class SweepSeeds {
public:
    explicit SweepSeeds(World& world) : world_(world), start_(world.SeedClock->UnixSeconds()) {}
    ~SweepSeeds() { world_.SeedSecondOverride.reset(); }
    SweepSeeds(const SweepSeeds&) = delete;
    SweepSeeds& operator=(const SweepSeeds&) = delete;

    void BeginRun(std::int32_t runNumber) { world_.SeedSecondOverride = SecondOf(runNumber); }
    std::int64_t SecondOf(std::int32_t runNumber) const { return start_ + runNumber - 1; }

private:
    World& world_;
    std::int64_t start_;
};

void OneRun(World& world, WindowOps& window)
{
    world.Population = window.TrackBarPosition(TrackBarId::InitialPopulation);
    GenerateLandscape(world, window);
    PlaceAndMeasureRun(world, window);
}

// The sweep's runs computed ahead, when it has workers to spare and its runs allow it.
class RunsAhead {
public:
    // Runs guessed at once for each worker (at most six more than workers): a worker that ends
    // a short run goes on to a later one while another still computes a long one, since results
    // are taken in run order only.
    static constexpr std::int32_t GuessesPerWorker = 4;
    static constexpr std::int32_t MostGuessesBeyondWorkers = 6;
    // Beyond a few workers most guesses are of runs past the end of a ration, and the sweep got
    // slower again (the Cone sweep of increment 9 on 15 cores: 0.13 s with 6, 0.22 s with 12).
    static constexpr int MostWorkers = 6;

    RunsAhead(World& world, const SweepSeeds& seeds, int workers)
        : world_(world), seeds_(seeds), workers_(std::min(workers, MostWorkers)),
          depth_(std::min(workers_ * GuessesPerWorker, workers_ + MostGuessesBeyondWorkers))
    {
        StartAgain();
    }
    RunsAhead(const RunsAhead&) = delete;
    RunsAhead& operator=(const RunsAhead&) = delete;

    // Makes the sweep's run in progress: shown from the one computed ahead if it was guessed
    // right and nothing changed since, else here.
    void MakeRun(WindowOps& window)
    {
        if (eventSeen_) {
            StartAgain();
        }
        if (!TakeGuessed(window)) {
            OneRun(world_, window);
            Forget();
        }
    }

    // Called just before a user's handler runs during the sweep. A run being shown from its
    // worker's result is first made here up to the iteration in progress, so that the handler
    // sees and acts on the world as the run made here would have it; the guesses are made
    // again after the run, from the settings then in force.
    void BeforeUserEvent()
    {
        eventSeen_ = true;
        if (shown_ && !replay_) {
            ReplayUpTo(*shown_);
        }
    }

    // The world the sweep ends in, where its last run was computed ahead.
    void Finish()
    {
        if (ahead_ && lastTaken_) {
            ahead_->PutGridsOf(*lastTaken_, world_);
        }
        lastTaken_.reset();
    }

private:
    struct RationOutlook {
        bool mayEnd = false;     // a cell of the ration is one run short of the increment
        bool likelyEnds = false; // ... and most of the ration's runs so far went into such cells
    };

    using RationCounts = std::array<std::int32_t, StatsSize>;

    RationCounts CountsOf(std::int32_t ration) const
    {
        return world_.StatsGrid[static_cast<std::size_t>(StatsRow(ration))];
    }

    // What a ration's counts say of its next run ending it.
    RationOutlook Outlook(const RationCounts& row) const
    {
        std::int32_t made = 0;
        std::int32_t oneShort = 0;
        for (const std::int32_t count : row) {
            made += count;
            if (count == world_.Increment - 1) {
                oneShort += count;
            }
        }
        return {oneShort > 0, 2 * oneShort > made};
    }

    // The run in progress, then the runs after it. Where workers have finished runs in a row
    // from the one in progress, their results say at which ration the sweep goes on, as the
    // sweep will count them; past them, the runs at the same ration and, where the run before
    // may end the ration, at the next one, the two taken in turn, the likelier first. Workers
    // take them in this order.
    std::vector<SweepGuess> Guesses(std::int32_t population) const
    {
        const auto guess = [&](std::int32_t ration, std::int32_t run) {
            return SweepGuess{ration, run, population, seeds_.SecondOf(run)};
        };
        std::int32_t ration = world_.Ration;
        std::int32_t run = world_.Runs;
        RationCounts row = CountsOf(ration);
        std::int32_t efficiency = world_.Efficiency;
        std::vector<SweepGuess> guesses{guess(ration, run)};
        while (const std::optional<AheadRun> ran = ahead_->Finished(guesses.back())) {
            efficiency = EfficiencyOf(ran->beginFood, ran->presentFood, efficiency);
            if (++row[static_cast<std::size_t>(StatsColumn(efficiency))] >= world_.Increment) {
                if (ration >= LastRation) {
                    return guesses;
                }
                ++ration;
                row = CountsOf(ration);
            }
            ++run;
            guesses.push_back(guess(ration, run));
        }
        const RationOutlook outlook = Outlook(row);
        const bool branches = outlook.mayEnd && ration < LastRation;
        const std::int32_t first = branches && outlook.likelyEnds ? ration + 1 : ration;
        const std::int32_t second = first == ration ? ration + 1 : ration;
        // The depth counts only runs still to make.
        const std::size_t known = guesses.size() - 1;
        for (std::int32_t i = 1; guesses.size() - known < static_cast<std::size_t>(depth_); ++i) {
            guesses.push_back(guess(first, run + i));
            if (branches) {
                guesses.push_back(guess(second, run + i));
            }
        }
        return guesses;
    }

    bool Unchanged() const
    {
        return world_.ResourceChoice == landscape_ && world_.MoveChoice == move_ &&
               SweepCanGoAhead(world_);
    }

    // What a run reads of the world as it goes, besides its agents and grids: a change to any
    // of these in a pump acts at that iteration.
    struct RunInputs {
        std::uint8_t stopRequested = 0;
        std::int32_t ration = 0;
        std::int32_t population = 0;
        std::int32_t landscape = 0;
        std::int32_t move = 0;
        std::uint8_t displayOn = 0;
        friend bool operator==(const RunInputs&, const RunInputs&) = default;
    };
    RunInputs Inputs() const
    {
        return {world_.StopRequested,  world_.Ration,     world_.Population,
                world_.ResourceChoice, world_.MoveChoice, world_.DisplayOn};
    }
    void PutInputs(const RunInputs& inputs)
    {
        world_.StopRequested = inputs.stopRequested;
        world_.Ration = inputs.ration;
        world_.Population = inputs.population;
        world_.ResourceChoice = inputs.landscape;
        world_.MoveChoice = inputs.move;
        world_.DisplayOn = inputs.displayOn;
    }

    bool TakeGuessed(WindowOps& window)
    {
        // A stop asked for before the run ends it at its first iteration.
        if (!ahead_ || !Unchanged() || world_.DisplayOn != 0 || world_.StopRequested != 0) {
            return false;
        }
        const std::int32_t population = window.TrackBarPosition(TrackBarId::InitialPopulation);
        const std::vector<SweepGuess> guesses = Guesses(population);
        ahead_->Guess(guesses);
        // While it waits for a long run, the runs finished after it narrow the guesses down.
        const std::optional<AheadRun> ran = ahead_->Take(
            guesses.front(), [this, population] { ahead_->Guess(Guesses(population)); });
        if (!ran) {
            return false;
        }
        world_.Population = population;
        if (!ShowRun(window, ran->iterations)) {
            // Something acted on it on the way: it was made here.
            Forget();
            return true;
        }
        AdoptAheadRun(world_, *ran);
        lastTaken_ = guesses.front();
        return true;
    }

    // Shows a run computed ahead as the run made here goes: its settings, then a pump before
    // its first iteration and one after each iteration has begun, with the iteration count
    // standing where it would. False when a pump changed the run, which is then made here from
    // its start up to that pump (ReplayUpTo) and on to its end.
    bool ShowRun(WindowOps& window, std::int32_t iterations)
    {
        window_ = &window;
        shownStart_ = world_.Iterations;
        const RunInputs before = Inputs();
        // Writing a new ration into its bar runs the bar's handler, which pumps: what a user's
        // handler does there acts as at the run's first pump, once the run has placed its agents.
        shown_ = 0;
        ShowSettingsInForce(world_, window);
        for (std::int32_t pump = 0; pump <= iterations; ++pump) {
            // Pumps that would only be counted are counted at once: nothing looks at the
            // iteration count in them.
            pump += window.PumpQuietly(iterations + 1 - pump);
            if (pump > iterations) {
                break;
            }
            world_.Iterations = shownStart_ + pump;
            shown_ = pump;
            window.ProcessMessages();
            if (!replay_ && Inputs() != before) {
                // Written in the pump without a user's handler (a watcher's stop): made here
                // with the inputs the run started with, which change at this pump.
                const RunInputs changed = Inputs();
                PutInputs(before);
                ReplayUpTo(pump);
                PutInputs(changed);
                eventSeen_ = true;
            }
            if (replay_) {
                shown_.reset();
                const std::unique_ptr<ReplayedRun> replay = std::move(replay_);
                replay->Finish();
                return false;
            }
        }
        shown_.reset();
        world_.Iterations = shownStart_;
        return true;
    }

    // Makes the run shown so far here, from its start, up to the pump in progress.
    void ReplayUpTo(std::int32_t pump)
    {
        world_.Iterations = shownStart_;
        World& world = world_;
        replay_ = std::make_unique<ReplayedRun>(*window_, pump, [&world](WindowOps& window) {
            GenerateLandscape(world, window);
            PlaceAndMeasureRun(world, window);
        });
        if (!replay_->ReachShownPump()) {
            replay_.reset();
            throw std::logic_error(
                "a sweep's run made again ended before the iteration it was shown at");
        }
    }

    // Drops every guess: they were made under settings a handler may have changed.
    void StartAgain()
    {
        eventSeen_ = false;
        lastTaken_.reset();
        ahead_.reset();
        landscape_ = world_.ResourceChoice;
        move_ = world_.MoveChoice;
        if (workers_ > 1 && SweepCanGoAhead(world_)) {
            ahead_ = std::make_unique<SweepAhead>(world_, workers_);
        }
    }

    void Forget() { lastTaken_.reset(); }

    World& world_;
    const SweepSeeds& seeds_;
    const int workers_;
    const std::int32_t depth_;
    std::int32_t landscape_ = 0;
    std::int32_t move_ = 0;
    std::unique_ptr<SweepAhead> ahead_;
    std::optional<SweepGuess> lastTaken_; // the last run taken, while it is the sweep's last
    bool eventSeen_ = false;
    WindowOps* window_ = nullptr;
    std::int32_t shownStart_ = 0;         // the iteration count the run shown started at
    std::optional<std::int32_t> shown_;   // the pump of the run shown in progress
    std::unique_ptr<ReplayedRun> replay_; // the run shown, made again here
};

// Puts the sweep's answer to a user's event into the window's hook while the sweep runs.
class HookWhileSweeping {
public:
    HookWhileSweeping(UserEventHook* hook, UserEventHook answer) : hook_(hook)
    {
        if (hook_ != nullptr) {
            *hook_ = std::move(answer);
        }
    }
    ~HookWhileSweeping()
    {
        if (hook_ != nullptr) {
            *hook_ = nullptr;
        }
    }
    HookWhileSweeping(const HookWhileSweeping&) = delete;
    HookWhileSweeping& operator=(const HookWhileSweeping&) = delete;

private:
    UserEventHook* hook_;
};

// Counts and plots the run just made; true when its cell has reached the increment.
bool RecordRun(World& world, WindowOps& window)
{
    const std::int32_t row = StatsRow(world.Ration);
    const std::int32_t column = StatsColumn(world.Efficiency);
    std::int32_t& count =
        world.StatsGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    ++count;
    PlotStatsBlock(world, window, row, column);
    return count >= world.Increment;
}

RunRecord SweepRecord(const World& world, std::int32_t startIteration, std::int32_t runOfRation)
{
    RunRecord record;
    record.point = world.Ration - FirstRation;
    record.replicate = runOfRation;
    record.values.landscape = world.ResourceChoice;
    record.values.move = world.MoveChoice;
    record.values.population = world.Population;
    record.values.ration = world.Ration;
    record.outcome = MeasureSweepRun(world, startIteration);
    record.outcome.seed = world.SeedSecondOverride.value_or(0);
    return record;
}

void Finish(World& world, WindowOps& window)
{
    world.RunsEndTime = world.WallClock->NowDays();
    window.SetPanelColour(PanelId::MultipleRunsStart, colours::DarkGreen);
    window.SetPanelColour(PanelId::MultipleRunsStop, colours::Red);
    window.SetCursor(Cursor::Cross);
    world.RunsElapsed = world.RunsEndTime - world.RunsStartTime;
    window.SetEditText(EditId::SecondsElapsed,
                       IntToStr(static_cast<std::int64_t>(world.RunsElapsed * 86400.0)));
}

} // namespace

std::int32_t StatsRow(std::int32_t ration)
{
    return std::clamp(ration, FirstRation, LastRation) - 1;
}

std::int32_t StatsColumn(std::int32_t efficiency)
{
    return std::clamp(efficiency, 0, StatsSize - 1);
}

void PlotStatsBlock(const World& world, WindowOps& window, std::int32_t row, std::int32_t column)
{
    const std::int32_t count =
        world.StatsGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    const auto colour = RampColour(count);
    if (!colour) {
        return;
    }
    const std::int32_t left = 4 * (row + 1) + 16;
    const std::int32_t top = 4 * (99 - column) + 20;
    for (std::int32_t i = 0; i < 4; ++i) {
        for (std::int32_t j = 0; j < 4; ++j) {
            window.ClientCanvas().SetPixel(left + i, top + j, *colour);
        }
    }
}

void DrawStatsFrame(WindowOps& window)
{
    Canvas& canvas = window.ClientCanvas();
    for (int a = 0; a <= 10; ++a) {
        for (int b = 0; b <= 10; ++b) {
            if (a < 10 && b < 10) {
                canvas.SetPixel(40 * a + 19, 40 * b + 19, colours::Black);
            } else {
                canvas.SetPixel(40 * a + 20, 40 * b + 20, colours::Black);
            }
        }
    }
}

void MultipleRuns(World& world, WindowOps& window, const SweepRunObserver& afterEachRun,
                  int workers, UserEventHook* beforeUserEvent)
{
    window.Invalidate();
    world.StopRequested = 0;
    window.ProcessMessages();
    world.RunsStartTime = world.WallClock->NowDays();
    world.DisplayOn = 0;
    window.SetCursor(Cursor::HourGlass);
    ClearStatsGrid(world);
    DrawStatsFrame(window);
    world.Runs = 0;
    world.Iterations = 0;
    world.Increment = StrToInt(window.EditText(EditId::Increment));

    SweepSeeds seeds(world);
    RunsAhead ahead(world, seeds, workers);
    const HookWhileSweeping hook(beforeUserEvent, [&ahead] { ahead.BeforeUserEvent(); });
    world.Ration = 1;
    std::int32_t runOfRation = 0;
    while (world.Ration <= LastRation) {
        ++world.Runs;
        ++runOfRation;
        window.SetEditText(EditId::Runs, IntToStr(world.Runs));
        window.ProcessMessages();
        seeds.BeginRun(world.Runs);
        const std::int32_t startIteration = world.Iterations;
        ahead.MakeRun(window);
        const bool rationDone = RecordRun(world, window);
        if (afterEachRun) {
            afterEachRun(SweepRecord(world, startIteration, runOfRation));
        }
        if (world.StopRequested != 0) {
            break;
        }
        if (rationDone) {
            ++world.Ration;
            runOfRation = 0;
        }
    }
    ahead.Finish();
    Finish(world, window);
}

} // namespace morvale
