// The ration sweep: runs without drawing for every ration from 1 to 100, counted into the
// efficiency histogram and plotted block by block over a lattice of reference dots.
// Runs on the thread that owns the world; pumps the window's events between runs.
#pragma once

#include "engine/RunLoop.hpp"
#include "records/RunRecord.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <functional>

namespace morvale {

inline constexpr std::int32_t FirstRation = 1;
inline constexpr std::int32_t LastRation = 100;

// Called after every run of a sweep has been counted, with the run's record (its ration, its
// number within the ration, its seed and its figures measured by MeasureSweepRun).
using SweepRunObserver = std::function<void(const RunRecord& record)>;

// Called by the window just before it runs a user's handler (runs/MultipleRuns sets it while
// a sweep runs and clears it after).
using UserEventHook = std::function<void()>;

// With `workers` above 1, and a landscape and move rule under which no run carries anything
// into the next (SweepCanGoAhead), the runs most likely next are computed ahead on that many
// threads, at most 6 (runs/SweepAhead), and taken in order; the results are the same as with 1.
// A run taken from a worker is shown as it would go here: its settings, then a pump before its
// first iteration and after each iteration begun, with the iteration count where it would be.
// A pump that changes what the run reads (a stop, the ration, population, landscape or rule),
// or in which a user's handler runs (`beforeUserEvent`, which the sweep sets while it runs),
// has the run made here from its start up to that iteration (runs/ReplayedRun), so the change
// acts there and the handler sees the world as the run made here leaves it; the guesses are
// then made again from the settings in force. Between pumps of a run taken from a worker the
// world's agents and grids are not that run's: `afterEachRun` sees the counters, agents and
// figures of each run, and the grids hold a run's cells only once the sweep has ended.
void MultipleRuns(World& world, WindowOps& window, const SweepRunObserver& afterEachRun = {},
                  int workers = 1, UserEventHook* beforeUserEvent = nullptr);
void DrawStatsFrame(WindowOps& window);

// The histogram cell a run is counted in: rations and efficiencies outside the table go to the
// nearest row or column.
std::int32_t StatsRow(std::int32_t ration);
std::int32_t StatsColumn(std::int32_t efficiency);

// Colours the 4 x 4 block of the histogram cell (row, column) by its count.
void PlotStatsBlock(const World& world, WindowOps& window, std::int32_t row, std::int32_t column);

} // namespace morvale
