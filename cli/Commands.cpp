#include "Commands.hpp"

#include "PicturesAndPlots.hpp"
#include "PlainOutput.hpp"
#include "RunTable.hpp"
#include "SweepSetup.hpp"
#include "distribute/DistributedSweep.hpp"
#include "engine/RunSetup.hpp"
#include "engine/RunStatistics.hpp"
#include "engine/StateHash.hpp"
#include "experiments/Catalog.hpp"
#include "experiments/IndependentSweep.hpp"
#include "experiments/MultipleRuns.hpp"
#include "experiments/RunRecord.hpp"
#include "export/GridTextFile.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/Errors.hpp"
#include "world/StrToInt.hpp"
#include "world/Version.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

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
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.1f %%", numbers.meanEfficiency);
    table["mean_efficiency"] = mean;
    if (numbers.bestRation > 0) {
        table["best_ration"] = std::to_string(numbers.bestRation) + " (most often " +
                               std::to_string(numbers.bestRationEfficiency) + " % efficient)";
    }
    out << FormatPlainTable(table);
}

// Stops the run as the Stop button would once iteration `last` has been stepped.
void StopAfter(HeadlessHost& host, World& world, std::int32_t last)
{
    host.EveryPump([&world, last](TForm1&, int) {
        if (world.Iterations > last) {
            world.StopRequested = 1;
        }
    });
}

} // namespace

void RunCommand(const RunOptions& options, std::ostream& out)
{
    if (options.population < 0 || options.population > MaxAgents) {
        throw InputError("population must be from 0 to 50");
    }
    Session session(options.common);
    World& world = session.GetWorld();
    world.Ration = options.ration;
    world.Population = options.population;
    if (options.maxIterations) {
        StopAfter(session.Host(), world, *options.maxIterations);
    }
    session.Form().ButtonStartClick();
    if (!options.saveResource.empty()) {
        WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
    }
    const RunFigures figures = MeasureRun(world);
    nlohmann::ordered_json result;
    result["version"] = ProgramVersion();
    result["begin_food"] = figures.beginFood;
    result["present_food"] = figures.presentFood;
    result["efficiency"] = figures.efficiency;
    result["iterations"] = figures.iterations;
    result["days"] = figures.days;
    result["mean_survival"] = figures.meanSurvival;
    result["stddev_survival"] = figures.stddevSurvival;
    result["max_food"] = figures.maxFood;
    result["min_food"] = figures.minFood;
    result["seed"] = session.SeedUsed();
    if (options.stateHash) {
        result["state_hash"] = StateHashText(world);
    }
    Print(out, result, options.json);
}

void LandscapeCommand(const LandscapeOptions& options, std::ostream& out)
{
    Session session(options.common);
    World& world = session.GetWorld();
    FillZero(world, session.Form());
    ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].generate(world,
                                                                                session.Form());
    ComputeTotalFood(world);
    ComputeMaxFood(world);
    ComputeMinFood(world);
    if (!options.saveResource.empty()) {
        WriteFileAtomically(options.saveResource, FormatResourceGrid(world));
    }
    if (!options.plot.empty()) {
        PlotLandscape(world.ResourceGrid, LandscapeName(world.ResourceChoice), options.plot);
    }
    nlohmann::ordered_json result;
    result["version"] = ProgramVersion();
    result["landscape"] = LandscapeName(world.ResourceChoice);
    result["total_food"] = world.TotalFood;
    result["max_food"] = world.MaxGlobalFood;
    result["min_food"] = world.MinGlobalFood;
    result["seed"] = session.SeedUsed();
    Print(out, result, options.json);
}

namespace {

std::string PlotTitle(const SweepOptions& options, std::int32_t increment)
{
    const std::int32_t landscape = ParseLandscape(options.common.landscape);
    const std::int32_t move = ParseMove(options.common.move);
    return LandscapeName(landscape) + ", " + MoveName(move) + ", population " +
           std::to_string(options.population) + ", increment " + std::to_string(increment) +
           (options.independent ? ", independent runs" : "");
}

// The runs table's metadata (version, settings, seed) sits beside it in "<table>.meta.json":
// a comment line inside the CSV would make a plain pandas.read_csv take it for the header.
void WriteSweepFiles(const SweepOptions& options, const StatsTable& histogram,
                     const std::vector<RunRecord>& rows, nlohmann::ordered_json summary)
{
    if (!options.saveStatistics.empty()) {
        WriteFileAtomically(
            options.saveStatistics,
            FormatGridText(std::span(histogram.front().data(),
                                     static_cast<std::size_t>(StatsSize) * StatsSize),
                           StatsSize));
    }
    if (!options.runsCsv.empty()) {
        WriteFileAtomically(options.runsCsv, FormatRunTable(rows));
        summary.erase("histogram");
        summary.erase("seconds");
        summary["table"] = std::filesystem::path(options.runsCsv).filename().string();
        WriteFileAtomically(options.runsCsv + ".meta.json", summary.dump(2) + '\n');
    }
}

void ReportFailedRuns(const std::vector<RunRecord>& rows, std::ostream& err)
{
    for (const RunRecord& row : rows) {
        if (!row.outcome.error.empty()) {
            err << "morvale-cli: run " << row.replicate << " of ration " << row.values.ration
                << " (seed " << row.outcome.seed << ") failed: " << row.outcome.error << '\n';
        }
    }
}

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
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(std::int32_t rationsDone, std::int64_t runs)
    {
        // Called once an iteration: a clock read each time would cost the sweep several
        // percent, so the clock is read only every few hundred calls (well under a millisecond).
        if (!enabled_ || (++calls_ % CallsPerClockRead) != 0) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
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
        if (shown_) {
            err_ << "\r\033[K" << std::flush;
            shown_ = false;
        }
        enabled_ = false;
    }

private:
    static constexpr std::uint32_t CallsPerClockRead = 256;
    std::ostream& err_;
    bool enabled_;
    bool shown_ = false;
    std::uint32_t calls_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_ = started_ - std::chrono::seconds(1);
};

void SequentialSweep(const SweepOptions& options, std::ostream& out, std::ostream& err)
{
    Session session(options.common);
    World& world = session.GetWorld();
    TForm1& form = session.Form();
    form.SetTrackBarPosition(TrackBarId::InitialPopulation, options.population);
    form.SetEditText(EditId::Increment, IntToStr(options.increment));

    std::vector<RunRecord> rows;
    form.SetSweepRunObserver([&rows](const RunRecord& record) { rows.push_back(record); });
    ProgressLine progress(err, options.progress);
    // The ration under way is not done yet.
    session.Host().EveryPump(
        [&](TForm1&, int) { progress.Show(world.Ration - FirstRation, world.Runs); });
    form.ButtonMultipleRunsStartClick();
    progress.Clear();

    nlohmann::ordered_json summary =
        SweepSummary(options, world.ResourceChoice, world.MoveChoice, world.Increment, world.Runs,
                     static_cast<std::int64_t>(world.RunsElapsed * 86400.0), session.SeedUsed(),
                     world.StatsGrid);
    WriteSweepFiles(options, world.StatsGrid, rows, summary);
    if (!options.plot.empty()) {
        PlotHistogram(world.StatsGrid, PlotTitle(options, world.Increment), options.plot);
    }
    if (options.stateHash) {
        summary["state_hash"] = StateHashText(world);
    }
    PrintSweep(out, summary, world.StatsGrid, options.json);
}

IndependentSweepSettings IndependentSettings(const SweepOptions& options, Session& session,
                                             const MpiSession& mpi)
{
    const std::int64_t seed =
        AgreeOnSeed(mpi, options.common.seed.value_or(session.GetWorld().SeedClock->UnixSeconds()));
    return IndependentSettingsFor(session, options.population, options.increment, seed);
}

void IndependentSweep(const SweepOptions& options, std::ostream& out, std::ostream& err,
                      const MpiSession& mpi)
{
    Session session(options.common);
    const IndependentSweepSettings settings = IndependentSettings(options, session, mpi);
    const auto started = std::chrono::steady_clock::now();
    SweepProgress progress;
    IndependentSweepResult result;
    {
        ProgressLine line(err, options.progress && mpi.Rank() == 0);
        auto sweep = std::async(std::launch::async, [&] {
            if (mpi.Size() > 1) {
                return RunDistributedSweep(mpi, settings, &progress);
            }
            const int jobs =
                options.jobs > 0
                    ? options.jobs
                    : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
            return RunIndependentSweep(settings, jobs, &progress);
        });
        while (sweep.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            line.Show(progress.rationsDone.load(), progress.runs.load());
        }
        result = sweep.get();
    }
    if (mpi.Rank() != 0) {
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    ReportFailedRuns(result.rows, err);
    const nlohmann::ordered_json summary =
        SweepSummary(options, settings.landscape, settings.move, settings.increment, result.runs,
                     seconds.count(), settings.seed, result.histogram);
    WriteSweepFiles(options, result.histogram, result.rows, summary);
    if (!options.plot.empty()) {
        PlotHistogram(result.histogram, PlotTitle(options, settings.increment), options.plot);
    }
    PrintSweep(out, summary, result.histogram, options.json);
}

} // namespace

void SweepCommand(const SweepOptions& options, std::ostream& out, std::ostream& err,
                  const MpiSession& mpi)
{
    if (options.population < 0 || options.population > MaxAgents) {
        throw InputError("population must be from 0 to 50");
    }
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
