// What the search module of morvale-cli offers: one table of functions, found by the name
// SearchFunctionsSymbol. pagmo takes about 10 ms to load, which every command would pay, so only
// a command that searches loads it. The table names the program version it was built for;
// errors cross as the program's own exceptions (module and program share one C++ runtime).
#pragma once

#include "drive/SearchMethods.hpp"

#include <string_view>

namespace morvale::cli {

struct SearchFunctions {
    std::string_view (*programVersion)();
    drive::SearchMethodFunction runSearchMethod;
};

inline constexpr const char* SearchFunctionsSymbol = "morvale_cli_search_functions";

} // namespace morvale::cli

// The table, defined by the module.
extern "C" const morvale::cli::SearchFunctions* morvale_cli_search_functions();
