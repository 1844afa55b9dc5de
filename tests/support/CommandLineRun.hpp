// Runs morvale-cli in this process, as a user's command line would, and keeps what it printed.
// For the command line's test suites; one call per command, on the calling thread.
#pragma once

#include "CommandLine.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace morvale::test {

struct CliOutcome {
    int exitCode = 0;
    std::string out;
    std::string err;
};

inline CliOutcome RunCliInProcess(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"morvale-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    CliOutcome outcome;
    outcome.exitCode = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err,
                                           /*stderrIsTerminal=*/false);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

} // namespace morvale::test
