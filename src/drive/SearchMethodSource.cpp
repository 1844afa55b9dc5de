/*
 * Passes a search on to the pagmo methods without including pagmo: a weak symbol shows at run time
 * whether they are linked in, and if not, a loader set beforehand supplies the function to run.
 */
#include "drive/SearchMethods.hpp"

#include "world/Errors.hpp"

#include <atomic>

// Defined only where the methods are linked in (morvale_search_methods); elsewhere the address
// is null.
extern "C" void morvale_linked_search_method(const morvale::PlanSearch& search,
                                             const std::vector<std::int64_t>& levelCounts,
                                             const morvale::drive::BatchEvaluator& evaluate)
    __attribute__((weak));

namespace morvale::drive {

namespace {

std::atomic<SearchMethodFunction (*)()> searchMethodLoader{nullptr};

} // namespace

void SetSearchMethodLoader(SearchMethodFunction (*loader)())
{
    searchMethodLoader = loader;
}

void RunSearchMethod(const PlanSearch& search, const std::vector<std::int64_t>& levelCounts,
                     const BatchEvaluator& evaluate)
{
    if (morvale_linked_search_method != nullptr) {
        morvale_linked_search_method(search, levelCounts, evaluate);
        return;
    }
    const auto loader = searchMethodLoader.load();
    if (loader == nullptr) {
        throw MorvaleError("this program was built without the search methods");
    }
    // The first call fetches the function and the second runs it. The result is not kept here, so
    // the loader is asked again at each search.
    loader()(search, levelCounts, evaluate);
}

} // namespace morvale::drive
