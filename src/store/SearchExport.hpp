// A search's tables as CSV: every evaluation in order, and the re-checked best candidates (or
// the front), best first, each figure's mean with its 95% interval and the fresh replicates
// behind it (numbers as the runs CSV writes them, files whole or not at all); and what its
// convergence and front plots show. One thread.
#pragma once

#include "analysis/SearchCurves.hpp"
#include "store/StoreReader.hpp"

#include <string>

namespace morvale {

// Throw InputError for a store that holds no search (or none that finished), and
// FileWriteError when the file cannot be written.
void WriteSearchEvaluationsCsv(const StoreReader& store, const std::string& path);
void WriteSearchBestCsv(const StoreReader& store, const std::string& path);

// The titles the convergence and front plots carry, in files and in the lab alike.
inline constexpr const char* ConvergencePlotTitle = "Search: the best so far";
inline constexpr const char* FrontPlotTitle = "Search: the trade-off front";

// The best objective (for calibration, the distance; for a front, the first objective) after
// each evaluation. Throws InputError as above.
ConvergenceCurve SearchConvergence(const StoreReader& store);
// Every evaluation and the re-checked front of a search of two objectives; InputError for any
// other store.
FrontPicture SearchFront(const StoreReader& store);

} // namespace morvale
