// The `experiment` and `export` commands: wiring from options to the plan driver
// (drive/StoredPlan.hpp, which opens the store and runs the plan), the ranks of an MPI job, the
// exports, Ctrl-C and the progress display. They print; they do not compute. Main thread only.
#pragma once

#include "distribute/MpiSession.hpp"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace morvale::cli {

// The tables and the plot made from a run store, by `experiment` at its end and by `export`.
struct StoreExports {
    std::string csv;
    std::string summaryCsv;
    std::string plot;
    std::string seriesCsv;  // the runs' series rows, long form
    std::string agentsCsv;  // the runs' agent records, long form
    std::string seriesPlot; // living agents and food against days, a line per point

    bool Any() const
    {
        return !csv.empty() || !summaryCsv.empty() || !plot.empty() || !seriesCsv.empty() ||
               !agentsCsv.empty() || !seriesPlot.empty();
    }
};

struct ExperimentCliOptions {
    std::string plan;
    bool printTemplate = false;
    bool listPoints = false;
    std::string store; // default: the plan's name with ".sqlite"
    bool fresh = false;
    int jobs = 0;      // 0: one per core
    std::string shard; // "I/N": run only that slice of the plan; "": every run
    bool quiet = false;
    StoreExports exports;
};

struct ExportCliOptions {
    std::string store;
    StoreExports exports;
};

CLI::App* AddExperimentCommand(CLI::App& app, ExperimentCliOptions& options);
CLI::App* AddExportCommand(CLI::App& app, ExportCliOptions& options);

// Exit code 0, or 130 when Ctrl-C ended it early. Under mpirun it runs on every rank of `mpi`.
// Throws MorvaleError.
int ExperimentCommand(const ExperimentCliOptions& options, std::ostream& out, std::ostream& err,
                      bool stderrIsTerminal, const MpiSession& mpi);
void ExportCommand(const ExportCliOptions& options, std::ostream& out);

} // namespace morvale::cli
