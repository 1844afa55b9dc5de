// The search methods, from pagmo: the extended ant colony (one objective) and NSGA-II (several),
// both over integer dimensions (a level per searched factor), each generation handed to the
// caller as one batch. pagmo is included in SearchMethods.cpp alone, so that nothing else
// compiles its headers, and linked only into programs that search (morvale_search_methods): it
// takes a program about 10 ms to load (its static tables), which morvale-cli's every command
// would pay, so morvale-cli loads the methods from a module at its first search instead.
// Deterministic from the search's seed and the objective values it is given. One thread.
#pragma once

#include "plans/Search.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace morvale::drive {

// One candidate: a level per dimension, from 0 to that dimension's count less one.
using Levels = std::vector<std::int64_t>;

// A generation's candidates in, their objectives out (each to be minimised), in the same order.
using BatchEvaluator =
    std::function<std::vector<std::vector<double>>(const std::vector<Levels>& candidates)>;

// Runs the method within the search's budget: a first generation of random candidates, then
// search.Generations() more. An exception from `evaluate` stops the search and propagates.
// The methods linked into the program, else those the loader gives; a MorvaleError when the
// program has neither.
void RunSearchMethod(const PlanSearch& search, const std::vector<std::int64_t>& levelCounts,
                     const BatchEvaluator& evaluate);

// The methods themselves (morvale_search_methods).
void RunPagmoSearchMethod(const PlanSearch& search, const std::vector<std::int64_t>& levelCounts,
                          const BatchEvaluator& evaluate);

using SearchMethodFunction = void (*)(const PlanSearch& search,
                                      const std::vector<std::int64_t>& levelCounts,
                                      const BatchEvaluator& evaluate);

// For a program that does not link the methods: called at each search for them (it may load
// them the first time, and throw when they cannot be loaded). Set before the first search.
void SetSearchMethodLoader(SearchMethodFunction (*loader)());

} // namespace morvale::drive
