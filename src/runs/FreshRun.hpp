// One fresh run, as a newly started program would make it: a world built new from the run's
// settings (never reset field by field, so nothing of one run leaks into the next), the landscape
// drawn first, then the agents placed from the run's seed, the loop, and its figures. Every run of
// an experiment and of an independent sweep is made here, so `morvale-cli run` with a row's
// settings and seed repeats it. The settings reach the engine as values (the landscape's patches
// and width, the iteration bound, the stop question); the loop is given a window that shows
// nothing. One FreshRunner per worker thread or process; single-threaded.
#pragma once

#include "engine/RunLoop.hpp"
#include "engine/SeriesRecorder.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "landscapes/Seasons.hpp"
#include "records/PlanPoint.hpp"
#include "records/RunRecord.hpp"
#include "world/NullWindow.hpp"
#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

struct FreshRunSettings {
    PlanPoint point;
    std::int64_t seed = 0;
    std::optional<std::int32_t> maxIterations;
    // The season grids made from the point's pictures; null where it has none (all zero).
    std::array<const Grid*, SeasonCount> seasonGrids{};
    // Whether the landscape's maximum and minimum food are measured (two passes over the grid);
    // sweeps, whose tables do not show them, leave them 0.
    bool measureFoodRange = true;
    // Asked once an iteration (RunLimits::stopAsked); true stops the run as the Stop button
    // would. May be empty.
    std::function<bool()> stopAsked;
    // An error that ends the run early (a landscape's bad field, say) goes into the figures'
    // `error`, as a table row records it; false throws it to the caller instead.
    bool keepErrors = true;
    // Every given season grid goes into the world, not only the one the landscape reads: the
    // world a window holds with those pictures loaded (its state hash covers them all).
    bool everySeason = false;
    // How the engine does the run (reference or fast forms, wide paths); the world is renewed
    // for every run, so it takes the policy from here.
    SearchPolicy policy;
    // What to observe during the run (series rows, agent records); unset: nothing, and the loop
    // runs without a recorder.
    std::optional<RecordSettings> record;
    // Called with the renewed world before its landscape is drawn, for what a caller sets beyond
    // the point (a sweep's centre, marks on the working variables to see which the run writes).
    // May be empty.
    std::function<void(World&)> beforeRun;
};

// The season grids a fresh run's world was given (true where one was copied in).
using SeasonsGiven = std::array<bool, SeasonCount>;

// Replaces the world with a newly made one in the same storage, except for what no result
// depends on: the food, occupancy and tie-break grids keep their cells (every run writes them
// whole before it reads them, or, where a FreshRunner knows what its last run left, the cells
// that run changed), and LastRunWasLong, which decides only whether the next run
// draws its tie-breaks all at once or on demand (the same values either way). Of the season
// grids, the ones in `given` are zeroed and the others kept: they must be zero already, as in a
// world that only fresh runs have used, each given what `given` says.
void RenewWorld(World& world, const SeasonsGiven& given);

// The world of a newly started program given the run's settings: renewed (`given` names the
// season grids the world's last fresh run was given, and then this run's), then the point's
// landscape, move rule, population and ration, its season grid and the seed every clock-seeded
// draw reads. The one place a run's world is made; the patches and width go to the landscape.
void RenewWorldFor(World& world, const FreshRunSettings& settings, SeasonsGiven& given);

class FreshRunner {
public:
    FreshRunner();
    ~FreshRunner();
    FreshRunner(const FreshRunner&) = delete;
    FreshRunner& operator=(const FreshRunner&) = delete;

    // The run's figures, its seed, whether it hit the bound and its wall time. With
    // `settings.record` set and `observed` given, what the recorder saw goes there (replacing
    // what it held).
    RunFigures Run(const FreshRunSettings& settings, RunObservations* observed = nullptr);

    // The world as the last run left it (to save its grid or hash its state).
    const World& LastWorld() const { return *world_; }

private:
    // A block of the grid, columns x0 to x1 and rows y0 to y1.
    struct CellsEaten {
        std::int32_t x0 = 0;
        std::int32_t x1 = -1;
        std::int32_t y0 = 0;
        std::int32_t y1 = -1;
    };

    // What a well-ended run leaves that the next run need not write again: the occupancy grid
    // is free but for the agents' last cells, and while tie-breaks were drawn on demand, their
    // grid is undrawn (-1) but for the cells listed.
    struct LeftByLastRun {
        bool occupancyKnown = false;
        std::array<std::int32_t, MaxAgents> agentCells{};
        bool tieBreaksKnown = false;
        std::vector<std::int32_t> drawnTieBreaks;
        // The formula landscape whose grid the run drew (whole or restored), and where its agents
        // may have eaten: the cells within as many steps of each agent's last cell as it can
        // have moved.
        std::optional<std::size_t> formulaLandscape;
        std::array<CellsEaten, MaxAgents> eaten{};
        std::int32_t eatenCount = 0;
    };

    // The total, greatest and least food of a landscape whose grid is the same every time.
    struct FixedFood {
        std::int32_t total = 0;
        std::int32_t greatest = 0;
        std::int32_t least = 0;
    };

    LeftByLastRun TakeWhatLastRunLeft();
    RunEnd MakeRun(const FreshRunSettings& settings, LeftByLastRun& left);
    void DrawLandscape(const FreshRunSettings& settings, const LeftByLastRun& left);

    std::unique_ptr<World> world_;
    bool lastRunEndedWell_ = false;
    std::array<std::optional<FixedFood>, ResourceGeneratorCount> fixedFood_{};
    // The season grids the last run was given: the only ones of world_ not all zero.
    SeasonsGiven seasonsGiven_{};
    // The formula landscape the last run drew, and the iteration count its world began with.
    std::optional<std::size_t> lastFormulaLandscape_;
    std::int32_t lastRunStart_ = 0;
    NullWindow window_;
    SeriesRecorder recorder_;
};

} // namespace morvale
