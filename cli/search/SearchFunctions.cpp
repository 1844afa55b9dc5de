/*
 * Returns the address of a static table pairing the version function with pagmo's search.
 */
#include "search/SearchFunctions.hpp"

#include "world/Version.hpp"

extern "C" const morvale::cli::SearchFunctions* morvale_cli_search_functions()
{
    static const morvale::cli::SearchFunctions functions{
        &morvale::ProgramVersion,
        &morvale::drive::RunPagmoSearchMethod,
    };
    return &functions;
}
