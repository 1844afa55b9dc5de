/*
 * Turns parsed command-line options into calls of the driver and writes what comes back as files,
 * plots and one printed result. A run, a landscape and both kinds of sweep follow the same path:
 * the options go into the driver's request, the driver shows its World to a callback where the
 * command needs it, and an ordered JSON object collects the result. That object is printed last,
 * after the files are written, as one JSON line or as a plain table. In an MPI job rank 0 alone
 * reports an independent sweep.
 */
#include "Commands.hpp"

#include "PicturesAndPlots.hpp"
#include "PlainOutput.hpp"
#include "RunTable.hpp"
#include "distribute/DistributedSweep.hpp"
#include "drive/Drivers.hpp"
#include "drive/Export.hpp"
#include "engine/RunSetup.hpp"
#include "engine/RunStatistics.hpp"
#include "engine/StateHash.hpp"
#include "export/GridTextFile.hpp"
#include "form/HeadlessSweep.hpp"
#include "records/Catalog.hpp"
#include "records/RunRecord.hpp"
#include "records/SeriesColumns.hpp"
#include "world/Errors.hpp"
#include "world/Provenance.hpp"
#include "world/Version.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

namespace morvale::cli {

namespace {

void Print(std::ostream& out, const nlohmann::ordered_json& result, bool json)
{
    if (json) {
        out << result.dump() << '\n';
    } else {
        out << FormatPlainTable(result);
    }
}

// The whole histogram is for --json and the saved files; the table shows what it amounts to.
void PrintSweep(std::ostream& out, const nlohmann::ordered_json& summary,
                const StatsTable& histogram, bool json)
{
    if (json) {
        Print(out, summary, json);
        return;
    }
    nlohmann::ordered_json table = summary;
    table.erase("histogram");
    const HistogramSummary numbers = SummariseHistogram(histogram);
    // One decimal and a percent sign: 87.46 becomes 87.5 %.
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.1f %%", numbers.meanEfficiency);
    table["mean_efficiency"] = mean;
    // A best ration of 0 or less counts as none found, and the table then has no such row.
    if (numbers.bestRation > 0) {
        table["best_ration"] = std::to_string(numbers.bestRation) + " (most often " +
                               std::to_string(numbers.bestRationEfficiency) + " % efficient)";
    }
    out << FormatPlainTable(table);
}

} // namespace

// The driver hands out the World through the inspect callback, so whatever needs the world itself
// is taken there, during the run; the tables and the result are built afterwards from the outcome.
void RunCommand(const RunOptions& options, std::ostream& out)
{
    drive::RunRequest request;
    request.common = options.common;
    request.ration = options.ration;
    request.population = options.population;
    request.maxIterations = options.maxIterations;
    // Recording is requested when at least one of the two files is wanted. An interval of 0 stands
    // for no series: --agents-csv alone gives {0, true}, whatever --every says, and --series-csv
    // alone with the default interval gives {500, false}.
    if (!options.seriesCsv.empty() || !options.agentsCsv.empty()) {
        request.record = RecordSettings{options.seriesCsv.empty() ? 0 : options.every,
                                        !options.agentsCsv.empty()};
    }
    std::string stateHash;
    const drive::WorldInspector inspect = [&](const World& world) {
        if (!options.saveResource.empty()) {
            WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
        }
        if (options.stateHash) {
            stateHash = StateHashText(world);
        }
    };
    // Declared out here because a filmed run assigns it inside FilmRun's callback, while the
    // tables and the result below read it.
    drive::RunOutcome outcome;
    if (options.film.Any()) {
        FilmRun(options.film, options.maxIterations,
                [&](const drive::StateViewer& viewer, drive::Watcher& watcher) {
                    request.viewState = viewer;
                    outcome = drive::RunOnce(request, &LoadPicture, &watcher, inspect);
                });
    } else {
        outcome = drive::RunOnce(request, &LoadPicture, nullptr, inspect);
    }
    if (!options.seriesCsv.empty()) {
        std::string table = SeriesCsvHeader();
        for (const SeriesRow& row : outcome.observed.series) {
            AppendSeriesCsvLine(table, {}, row);
        }
        WriteFileAtomically(options.seriesCsv, table);
    }
    if (!options.agentsCsv.empty()) {
        std::string table = AgentCsvHeader();
        for (const AgentRecord& agent : outcome.observed.agents) {
            AppendAgentCsvLine(table, {}, agent);
        }
        WriteFileAtomically(options.agentsCsv, table);
    }
    nlohmann::ordered_json result;
    result["version"] = ProgramVersion();
    // ordered_json keeps the order of insertion: the version, the driver's fields, then the hash
    // when it was asked for.
    for (const auto& [name, value] : drive::RunOutcomeFields(outcome)) {
        result[name] = value;
    }
    if (options.stateHash) {
        result["state_hash"] = stateHash;
    }
    Print(out, result, options.json);
}

// The grid file and the plot are made inside the callback, where the filled World is at hand; the
// outcome carries the food figures and the seed for the printed result.
void LandscapeCommand(const LandscapeOptions& options, std::ostream& out)
{
    const drive::LandscapeOutcome outcome =
        drive::FillLandscape(options.common, &LoadPicture, [&options](const World& world) {
            if (!options.saveResource.empty()) {
                WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
            }
            if (!options.plot.empty()) {
                PlotLandscape(world.ResourceGrid, LandscapeName(world.ResourceChoice),
                              options.plot);
            }
        });
    nlohmann::ordered_json result;
    result["version"] = ProgramVersion();
    result["landscape"] = LandscapeName(outcome.landscape);
    result["total_food"] = outcome.totalFood;
    result["max_food"] = outcome.maxFood;
    result["min_food"] = outcome.minFood;
    result["seed"] = outcome.seed;
    Print(out, result, options.json);
}

namespace {

// The runs table's metadata (version, settings, seed) sits beside it in "<table>.meta.json":
// a comment line inside the CSV would make a plain pandas.read_csv take it for the header.
void WriteSweepFiles(const SweepOptions& options, const StatsTable& histogram,
                     const std::vector<RunRecord>& rows, nlohmann::ordered_json summary)
{
    if (!options.saveStatistics.empty()) {
        // The histogram is read as one flat run of StatsSize x StatsSize cells from the first
        // row's first cell, so the rows of StatsTable have to lie back to back in memory.
        WriteFileAtomically(
            options.saveStatistics,
            FormatGridText(std::span(histogram.front().data(),
                                     static_cast<std::size_t>(StatsSize) * StatsSize),
                           StatsSize));
    }
    if (!options.runsCsv.empty()) {
        WriteFileAtomically(options.runsCsv, FormatRunTable(rows));
        // summary is passed by value, so these erasures leave the caller's object whole for
        // printing. The path out/runs.csv gives the table name runs.csv and the metadata file
        // out/runs.csv.meta.json.
        summary.erase("histogram");
        summary.erase("seconds");
        summary["table"] = std::filesystem::path(options.runsCsv).filename().string();
        summary["provenance"] = drive::ProvenanceJson(
            Provenance({}, std::to_string(summary["seed"].get<std::int64_t>())));
        WriteFileAtomically(options.runsCsv + ".meta.json", summary.dump(2) + '\n');
    }
}

// An empty error text marks a run that succeeded. Failures become one line each on err and do not
// stop the command: the files and the summary still follow.
void ReportFailedRuns(const std::vector<RunRecord>& rows, std::ostream& err)
{
    for (const RunRecord& row : rows) {
        if (!row.outcome.error.empty()) {
            err << "morvale-cli: run " << row.replicate << " of ration " << row.values.ration
                << " (seed " << row.outcome.seed << ") failed: " << row.outcome.error << '\n';
        }
    }
}

// Both kinds of sweep build their result here and so share its keys. PrintSweep and
// WriteSweepFiles depend on some of them: both erase histogram, and the second also erases seconds
// and reads seed as an integer. A renamed key has to change there too.
nlohmann::ordered_json SweepSummary(const SweepOptions& options, std::int32_t landscape,
                                    std::int32_t move, std::int32_t increment, std::int64_t runs,
                                    std::int64_t seconds, std::int64_t seed,
                                    const StatsTable& histogram)
{
    nlohmann::ordered_json result;
    result["version"] = ProgramVersion();
    result["kind"] = options.independent ? "independent" : "sequential";
    result["landscape"] = LandscapeName(landscape);
    result["move"] = MoveName(move);
    result["population"] = options.population;
    result["increment"] = increment;
    result["runs"] = runs;
    result["seconds"] = seconds;
    result["seed"] = seed;
    result["histogram"] = histogram;
    return result;
}

// A progress bar of rations done, runs so far and elapsed time on stderr, redrawn at most five
// times a second; wiped when the sweep ends, so that only the result stays on screen.
class ProgressLine final : public drive::Watcher {
public:
    // Called every few hundred pumps of the window's sweep (HeadlessSweep) or at each poll of
    // the independent sweep (every 50 ms): a look at the clock each time costs nothing there.
    ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    // An exception leaving the sweep also passes here, so the bar is wiped before an error message
    // can follow it.
    ~ProgressLine() override { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Progress(std::int32_t rationsDone, std::int64_t runs) override
    {
        if (!enabled_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // Time is measured from the last drawing, not the last call: calls at 0, 150 and 250 ms
        // draw at 0 and at 250.
        if (now - last_ < std::chrono::milliseconds(200)) {
            return;
        }
        last_ = now;
        shown_ = true;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started_);
        err_ << '\r' << FormatProgressBar(rationsDone, runs, elapsed) << std::flush;
    }

    // Called before the result is printed, so that it starts on a clean line.
    void Clear()
    {
        // A line that was never drawn writes nothing, so a disabled one puts no escape sequence
        // into a redirected err. The sequence returns to the start of the line and erases to its
        // end.
        if (shown_) {
            err_ << "\r\033[K" << std::flush;
            shown_ = false;
        }
        // A later Progress call draws nothing, and a second Clear, such as the destructor's,
        // writes nothing.
        enabled_ = false;
    }

private:
    std::ostream& err_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    // One second in the past, so that the first Progress call passes the 200 ms limit. It is
    // computed from started_, which therefore has to stay declared before it.
    std::chrono::steady_clock::time_point last_ = started_ - std::chrono::seconds(1);
};

drive::SweepRequest Request(const SweepOptions& options)
{
    drive::SweepRequest request;
    request.common = options.common;
    request.population = options.population;
    request.increment = options.increment;
    // Zero leaves the request's own default in place.
    if (options.jobs > 0) {
        request.jobs = options.jobs;
    }
    return request;
}

void SequentialSweep(const SweepOptions& options, std::ostream& out, std::ostream& err)
{
    std::string stateHash;
    drive::SweepOutcome sweep;
    {
        // The inner block ends the bar's life before the result is printed below.
        ProgressLine progress(err, options.progress);
        // The qualification is needed: the plain name would find the function being defined here,
        // which takes other arguments.
        sweep = morvale::SequentialSweep(Request(options), &LoadPicture, &progress,
                                         [&](const World& world) {
                                             if (options.stateHash) {
                                                 stateHash = StateHashText(world);
                                             }
                                         });
    }
    nlohmann::ordered_json summary =
        SweepSummary(options, sweep.landscape, sweep.move, sweep.increment, sweep.runs,
                     sweep.sweepClock, sweep.seed, *sweep.histogram);
    WriteSweepFiles(options, *sweep.histogram, sweep.rows, summary);
    if (!options.plot.empty()) {
        PlotHistogram(*sweep.histogram, drive::SweepPlotTitle(sweep, options.population),
                      options.plot);
    }
    // Added after WriteSweepFiles took its copy, so the hash is in the printed result and not in
    // the metadata file.
    if (options.stateHash) {
        summary["state_hash"] = stateHash;
    }
    PrintSweep(out, summary, *sweep.histogram, options.json);
}

void IndependentSweep(const SweepOptions& options, std::ostream& out, std::ostream& err,
                      const MpiSession& mpi)
{
    // Under mpirun the ranks agree on the seed and share the runs; otherwise threads here.
    drive::IndependentBackend backend;
    backend.agreeOnSeed = [&mpi](std::int64_t seed) { return AgreeOnSeed(mpi, seed); };
    if (mpi.Size() > 1) {
        backend.run = [&mpi](const IndependentSweepSettings& settings, int /*jobs*/,
                             SweepProgress* progress) {
            return RunDistributedSweep(mpi, settings, progress);
        };
    }
    drive::SweepOutcome sweep;
    {
        // One bar for the whole job: the other ranks pass a disabled line.
        ProgressLine line(err, options.progress && mpi.Rank() == 0);
        sweep = drive::IndependentSweep(Request(options), &LoadPicture, line, backend);
    }
    // The ranks work together up to here. Rank 0 goes on alone, so that the files and the result
    // are written once and not by several processes to the same path.
    if (mpi.Rank() != 0) {
        return;
    }
    ReportFailedRuns(sweep.rows, err);
    // The cast drops a fraction of a second: 12.9 is reported as 12.
    const nlohmann::ordered_json summary =
        SweepSummary(options, sweep.landscape, sweep.move, sweep.increment, sweep.runs,
                     static_cast<std::int64_t>(sweep.seconds), sweep.seed, *sweep.histogram);
    WriteSweepFiles(options, *sweep.histogram, sweep.rows, summary);
    if (!options.plot.empty()) {
        PlotHistogram(*sweep.histogram, drive::SweepPlotTitle(sweep, options.population),
                      options.plot);
    }
    PrintSweep(out, summary, *sweep.histogram, options.json);
}

} // namespace

void SweepCommand(const SweepOptions& options, std::ostream& out, std::ostream& err,
                  const MpiSession& mpi)
{
    if (options.independent && options.stateHash) {
        throw InputError("--state-hash needs a sequential sweep: an independent sweep's runs "
                         "have no single final world");
    }
    if (options.independent) {
        IndependentSweep(options, out, err, mpi);
    } else {
        SequentialSweep(options, out, err);
    }
}

} // namespace morvale::cli
