// A search's own tables in its run store, beside the runs: every evaluation in order (its
// generation, its place in the generation, the point, its factor values and figures) and the
// re-checked best candidates or front (each figure's mean and 95% interval over fresh
// replicates, and which other candidates it cannot be told apart from). Written by the search
// after each generation, so that a reader follows it; read by the exports. One thread.
#pragma once

#include "records/PlanPoint.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

struct SearchEvaluationRow {
    std::int64_t generation = 0;
    std::int64_t candidate = 0; // its place in the generation, from 0
    std::int64_t point = 0;     // the point its runs are stored under
    PlanPoint values;
    std::vector<double> figures; // as SearchTables::figureNames names them
};

struct SearchFigureInterval {
    double mean = 0;
    double low = 0;
    double high = 0;
};

struct SearchBestRow {
    std::int64_t rank = 1; // 1 is the best (for a front: in order of its first figure)
    std::int64_t point = 0;
    PlanPoint values;
    std::vector<SearchFigureInterval> figures;
    std::int64_t replicates = 0; // the fresh runs behind the intervals
    // The ranks of the candidates it cannot be told apart from, "2;3", or "".
    std::string alike;
};

struct SearchTables {
    std::vector<std::string> figureNames;     // of an evaluation: "efficiency_mean", "distance"
    std::vector<std::string> bestFigureNames; // of a re-checked candidate: "efficiency", ...
    std::vector<SearchEvaluationRow> evaluations;
    std::vector<SearchBestRow> best;
};

// Adds (or replaces, for a resumed search) these evaluations. Throws StoreWriteError.
void StoreSearchEvaluations(const std::string& storePath,
                            const std::vector<std::string>& figureNames,
                            const std::vector<SearchEvaluationRow>& rows);
// Replaces the best candidates whole; each figure has columns NAME, NAME_low and NAME_high.
// Throws StoreWriteError.
void StoreSearchBest(const std::string& storePath, const std::vector<std::string>& figureNames,
                     const std::vector<SearchBestRow>& rows);

// Both tables, evaluations in order and the best by rank; none for a store without them (a plan
// that is no search, or a search that has not finished its first generation). Throws StoreError.
std::optional<SearchTables> ReadSearchTables(const std::string& storePath);

} // namespace morvale
