// Exports of a run store, finished or partial: one tidy CSV row per run, one summary row per
// point, the series that the efficiency plot draws, and the runs' series rows and agent records
// in long form (the run's point, replicate and factor values, then the row). Rows are streamed
// from the store, never all held at once. Summaries are over the runs that ended; runs capped at
// max_iterations are counted beside them (analysis/Summary.hpp says why). Used by the command
// line and the Python module on the thread that opened the reader.
#pragma once

#include "analysis/SeriesBands.hpp"
#include "analysis/Summary.hpp"
#include "store/StoreReader.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

// Header and rows as pandas and R read them; files are replaced whole or not at all.
void WriteRunsCsv(const StoreReader& store, const std::string& path);
// The summary: point, factors, n (runs that ended), failed, the figures of efficiency and of
// survival over the runs that ended (SummaryFigureColumns; empty where no run ended), n_capped.
void WriteSummaryCsv(const StoreReader& store, const std::string& path);
// InputError led by `asked` ("cannot write series.csv") when the store keeps no series or agent
// records (its plan has no [record] table).
void RequireObservations(const StoreReader& store, const std::string& asked);
// Throw InputError when the store keeps no series (its plan has no [record] table).
void WriteSeriesCsv(const StoreReader& store, const std::string& path);
void WriteAgentsCsv(const StoreReader& store, const std::string& path);

// The summary's figure columns, which are empty for a point without a run that ended:
// efficiency_mean, efficiency_sd, efficiency_ci_low, efficiency_ci_high, and so on for survival.
const std::vector<std::string>& SummaryFigureColumns();
// A point's figures in the order of SummaryFigureColumns; none when no run of it ended.
using SummaryFigures = std::array<double, 8>;
std::optional<SummaryFigures> FiguresOf(const PointTally& runs);
// Each point's runs tallied, points in order, with one of its runs (for its factors): what the
// summary's rows are made of.
void ForEachPointSummary(
    const StoreReader& store,
    const std::function<void(const StoredRun& run, const PointTally& runs)>& visit);

std::vector<EfficiencySeries> EfficiencyByRation(const StoreReader& store);
// The same lines of these runs alone, in any order (the runs a results view's filters show).
std::vector<EfficiencySeries> EfficiencyByRation(std::vector<StoredRun> runs);
// The title every front end puts on the efficiency plot of a store.
inline constexpr const char* EfficiencyPlotTitle = "Efficiency against ration (mean, 95% interval)";

// One band per point over its replicates' series, labelled by the factors the plan varies (all
// of a point's factors when it varies none). InputError when the store keeps no series.
std::vector<SeriesBand> SeriesBandsByPoint(const StoreReader& store);
// The title every front end puts on the series plot of a store.
inline constexpr const char* SeriesPlotTitle =
    "Living agents and food against days (mean over replicates, 95% interval)";

} // namespace morvale
