// What the Python module's functions do, in C++ terms and without Python: a landscape, a run, a
// sweep, each driven the way the command line drives it (through a Session's form), so the
// numbers are the command line's. Each call builds its own world; calls on different threads
// share nothing. A StopPoll given in is asked from inside the engine; when it says stop, the call
// throws StoppedByPoll.
#pragma once

#include "Session.hpp"
#include "StopPoll.hpp"
#include "experiments/IndependentSweep.hpp"
#include "experiments/RunRecord.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvale::python {

struct RunArguments {
    cli::CommonOptions common;
    std::int32_t ration = 1;
    std::int32_t population = 10;
    std::optional<std::int32_t> maxIterations;
    bool grid = false;
};

struct RunReport {
    // The command line's run result, its keys in the command line's order.
    std::vector<std::pair<std::string, std::int64_t>> fields;
    std::unique_ptr<Grid> grid; // the final food grid, when asked for
};

struct SweepArguments {
    cli::CommonOptions common;
    std::int32_t population = 10;
    std::int32_t increment = 9;
    bool independent = false;
    std::optional<int> jobs; // independent sweeps only; unset: one per core
};

struct SweepOutcome {
    std::string kind; // "sequential" or "independent"
    std::unique_ptr<StatsTable> histogram;
    std::vector<RunRecord> rows;
    std::int64_t runs = 0;
    std::int32_t increment = 0;
    std::int64_t seed = 0;
    double seconds = 0;
};

// The food grid the landscape fills in, before any run.
std::unique_ptr<Grid> FillLandscape(const cli::CommonOptions& common);
RunReport RunOnce(const RunArguments& arguments, StopPoll& poll);
SweepOutcome Sweep(const SweepArguments& arguments, StopPoll& poll);

} // namespace morvale::python
