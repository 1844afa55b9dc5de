#include "Movies.hpp"

#include "ModuleLoading.hpp"
#include "movies/MovieFunctions.hpp"

// Defined only where the movie code is linked in; elsewhere the address is null.
extern "C" const morvale::cli::MovieFunctions* morvale_cli_movie_functions() __attribute__((weak));

namespace morvale::cli {

namespace {

const MovieFunctions& Functions()
{
    if (morvale_cli_movie_functions != nullptr) {
        return *morvale_cli_movie_functions();
    }
    return LoadModuleTable<MovieFunctions>("morvale-cli-movies.so", MovieFunctionsSymbol,
                                           "Movies and pictures of runs");
}

} // namespace

drive::MovieWriting MovieWritingFromModule()
{
    // Loaded now, before the run: a picture alone would otherwise find the module missing only
    // once the run is over.
    Functions();
    return {
        [](const std::string& path, int width, int height, int fps) {
            return Functions().openMovie(path, width, height, fps);
        },
        [](const Frame& frame, const std::string& path) { Functions().writePicture(frame, path); }};
}

} // namespace morvale::cli
