/*
 * Hands out one static table of movie functions, whose entries must keep MovieFunctions' field
 * order.
 */
#include "movies/MovieFunctions.hpp"

#include "world/Version.hpp"

extern "C" const morvale::cli::MovieFunctions* morvale_cli_movie_functions()
{
    static const morvale::cli::MovieFunctions functions{
        &morvale::ProgramVersion,
        &morvale::OpenMovieFile,
        &morvale::WritePngPicture,
    };
    return &functions;
}
