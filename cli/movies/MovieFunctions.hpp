// What the movie module of morvale-cli offers: one table of functions, found by the name
// MovieFunctionsSymbol. FFmpeg's libraries are many and large, so a command that films nothing
// starts without them. The table names the program version it was built for; errors cross as
// the program's own exceptions (module and program share one C++ runtime).
#pragma once

#include "movie/MovieFile.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace morvale::cli {

struct MovieFunctions {
    std::string_view (*programVersion)();
    std::unique_ptr<MovieFile> (*openMovie)(const std::string& path, int width, int height,
                                            int fps);
    void (*writePicture)(const Frame& frame, const std::string& path);
};

inline constexpr const char* MovieFunctionsSymbol = "morvale_cli_movie_functions";

} // namespace morvale::cli

// The table; defined by the module, or by a program that links the movie code itself.
extern "C" const morvale::cli::MovieFunctions* morvale_cli_movie_functions();
