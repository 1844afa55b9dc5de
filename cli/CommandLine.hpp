// The command line of morvale-cli: parses the arguments and runs the chosen command.
// Returns the process's exit code; messages go to `out` and `err`, nothing else is printed.
// Its CLI11 definitions are also what `--help`, `--completion bash` and `--man-page` print.
#pragma once

#include "AnalyseCommand.hpp"
#include "Commands.hpp"
#include "ExperimentCommand.hpp"
#include "MergeCommand.hpp"
#include "distribute/MpiSession.hpp"

#include <iosfwd>
#include <optional>

namespace morvale::cli {

enum class Command { Run, Landscape, Sweep, Experiment, Export, Merge, Analyse };

// The arguments as understood, before anything runs.
struct ParsedCommandLine {
    Command command = Command::Run;
    RunOptions run;
    LandscapeOptions landscape;
    SweepOptions sweep;
    ExperimentCliOptions experiment;
    ExportCliOptions exportStore;
    MergeCliOptions merge;
    AnalyseCliOptions analyse;
    // Set when parsing ended the program: --help (0) or a bad argument (2, message printed).
    std::optional<int> exitCode;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);

// Checks what parsing cannot: landscape and move names. Throws InputError.
void CheckCommand(const ParsedCommandLine& parsed);

// Under mpirun every rank runs the command line with the program's one MpiSession; the form
// without it is a single process.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool stderrIsTerminal, const MpiSession& mpi);
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool stderrIsTerminal);

} // namespace morvale::cli
