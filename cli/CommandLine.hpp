// The command line of morvale-cli: parses the arguments and runs the chosen command.
// Returns the process's exit code; messages go to `out` and `err`, nothing else is printed.
#pragma once

#include <iosfwd>

namespace morvale::cli {

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool stderrIsTerminal);

} // namespace morvale::cli
