// The bash completion and the manual page of morvale-cli, written from the same CLI11 commands
// and options that parse the arguments and print `--help`, so that none of them can drift.
// `morvale-cli --completion bash` and `morvale-cli --man-page` print them; the build installs
// their output. Pure functions of the defined commands; no state.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace morvale::cli {

// The value names an option shows in `--help`; the completion offers files for a file or a
// picture, the catalogue's names for a landscape or a move rule, and nothing for other values.
inline constexpr const char* FileValue = "FILE";
inline constexpr const char* PictureValue = "PICTURE";
inline constexpr const char* LandscapeValue = "LANDSCAPE";
inline constexpr const char* MoveValue = "MOVE";

// A bash script defining and registering the completion function for morvale-cli.
std::string BashCompletion(const CLI::App& app);

// The manual page in roff (man(7)): every visible command and option with its description,
// and the exit codes.
std::string ManPage(const CLI::App& app);

} // namespace morvale::cli
