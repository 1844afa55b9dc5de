// The `experiment` and `export` commands: wiring from options to the plan driver
// (drive/StoredPlan.hpp, which opens the store and runs the plan), the ranks of an MPI job, the
// exports, Ctrl-C and the progress display. They print; they do not compute. Main thread only.
#pragma once

#include "MovieOptions.hpp"

#include "distribute/MpiSession.hpp"
#include "drive/Export.hpp"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace morvale::cli {

struct ExperimentCliOptions {
    std::string plan;
    bool printTemplate = false;
    bool listPoints = false;
    std::string store; // default: the plan's name with ".sqlite"
    bool fresh = false;
    int jobs = 0;      // 0: one per core
    std::string shard; // "I/N": run only that slice of the plan; "": every run
    bool quiet = false;
    drive::StoreExports exports; // written at the end
};

struct ExportCliOptions {
    std::string store;
    drive::StoreExports exports;
    // A movie or picture of one stored run, replayed.
    MovieCliOptions film;
    std::optional<std::int64_t> point;
    std::int32_t replicate = 1;
};

CLI::App* AddExperimentCommand(CLI::App& app, ExperimentCliOptions& options);
CLI::App* AddExportCommand(CLI::App& app, ExportCliOptions& options);

// Exit code 0, or 130 when Ctrl-C ended it early. Under mpirun it runs on every rank of `mpi`.
// Throws MorvaleError.
int ExperimentCommand(const ExperimentCliOptions& options, std::ostream& out, std::ostream& err,
                      bool stderrIsTerminal, const MpiSession& mpi);
void ExportCommand(const ExportCliOptions& options, std::ostream& out);

} // namespace morvale::cli
