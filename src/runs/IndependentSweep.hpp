// The ration sweep with independent runs: every run is a fresh run (FreshRunner), as a single
// run in a newly started program would make it, with its own seed derived from the sweep's seed,
// the ration and the run's number. Single runs are handed out to worker threads, several of one
// ration at once (SweepScheduler), and put back in run order, so the outcome does not depend on
// the number of workers or on which finished first. One worker thread or process per runner.
#pragma once

#include "records/RunRecord.hpp"
#include "records/RunSeeds.hpp"
#include "runs/FreshRun.hpp"
#include "runs/MultipleRuns.hpp"
#include "runs/SweepScheduler.hpp"
#include "world/World.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvale {

struct IndependentSweepSettings {
    // Landscape, move rule, population, patches and width; its ration is each run's own.
    PlanPoint point;
    std::int32_t increment = 9;
    std::array<Grid, SeasonCount> seasonGrids{};
    std::int64_t seed = 0;
};

struct IndependentSweepResult {
    StatsTable histogram{};
    std::vector<RunRecord> rows; // by ration, then run
    std::int64_t runs = 0;
};

// The fresh run that is run `run` of ration `ration`; it points into `settings`' season grids.
FreshRunSettings IndependentRunSettings(const IndependentSweepSettings& settings,
                                        std::int32_t ration, std::int32_t run);

// A worker's own fresh runner. Its record has the run's settings in values (ration, patches and
// width included), the run's number in replicate, point = ration - 1. Sweeps do not measure the
// landscape's maximum and minimum food; they stay 0. One per thread or process.
class IndependentRunner {
public:
    explicit IndependentRunner(const IndependentSweepSettings& settings);

    // Run `run` of ration `ration`, from a fresh world with its own seed.
    RunRecord Run(std::int32_t ration, std::int32_t run);

private:
    IndependentSweepSettings settings_;
    FreshRunner runner_;
};

// Counts each run into the histogram (row ration - 1, efficiency clamped to 0-99).
void AddToHistogram(StatsTable& histogram, const RationResult& ration);

// Progress for a watcher on another thread, who may also ask the sweep to stop: the workers then
// finish the runs they are in, start no more, and the result is incomplete.
struct SweepProgress {
    std::atomic<std::int64_t> runs{0};
    std::atomic<std::int32_t> rationsDone{0};
    std::atomic<bool> stop{false};
};

// The whole sweep on `jobs` threads (at least 1).
IndependentSweepResult RunIndependentSweep(const IndependentSweepSettings& settings, int jobs,
                                           SweepProgress* progress = nullptr);

// Assembles the result from the rations' results (index ration - 1).
IndependentSweepResult CollectSweep(std::vector<RationResult> rations);

} // namespace morvale
