// The exit codes of morvale-cli, the same for every command, and which of them an error gives.
// The `--help` footer, the man page made from it and the README list them. Constants and one
// pure function; no state.
#pragma once

#include <exception>
#include <string>

namespace morvale::cli {

inline constexpr int ExitSuccess = 0;
// A failure during the work: a disk that fills, an export that cannot be written.
inline constexpr int ExitWorkFailed = 1;
// Input that cannot be used, found before any work starts: an option, a value, a plan, a store
// or a picture named on the command line.
inline constexpr int ExitBadInput = 2;
// Ctrl-C: the experiment stopped early; its finished runs are stored.
inline constexpr int ExitInterrupted = 130;

// The code for an error that ended a command.
int ExitCodeOf(const std::exception& error);

// The list of the codes, as `--help` shows it.
std::string ExitCodesHelp();

} // namespace morvale::cli
