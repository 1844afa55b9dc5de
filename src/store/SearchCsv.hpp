// A search's tables as CSV: every evaluation in order, and the re-checked best candidates (or
// the front), best first, each figure's mean with its 95% interval and the fresh replicates
// behind it. Numbers as the runs CSV writes them. Written whole or not at all; one thread.
#pragma once

#include "store/StoreReader.hpp"

#include <string>

namespace morvale {

// Throw InputError for a store that holds no search (or none that finished), and
// FileWriteError when the file cannot be written.
void WriteSearchEvaluationsCsv(const StoreReader& store, const std::string& path);
void WriteSearchBestCsv(const StoreReader& store, const std::string& path);

} // namespace morvale
