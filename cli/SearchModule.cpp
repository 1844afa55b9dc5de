/*
 * Hands the drive layer a pointer to a function that fetches the module's table and returns its
 * search entry; registering it opens nothing.
 */
#include "SearchModule.hpp"

#include "ModuleLoading.hpp"
#include "search/SearchFunctions.hpp"

namespace morvale::cli {

namespace {

drive::SearchMethodFunction LoadedSearchMethod()
{
    return LoadModuleTable<SearchFunctions>("morvale-cli-search.so", SearchFunctionsSymbol,
                                            "Searches")
        .runSearchMethod;
}

} // namespace

void LoadSearchMethodsOnDemand()
{
    drive::SetSearchMethodLoader(&LoadedSearchMethod);
}

} // namespace morvale::cli
