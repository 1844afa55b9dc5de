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

// With `workers` above 1, and a landscape and move rule under which no run carries anything
// into the next (SweepCanGoAhead), the runs most likely next are computed ahead on that many
// threads, at most 6 (runs/SweepAhead), and taken in order; the results are the same as with 1.
// The world's grids then hold a run's cells only once the sweep has ended: `afterEachRun` sees
// the counters, agents and figures of each run.
void MultipleRuns(World& world, WindowOps& window, const SweepRunObserver& afterEachRun = {},
                  int workers = 1);
void DrawStatsFrame(WindowOps& window);

// The histogram cell a run is counted in: rations and efficiencies outside the table go to the
// nearest row or column.
std::int32_t StatsRow(std::int32_t ration);
std::int32_t StatsColumn(std::int32_t efficiency);

// Colours the 4 x 4 block of the histogram cell (row, column) by its count.
void PlotStatsBlock(const World& world, WindowOps& window, std::int32_t row, std::int32_t column);

} // namespace morvale
