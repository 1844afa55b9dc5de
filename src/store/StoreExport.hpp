// Exports of a run store, finished or partial: one tidy CSV row per run, one summary row per
// point, and the series that the efficiency plot draws. Rows are streamed from the store, never
// all held at once. Used by the command line on its main thread.
#pragma once

#include "experiments/Summary.hpp"
#include "store/StoreReader.hpp"

#include <string>
#include <vector>

namespace morvale {

// Header and rows as pandas and R read them; files are replaced whole or not at all.
void WriteRunsCsv(const StoreReader& store, const std::string& path);
void WriteSummaryCsv(const StoreReader& store, const std::string& path);

std::vector<EfficiencySeries> EfficiencyByRation(const StoreReader& store);

} // namespace morvale
