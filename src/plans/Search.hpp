// A plan's [search] table: which settings to look for (the most or least of one outcome, a
// trade-off front of several, or the settings whose outcomes come nearest given targets), the
// budget, the replicates each candidate is judged by, the method and its seed, and the fresh
// replicates the best candidates are re-checked with. The factors are the plan's, as levels
// (an index into each factor's values). Read by the plan reader; plain data, any thread.
#pragma once

#include "plans/PlanNode.hpp"
#include "records/Catalog.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

enum class SearchDirection { Maximise, Minimise };

// One outcome the search drives up or down.
struct SearchObjective {
    std::string outcome; // a record column of role Outcome
    SearchDirection direction = SearchDirection::Maximise;
};

// Calibration: an outcome's observed value, and the scale its distance is measured in.
struct SearchTarget {
    std::string outcome;
    double value = 0;
    double scale = 1;
};

// "ant-colony" (one objective: pagmo's extended ant colony, which takes integer dimensions) and
// "nsga2" (several: the non-dominated sorting genetic algorithm).
enum class SearchMethod { AntColony, Nsga2 };
const NameList& SearchMethods();

struct PlanSearch {
    // Either objectives (in the plan's order) or targets (by outcome name); targets make one
    // objective, the distance to them.
    std::vector<SearchObjective> objectives;
    std::vector<SearchTarget> targets;
    // The statistic of a candidate's replicates: their mean, or this quantile (0 to 1).
    bool useQuantile = false;
    double quantile = 0.5;
    std::int64_t evaluations = 0;    // candidates evaluated, the first generation included
    std::int32_t generationSize = 0; // candidates per generation
    std::int32_t replicates = 4;     // runs per candidate
    std::int32_t recheck = 5;        // the best candidates re-run at the end (or the front)
    std::int32_t recheckReplicates = 8;
    SearchMethod method = SearchMethod::AntColony;
    std::int64_t seed = 0;

    // Objectives the method minimises: one per objective, or one distance for targets.
    std::size_t ObjectiveCount() const { return targets.empty() ? objectives.size() : 1; }
    // Generations after the first, within the budget.
    std::int64_t Generations() const { return evaluations / generationSize - 1; }
    // Run slots per candidate: the search's replicates, then the re-check's.
    std::int32_t Slots() const { return replicates + recheckReplicates; }
    // The most runs the search can make: every evaluation a new candidate, and the re-check.
    std::int64_t RunBound() const
    {
        return evaluations * replicates + std::int64_t{recheck} * recheckReplicates;
    }
};

// Reads the [search] table; `experimentSeed` is the seed when the table names none. Checks what
// the table alone can tell; CheckSearchFits checks it against the factors.
PlanSearch ReadSearchTable(const PlanNode& table, std::int64_t experimentSeed);

// Refuses a search with nothing to search (no factor of several values). `dimensions` is the
// number of such factors.
void CheckSearchFits(const PlanSearch& search, std::size_t dimensions, int tableLine);

// The table as a plan file's [search] lines (no header) that ReadSearchTable reads back as the
// same search: every setting written out, the seed and method included, so that the table
// means the same under any [experiment] seed.
std::string SearchTableToml(const PlanSearch& search);

// "search=...;" for the plan's hash.
std::string SearchHashText(const PlanSearch& search);

// The commented example that `morvale-cli experiment --template search` prints.
std::string SearchPlanTemplate();

} // namespace morvale
