// Following a run store while it grows, for a window that shows it: each look reads only the
// runs that are new (or rewritten, a failed run that a resume ran again) since the last look,
// with the plan's run count and the plots' data made by the same code as the exports. Any store
// works: finished, partial, or being written right now by this or another process. Owned by one
// front end; Look may run on a worker thread, one look at a time.
#pragma once

#include "analysis/SearchCurves.hpp"
#include "analysis/SeriesBands.hpp"
#include "analysis/Summary.hpp"
#include "plans/Search.hpp"
#include "store/StoreReader.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvale::drive {

// The steady clock's seconds since its own fixed moment: a follower's clock unless it is given
// another, and the one to time a StorePace's looks by.
double SteadySeconds();

// How far a search has come, as its tables in its store show it.
struct SearchStanding {
    std::int64_t generationsDone = 0; // generations stored, the first included
    std::int64_t generations = 0;     // in the budget, the first included
    std::int64_t evaluations = 0;     // stored so far
    std::int64_t budget = 0;
    bool rechecked = false; // the best (or the front) re-run and stored: the search is done
};

struct StoreLook {
    // The runs new or rewritten since the last look, in (point, replicate) order at the first
    // look and in no particular order after it.
    std::vector<StoredRun> runs;
    std::int64_t stored = 0;  // rows the store holds now
    std::int64_t planned = 0; // runs of its plan (of its slice, for a shard's store)
    bool hasSeries = false;
    // The plots' data, made again when runs came since they were last made, unless that was
    // too recent (see StoreFollower); empty when plotsMade is false.
    bool plotsMade = false;
    std::vector<EfficiencySeries> efficiency;
    std::vector<SeriesBand> series;
    // A search's store: its standing at every look; with the plots, its convergence curve (once
    // a generation is stored) and, for two objectives once re-checked, its front, made by the
    // code behind `export --convergence-plot` and `--front-plot`.
    std::optional<SearchStanding> search;
    std::optional<ConvergenceCurve> convergence;
    std::optional<FrontPicture> front;
};

// The plots' data is made from the whole store, which costs more as it grows; made at every
// look, it would take a share of the machine from the experiment being watched. So after
// making it in t seconds a follower waits 20 t before making it again (5% of the time at most),
// and the runs that came meanwhile are in the next plots.
class StoreFollower {
public:
    // `secondsNow` reads a clock that only goes forward (SteadySeconds by default).
    explicit StoreFollower(std::string path, std::function<double()> secondsNow = {});

    // What the store holds now that the last look did not see. Throws StoreError (PlanError for
    // a plan the store's text no longer parses as).
    StoreLook Look();

private:
    std::vector<RunKey> NewKeys(const StoreReader& reader);

    std::string path_;
    // Every run read so far, and whether it had failed (a resume may store it again).
    std::map<std::pair<std::int64_t, std::int32_t>, bool> known_;
    std::optional<std::int64_t> planned_;
    std::optional<PlanSearch> search_; // the store's plan's, read with planned_
    // The search's tables are written after the runs they score, so they owe new plots too.
    std::int64_t searchEvaluationsSeen_ = 0;
    bool searchRecheckSeen_ = false;
    std::function<double()> secondsNow_;
    bool plotsOwed_ = false;    // runs came since the plots' data was last made
    double plotsNotBefore_ = 0; // on secondsNow_'s clock
};

// The pace of a store that grows, from the rows it held at recent looks: runs per second over
// the last half minute, and the time left at that pace. Plain arithmetic; one owner.
class StorePace {
public:
    // A look `seconds` after any fixed moment found `stored` rows.
    void Add(double seconds, std::int64_t stored);
    // None before two looks, or when no run came during the window (a finished or paused
    // store).
    std::optional<double> RunsPerSecond() const;
    std::optional<double> SecondsLeft(std::int64_t planned) const;

private:
    std::deque<std::pair<double, std::int64_t>> looks_;
};

// "1:02:03" or "2:03": a time on a progress line.
std::string ClockText(double seconds);

} // namespace morvale::drive
