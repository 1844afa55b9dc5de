// The iteration loop and the displayed single run. The loop pumps the window's events once
// per iteration, so Pause, Step, Resume, Stop and the parameter controls act between two
// iterations; an iteration bound and a stop question, given as values, act at the same points,
// so a run that nobody watches needs no window to stop it. GUI thread (or the thread that owns
// the world and its window) only.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace morvale {

// The longest pause between two displayed iterations: ten seconds.
inline constexpr std::int32_t MaxDelayMilliseconds = 10000;

// What stops a run besides its end and the Stop button. Both are checked right after each pump
// of the window's events (the one before the first iteration, and the one after each iteration
// has begun), and a limit reached there stops the run as Stop would.
struct RunLimits {
    // The run stops once iteration maxIterations + 1 has begun, before it is stepped: its
    // figures count that iteration (Iterations is maxIterations + 1).
    std::optional<std::int32_t> maxIterations;
    // Asked at every check; true stops the run. Called on the loop's thread; may be null.
    const std::function<bool()>* stopAsked = nullptr;
};

enum class RunEnd {
    NoneLiving,       // every agent died
    Stopped,          // Stop, or the stop question
    HitMaxIterations, // the iteration bound (also when the stop question said yes at once)
};

// Writes the run's population and ration into their bars and fields, as a run does before its
// first pump.
void ShowSettingsInForce(World& world, WindowOps& window);

// The iterations between two turns of the outward phase.
inline constexpr std::int32_t PhaseLength = 200;

// Counts one iteration begun and moves the composite rules' turn and phase on. Inline: a quiet
// run's loop (FastStep) begins each of its iterations here too.
inline void BeginIteration(World& world)
{
    ++world.Iterations;
    world.DirectedTurn = world.DirectedTurn == 0 ? 1 : 0;
    ++world.PhaseCounter;
    if (world.PhaseCounter == PhaseLength) {
        world.OutwardPhase = world.OutwardPhase == 0 ? 1 : 0;
        world.PhaseCounter = 1;
    }
}

// Applies the limits after a pump, as a window that stops the run from its pump would.
inline void CheckLimits(World& world, const RunLimits& limits, bool& hitMaxIterations)
{
    if (limits.maxIterations && world.Iterations > *limits.maxIterations) {
        world.StopRequested = 1;
        hitMaxIterations = true;
    }
    if (limits.stopAsked != nullptr && (*limits.stopAsked)()) {
        world.StopRequested = 1;
    }
}

// As `count` calls of BeginIteration (none for a count below 1), without the loop.
void BeginIterations(World& world, std::int32_t count);

// One step of the current agent: eat or die, then move by the chosen rule.
void StepAgent(World& world, WindowOps& window);

// A displayed run from a fresh world to its statistics.
void SingleRun(World& world, WindowOps& window);

// What the caller of a run already knows of the world it starts, so the run need not scan for it.
struct KnownAtStart {
    // The grid's total food (a landscape whose grid is the same every time).
    std::optional<std::int32_t> totalFood;
    // Every occupancy cell holds -1 already.
    bool occupancyFree = false;
    // Every cell's food lies within WideKeyFoodLimit (engine/FastStep) either side of 0, as the
    // known range of a landscape whose grid is the same every time says.
    bool foodFitsWideSearch = false;
    // Nothing but the loop acts on the world while it runs: the window's pump does nothing (a
    // NullWindow) and no handler changes a setting. The loop may then make its iterations in one
    // call of the step (FastStep's IterateQuietly), still asking the limits at each, and the
    // run's end food follows from what its agents ate instead of a scan of the grid.
    bool quiet = false;
};

// Iterates until no agent lives, a stop is requested or a limit is reached. A recorder in
// World::Recorder sees the run begin, every iteration end and the run end (engine/SeriesRecorder).
// `known` says what may be skipped (KnownAtStart).
RunEnd RunLoop(World& world, WindowOps& window, const RunLimits& limits = {},
               const KnownAtStart& known = {});

// One undrawn run on the landscape already in the grid: places the agents, runs the loop and
// measures begin food, present food and efficiency. Returns how the loop ended.
RunEnd PlaceAndMeasureRun(World& world, WindowOps& window, const RunLimits& limits = {},
                          const KnownAtStart& known = {});

} // namespace morvale
