// The sensitivity analysis of a run store: the plan it was made by (read back from the store),
// one mean of the chosen outcome per point over its replicates, and the report that the plan's
// design gives (analysis/SensitivityReport.hpp). Used by `morvale-cli analyse` and Python's
// `analyse`; one call per thread.
#pragma once

#include "analysis/SensitivityReport.hpp"
#include "store/StoreReader.hpp"

#include <cstdint>
#include <string>

namespace morvale {

struct StoreAnalysis {
    std::string outcome;
    SensitivityReport report;
    std::int64_t runs = 0;     // runs whose outcome was averaged
    std::int64_t censored = 0; // of them, runs the iteration limit stopped (outcome as it stood)
    std::int64_t failed = 0;   // runs with an error, left out
};

// Throws InputError for an outcome that is no number, a store missing a point's runs (the
// message says how many, so the experiment can be resumed first), or a design the analysis
// has no estimator for.
StoreAnalysis AnalyseStore(const StoreReader& store, const std::string& outcome);

// "efficiency, iterations, ...": the outcomes that can be analysed.
std::string NumericOutcomeNames();

// The analysis as CSV (group, measure, factor, estimate, low, high), header first.
std::string SensitivityCsv(const StoreAnalysis& analysis);

} // namespace morvale
