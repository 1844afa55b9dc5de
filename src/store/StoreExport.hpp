// Exports of a run store, finished or partial: one tidy CSV row per run, one summary row per
// point, the series that the efficiency plot draws, and the runs' series rows and agent records
// in long form (the run's point, replicate and factor values, then the row). Rows are streamed from
// the store, never all held at once. Used by the command line on its main thread.
#pragma once

#include "experiments/SeriesBands.hpp"
#include "experiments/Summary.hpp"
#include "store/StoreReader.hpp"

#include <string>
#include <vector>

namespace morvale {

// Header and rows as pandas and R read them; files are replaced whole or not at all.
void WriteRunsCsv(const StoreReader& store, const std::string& path);
void WriteSummaryCsv(const StoreReader& store, const std::string& path);
// Throw InputError when the store keeps no series (its plan has no [record] table).
void WriteSeriesCsv(const StoreReader& store, const std::string& path);
void WriteAgentsCsv(const StoreReader& store, const std::string& path);

std::vector<EfficiencySeries> EfficiencyByRation(const StoreReader& store);

// One band per point over its replicates' series, labelled by the factors the plan varies (all
// of a point's factors when it varies none). InputError when the store keeps no series.
std::vector<SeriesBand> SeriesBandsByPoint(const StoreReader& store);

} // namespace morvale
