#include "drive/Export.hpp"

#include "export/AtomicFile.hpp"
#include "export/PlotFormat.hpp"
#include "store/SearchExport.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"
#include "world/Provenance.hpp"
#include "world/Version.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace morvale::drive {

namespace {

// A table's metadata sits beside it in "<table>.meta.json", as for a sweep's runs table, so
// that pandas.read_csv still reads the table as it is.
void WriteTableMetadata(const StoreReader& reader, const std::string& table, const char* kind)
{
    nlohmann::ordered_json meta;
    meta["version"] = morvale::ProgramVersion();
    meta["kind"] = kind;
    meta["store_version"] = reader.ProgramVersion();
    meta["plan_hash"] = reader.PlanHash();
    meta["table"] = std::filesystem::path(table).filename().string();
    // The exporting program's, and the one that computed the store's latest runs.
    meta["provenance"] =
        ProvenanceJson(Provenance(reader.PlanHash(), std::to_string(reader.ParsedPlan().seed)));
    meta["store_provenance"] = ProvenanceJson(reader.Provenance());
    WriteFileAtomically(table + ".meta.json", meta.dump(2) + '\n');
}

// The tables a store exports, in the order they are written, with the kind their metadata names.
struct TableExport {
    std::string StoreExports::*file;
    void (*write)(const StoreReader& reader, const std::string& path);
    const char* kind;
};

constexpr TableExport TableExports[] = {
    {&StoreExports::csv, &WriteRunsCsv, "experiment runs"},
    {&StoreExports::summaryCsv, &WriteSummaryCsv, "experiment summary"},
    {&StoreExports::seriesCsv, &WriteSeriesCsv, "experiment series"},
    {&StoreExports::agentsCsv, &WriteAgentsCsv, "experiment agents"},
    {&StoreExports::evaluationsCsv, &WriteSearchEvaluationsCsv, "search evaluations"},
    {&StoreExports::bestCsv, &WriteSearchBestCsv, "search best"},
};

// Refused before any file is written, so that an export asked for is written whole or not.
void RequireDrawing(bool asked, bool drawn, const std::string& path)
{
    if (asked && !drawn) {
        throw InputError("cannot draw " + path + ": plots cannot be drawn here");
    }
}

} // namespace

nlohmann::ordered_json ProvenanceJson(const std::vector<ProvenanceField>& fields)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const ProvenanceField& field : fields) {
        object[field.name] = field.value;
    }
    return object;
}

StoreExports OneExport(std::string StoreExports::*which, const std::string& path)
{
    StoreExports exports;
    exports.*which = path;
    return exports;
}

void WriteExports(const StoreReader& reader, const StoreExports& exports, const PlotDrawing& plots)
{
    RequireDrawing(!exports.seriesPlot.empty(), static_cast<bool>(plots.series),
                   exports.seriesPlot);
    RequireDrawing(!exports.plot.empty(), static_cast<bool>(plots.efficiency), exports.plot);
    for (const std::string* plot :
         {&exports.plot, &exports.seriesPlot, &exports.convergencePlot, &exports.frontPlot}) {
        if (!plot->empty()) {
            RequirePlotFormat(*plot);
        }
    }
    RequireDrawing(!exports.convergencePlot.empty(), static_cast<bool>(plots.convergence),
                   exports.convergencePlot);
    RequireDrawing(!exports.frontPlot.empty(), static_cast<bool>(plots.front), exports.frontPlot);
    // Read first: a store that cannot give them is refused before any file is written.
    std::optional<ConvergenceCurve> convergence;
    std::optional<FrontPicture> front;
    if (!exports.convergencePlot.empty()) {
        convergence = SearchConvergence(reader);
    }
    if (!exports.frontPlot.empty()) {
        front = SearchFront(reader);
    }
    for (const TableExport& table : TableExports) {
        const std::string& path = exports.*table.file;
        if (!path.empty()) {
            table.write(reader, path);
            WriteTableMetadata(reader, path, table.kind);
        }
    }
    if (!exports.seriesPlot.empty()) {
        plots.series(SeriesBandsByPoint(reader), SeriesPlotTitle, exports.seriesPlot);
    }
    if (!exports.plot.empty()) {
        plots.efficiency(EfficiencyByRation(reader), EfficiencyPlotTitle, exports.plot);
    }
    if (convergence) {
        plots.convergence(*convergence, ConvergencePlotTitle, exports.convergencePlot);
    }
    if (front) {
        plots.front(*front, FrontPlotTitle, exports.frontPlot);
    }
}

void WriteExports(const std::string& storePath, const StoreExports& exports,
                  const PlotDrawing& plots)
{
    StoreReader reader(storePath);
    reader.KeepOnlyPoints(exports.onlyPoints);
    WriteExports(reader, exports, plots);
}

} // namespace morvale::drive
