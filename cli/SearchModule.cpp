#include "SearchModule.hpp"

#include "ModuleLoading.hpp"
#include "search/SearchFunctions.hpp"

#include <mutex>

namespace morvale::cli {

namespace {

drive::SearchMethodFunction LoadedSearchMethod()
{
    // Loaded by the first caller; after a failure, the next caller tries again.
    static std::mutex mutex;
    static const SearchFunctions* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (loaded == nullptr) {
        loaded = &LoadModuleTable<SearchFunctions>("morvale-cli-search.so", SearchFunctionsSymbol,
                                                   "Searches");
    }
    return loaded->runSearchMethod;
}

} // namespace

void LoadSearchMethodsOnDemand()
{
    drive::SetSearchMethodLoader(&LoadedSearchMethod);
}

} // namespace morvale::cli
