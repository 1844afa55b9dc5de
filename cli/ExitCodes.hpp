// The exit codes of morvale-cli, the same for every command, and which of them an error gives.
// The `--help` footer and the man page list them from ExitCodeMeanings; the README too. Constants
// and pure functions; no state.
#pragma once

#include <array>
#include <exception>
#include <string>

namespace morvale::cli {

inline constexpr int ExitSuccess = 0;
// A failure during the work: a disk that fills, an export that cannot be written.
inline constexpr int ExitWorkFailed = 1;
// Input that cannot be used, found before any work starts: an option, a value, a plan, a store
// or a picture named on the command line.
inline constexpr int ExitBadInput = 2;
// Ctrl-C: the experiment stopped early; its finished runs are stored. A filmed run keeps no movie.
inline constexpr int ExitInterrupted = 130;

struct ExitCodeMeaning {
    int code;
    const char* meaning;
};
inline constexpr std::array<ExitCodeMeaning, 4> ExitCodeMeanings{{
    {ExitSuccess, "success"},
    {ExitWorkFailed, "a failure during the work (a disk full, an export that cannot be written)"},
    {ExitBadInput, "bad input, found before any work starts: an option or value, a plan, a run "
                   "store or a picture file that cannot be used"},
    {ExitInterrupted, "interrupted (Ctrl-C); an experiment's finished runs are stored, a "
                      "filmed run's movie and picture are not written"},
}};

// The code for an error that ended a command.
int ExitCodeOf(const std::exception& error);

// The list of the codes, as `--help` shows it.
std::string ExitCodesHelp();

} // namespace morvale::cli
