// The engine driven for a front end: a landscape, a single run and an independent sweep (fresh
// runs on worker threads), each from typed settings (drive::Session) and without a form.
// Settings in, figures and rows out; progress and stopping through a Watcher. Each call builds
// its own world; calls on different threads share nothing. The sequential sweep is the window's
// own and runs through the form (ui/HeadlessSweep.hpp); it returns the SweepOutcome declared
// here. The command line and the Python module print or convert what these return and hold no
// engine logic of their own.
#pragma once

#include "drive/Session.hpp"
#include "drive/StateFollower.hpp"
#include "drive/Watcher.hpp"
#include "records/RunRecord.hpp"
#include "runs/IndependentSweep.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvale::drive {

// Called with the world once the work is done, before it is dropped: to save or hash it.
using WorldInspector = std::function<void(const World& world)>;

// Wall-clock seconds since `start`: a sweep's "seconds".
double SecondsSince(std::chrono::steady_clock::time_point start);

struct LandscapeOutcome {
    std::int32_t landscape = 0;
    std::int32_t totalFood = 0;
    std::int32_t maxFood = 0;
    std::int32_t minFood = 0;
    std::int64_t seed = 0;
};

// The food grid that the landscape fills in, before any run, with its total, maximum, minimum.
LandscapeOutcome FillLandscape(const CommonOptions& common, const PictureLoader& loader,
                               const WorldInspector& inspect = {});

struct RunRequest {
    CommonOptions common;
    std::int32_t ration = 1;
    std::int32_t population = 10;
    std::optional<std::int32_t> maxIterations;
    // Series rows and agent records to keep; unset: none.
    std::optional<RecordSettings> record;
    // Shown every state of the run (to film it); unset: the run is not watched.
    StateViewer viewState;
};

struct RunOutcome {
    RunFigures figures;
    std::int64_t seed = 0;    // the second the run's seeds came from
    RunObservations observed; // as `record` asked
};

// A run's figures by name, in the order the command line's JSON and Python's dict give them
// (after the version): begin_food ... min_food, then seed.
std::vector<std::pair<const char*, std::int64_t>> RunOutcomeFields(const RunOutcome& outcome);

// One run from set-up to its statistics: the one fresh run (FreshRunner) that every row of a
// sweep's or an experiment's table comes from, so the same settings and seed repeat a row (any
// ration the run's arithmetic takes; the window's ration bar stops at 30). `watcher` may be
// null; its StopAsked stops the run as the Stop button would.
RunOutcome RunOnce(const RunRequest& request, const PictureLoader& loader, Watcher* watcher,
                   const WorldInspector& inspect = {});

struct SweepRequest {
    CommonOptions common;
    std::int32_t population = 10;
    std::int32_t increment = 9;
    std::optional<int> jobs; // worker threads; unset: one per core (1: the sequential sweep
                             // makes every run in turn)
};

struct SweepOutcome {
    std::string kind; // "sequential" or "independent"
    std::int32_t landscape = 0;
    std::int32_t move = 0;
    std::unique_ptr<StatsTable> histogram;
    std::vector<RunRecord> rows; // by ration, then run
    std::int64_t runs = 0;
    std::int32_t increment = 0;
    std::int64_t seed = 0;
    double seconds = 0;          // wall-clock time of the sweep itself
    std::int64_t sweepClock = 0; // the window's elapsed-time figure (sequential), in seconds
};

// The title the sweep's histogram plot carries, in every front end: "Cone, Maximum Food,
// population 10, increment 9", and ", independent runs" for an independent sweep.
std::string SweepPlotTitle(const SweepOutcome& sweep, std::int32_t population);

// Where an independent sweep's runs are computed: threads here by default, or the ranks of an
// MPI job, which the front end that owns them supplies. `agreeOnSeed` makes every process use
// the same sweep seed.
struct IndependentBackend {
    std::function<std::int64_t(std::int64_t seed)> agreeOnSeed;
    std::function<IndependentSweepResult(const IndependentSweepSettings&, int jobs, SweepProgress*)>
        run;
};

// Every run a fresh run (FreshRunner) with its own seed, spread over workers.
SweepOutcome IndependentSweep(const SweepRequest& request, const PictureLoader& loader,
                              Watcher& watcher, const IndependentBackend& backend = {});

} // namespace morvale::drive
