// The iteration loop and the displayed single run. The loop pumps the window's events once
// per iteration, so Pause, Step, Resume, Stop and the parameter controls act between two
// iterations. GUI thread (or the thread that owns the world and its window) only.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

namespace morvale {

// The longest pause between two displayed iterations: ten seconds.
inline constexpr std::int32_t MaxDelayMilliseconds = 10000;

// Iterates until no agent lives or a stop is requested. A recorder in World::Recorder sees the
// run begin, every iteration end and the run end (engine/SeriesRecorder).
void RunLoop(World& world, WindowOps& window);

// One step of the current agent: eat or die, then move by the chosen rule.
void StepAgent(World& world, WindowOps& window);

// A displayed run from a fresh world to its statistics.
void SingleRun(World& world, WindowOps& window);

} // namespace morvale
