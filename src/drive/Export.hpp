// A run store's exports, the same files whichever front end asks: the runs, summary, series and
// agent tables, each with its "<table>.meta.json" beside it, and the efficiency and series plots.
// Drawing a PNG needs QtGui, which each front end reaches its own way (the command line loads its
// plot module on demand, the lab and the Python module link it), so the drawing is passed in.
// Called on one thread, which opens the store's reader.
#pragma once

#include "analysis/SearchCurves.hpp"
#include "analysis/SeriesBands.hpp"
#include "analysis/Summary.hpp"
#include "world/Provenance.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvale {
class StoreReader;
}

namespace morvale::drive {

// Which exports to write, each a file path; "" leaves that export out.
struct StoreExports {
    std::string csv;
    std::string summaryCsv;
    std::string plot;
    std::string seriesCsv;       // the runs' series rows, long form
    std::string agentsCsv;       // the runs' agent records, long form
    std::string seriesPlot;      // living agents and food against days, a line per point
    std::string evaluationsCsv;  // a search's every evaluation, in order
    std::string bestCsv;         // a search's re-checked best candidates (or front)
    std::string convergencePlot; // a search's best objective against evaluations
    std::string frontPlot;       // a search of two objectives: evaluations and front
    // Only these points' runs go into the runs, summary, series and agents tables and the
    // efficiency and series plots (the runs a view shows); none: every run.
    std::optional<std::set<std::int64_t>> onlyPoints;

    bool Any() const
    {
        return !csv.empty() || !summaryCsv.empty() || !plot.empty() || !seriesCsv.empty() ||
               !agentsCsv.empty() || !seriesPlot.empty() || !evaluationsCsv.empty() ||
               !bestCsv.empty() || !convergencePlot.empty() || !frontPlot.empty();
    }
};

// Provenance's fields as a JSON object, in their order, as every .meta.json holds them.
nlohmann::ordered_json ProvenanceJson(const std::vector<ProvenanceField>& fields);

// The one export `which` (&StoreExports::csv, say), written to `path`.
StoreExports OneExport(std::string StoreExports::*which, const std::string& path);

// How a front end draws the plots into PNG files; a function left empty makes asking for its plot
// an InputError, before any file is written.
struct PlotDrawing {
    std::function<void(const std::vector<EfficiencySeries>& lines, const std::string& title,
                       const std::string& path)>
        efficiency;
    std::function<void(const std::vector<SeriesBand>& bands, const std::string& title,
                       const std::string& path)>
        series;
    std::function<void(const ConvergenceCurve& curve, const std::string& title,
                       const std::string& path)>
        convergence;
    std::function<void(const FrontPicture& front, const std::string& title,
                       const std::string& path)>
        front;
};

// Writes the exports asked for, tables first. Throws StoreError, FileWriteError, and InputError
// for series or agents a store does not keep, and for a plot file name that ends in no plot
// format (PlotFormat.hpp), which is refused before any file is written.
// The reader overload writes what the reader visits (StoreReader::KeepOnlyPoints); the path
// overload narrows its reader to `exports.onlyPoints`.
void WriteExports(const StoreReader& reader, const StoreExports& exports, const PlotDrawing& plots);
void WriteExports(const std::string& storePath, const StoreExports& exports,
                  const PlotDrawing& plots);

} // namespace morvale::drive
