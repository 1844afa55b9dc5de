// The search methods, from pagmo: the extended ant colony (one objective) and NSGA-II (several),
// both over integer dimensions (a level per searched factor), each generation handed to the
// caller as one batch. pagmo is included here alone, so that nothing else compiles its headers.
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
void RunSearchMethod(const PlanSearch& search, const std::vector<std::int64_t>& levelCounts,
                     const BatchEvaluator& evaluate);

} // namespace morvale::drive
