// The command line's commands: each hands its options to the driver (drive/Drivers.hpp) and
// prints what comes back, its result to `out` and progress to `err`; errors are thrown as
// MorvaleError for main to report. Main thread only.
#pragma once

#include "MovieOptions.hpp"
#include "distribute/MpiSession.hpp"
#include "drive/Session.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace morvale::cli {

using drive::CommonOptions;

struct RunOptions {
    CommonOptions common;
    std::int32_t ration = 1;
    std::int32_t population = 10;
    std::optional<std::int32_t> maxIterations;
    std::string saveResource;
    bool json = false;
    bool stateHash = false;
    std::string seriesCsv; // the run's series, a row every `every` iterations and at its last
    std::string agentsCsv; // one row per agent
    std::int32_t every = 500;
    MovieCliOptions film; // a movie or a picture of the run
};

struct LandscapeOptions {
    CommonOptions common;
    std::string saveResource;
    std::string plot;
    bool json = false;
};

struct SweepOptions {
    CommonOptions common;
    std::int32_t population = 10;
    std::int32_t increment = 9;
    std::string saveStatistics;
    std::string runsCsv;
    std::string plot;
    bool independent = false;
    int jobs = 0; // 0: one per core
    bool json = false;
    bool progress = false;
    bool stateHash = false;
};

void RunCommand(const RunOptions& options, std::ostream& out);
void LandscapeCommand(const LandscapeOptions& options, std::ostream& out);
// An independent sweep under mpirun runs on every rank of `mpi`.
void SweepCommand(const SweepOptions& options, std::ostream& out, std::ostream& err,
                  const MpiSession& mpi);

} // namespace morvale::cli
