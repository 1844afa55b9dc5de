/*
 * Defines the experiment and export commands and carries out a plan: it reads the plan, runs it
 * into a store, reports progress and totals, and writes tables and plots from the store. A
 * template or a list of points is printed without touching a store. Otherwise each rank of an MPI
 * job reads and prepares the plan, and the ranks vote before going on. A search is followed by
 * every rank, while a plain plan has rank 0 managing and the others computing. The votes have to
 * pair up across the ranks, so a change on one side needs its match on the other.
 */
#include "ExperimentCommand.hpp"

#include "CommandLineDocs.hpp"
#include "ExitCodes.hpp"
#include "ExperimentProgress.hpp"
#include "Interrupt.hpp"
#include "PicturesAndPlots.hpp"
#include "distribute/DistributedExperiment.hpp"
#include "drive/Checks.hpp"
#include "drive/Export.hpp"
#include "drive/Search.hpp"
#include "drive/StoredPlan.hpp"
#include "runs/Experiment.hpp"
#include "store/RecordCsv.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"

#include <CLI/CLI.hpp>
#include <exception>
#include <optional>
#include <ostream>

namespace morvale::cli {

namespace {

// The plots through the module that the command line loads at the first one.
void WriteExports(const StoreReader& reader, const drive::StoreExports& exports)
{
    // The four plots are matched by position, so their order has to follow what the driver
    // expects.
    drive::WriteExports(reader, exports,
                        {&PlotEfficiency, &PlotSeries, &PlotConvergence, &PlotFront});
}

// The options that name a store's exports, the same for `experiment` and `export`.
void AddExportOptions(CLI::App& command, drive::StoreExports& exports)
{
    // CLI11 writes the parsed text straight into the fields of exports, so the struct has to
    // outlive the parse. The FILE value name is shown in the help and makes the completion offer
    // files.
    command.add_option("--csv", exports.csv, "write one row per run here")->type_name(FileValue);
    command
        .add_option("--summary-csv", exports.summaryCsv,
                    "write one row per point (runs ended and capped; mean, sd, 95% interval) here")
        ->type_name(FileValue);
    command
        .add_option("--evaluations-csv", exports.evaluationsCsv,
                    "write a search's every evaluation here, in order (search plans)")
        ->type_name(FileValue);
    command
        .add_option("--best-csv", exports.bestCsv,
                    "write a search's re-checked best candidates (or front) here, best first, "
                    "with 95% intervals (search plans)")
        ->type_name(FileValue);
    command
        .add_option("--convergence-plot", exports.convergencePlot,
                    "draw a search's best objective against its evaluations into this file: PNG, "
                    "SVG or PDF as its name ends")
        ->type_name(FileValue);
    command
        .add_option("--front-plot", exports.frontPlot,
                    "draw a search's evaluations and re-checked front (two objectives) into this "
                    "file: PNG, SVG or PDF as its name ends")
        ->type_name(FileValue);
    command
        .add_option(
            "--plot", exports.plot,
            "draw efficiency against ration into this file: PNG, SVG or PDF as its name ends")
        ->type_name(FileValue);
    command
        .add_option("--series-csv", exports.seriesCsv,
                    "write every run's series here, one row per run and observation (plans "
                    "with a [record] table)")
        ->type_name(FileValue);
    command
        .add_option("--agents-csv", exports.agentsCsv,
                    "write every run's agent records here, one row per run and agent (plans "
                    "with [record] agents = true)")
        ->type_name(FileValue);
    command
        .add_option("--series-plot", exports.seriesPlot,
                    "draw living agents and food against days into this file (.png, .svg or "
                    ".pdf), a line per point (plans with a [record] table)")
        ->type_name(FileValue);
}

} // namespace

// The command keeps references into options, which the caller has to keep alive until the
// arguments are parsed. The returned command belongs to app.
CLI::App* AddExperimentCommand(CLI::App& app, ExperimentCliOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "experiment", "runs a plan of factors x replicates into a run store that can resume");
    // Not marked as required, because --template works without a plan; ExperimentCommand refuses a
    // missing plan where one is needed.
    command->add_option("plan", options.plan, "the plan: a TOML file (or JSON of the same shape)")
        ->type_name(FileValue);
    // A flag takes no separate value, so in --template search the word search lands in the plan
    // argument, where ExperimentCommand looks for it.
    command->add_flag("--template", options.printTemplate,
                      "print a commented example plan (--template search: a search plan)");
    command->add_flag("--list-points", options.listPoints,
                      "print the plan's points as CSV (point and factor columns) without running "
                      "them");
    command
        ->add_option("--store", options.store,
                     "the run store (default: beside the plan, ending in .sqlite)")
        ->type_name(FileValue);
    command->add_flag("--fresh", options.fresh,
                      "start a new store; an existing one is renamed, never deleted");
    // The range check applies to a value that was given. RequestOf passes options.jobs on only
    // when it is above 0, and otherwise leaves the driver's default.
    command->add_option("--jobs", options.jobs, "worker threads (default: one per core)")
        ->check(CLI::Range(drive::FewestJobs, drive::MostJobs));
    command
        ->add_option("--shard", options.shard,
                     "run only the I-th of N slices of the plan (a task of a job array), into a "
                     "store of its own; morvale-cli merge joins the stores")
        ->type_name("I/N");
    command->add_flag("--quiet", options.quiet, "no progress on stderr");
    AddExportOptions(*command, options.exports);
    return command;
}

CLI::App* AddExportCommand(CLI::App& app, ExportCliOptions& options)
{
    CLI::App* command =
        app.add_subcommand("export", "tables and a plot from a run store, finished or not");
    command->add_option("store", options.store, "the run store")->required()->type_name(FileValue);
    AddExportOptions(*command, options.exports);
    AddMovieOptions(*command, options.film);
    command->add_option("--point", options.point,
                        "the point of the run that --movie and --picture replay");
    command->add_option("--replicate", options.replicate, "the replicate of that run (default 1)");
    return command;
}

namespace {

// Runs `step` on every rank of an MPI job (or just here); when any rank fails, all stop: this
// rank with its own error, the others with a note that another rank failed. Each step only
// reads the input (plan, pictures, store), so a failure on another rank is bad input too.
template <typename Step> void OnEveryRank(const MpiSession& mpi, Step step)
{
    if (mpi.Size() <= 1) {
        step();
        return;
    }
    // The error is held back until the vote, because each rank has to take part in it; a rank that
    // left early would miss the call the others make. If rank 2 of 3 cannot read a picture, it
    // rethrows its own error after the vote, and ranks 0 and 1 throw the InputError below.
    std::exception_ptr failure;
    try {
        step();
    } catch (const MorvaleError&) {
        failure = std::current_exception();
    }
    const bool everyone = AllRanksAgree(mpi, failure == nullptr);
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!everyone) {
        throw InputError("another process of the MPI job could not start the experiment");
    }
}

// Rank 0 of an MPI job hands the runs out to the other ranks, which stop with it when the store
// cannot be opened; a job of one process runs them on threads.
drive::PlanBackend ThreadsOrRanks(const MpiSession& mpi)
{
    drive::PlanBackend backend;
    if (mpi.Size() <= 1) {
        return backend;
    }
    backend.run = [&mpi](const PreparedExperiment& experiment, const std::vector<bool>& done,
                         ExperimentSink& sink, const ExperimentOptions& options) {
        return ManageExperiment(mpi, experiment, done, sink, options);
    };
    backend.storeOpened = [&mpi](bool opened) {
        // The vote stands first in the condition so that it takes place even when opened is false,
        // since the workers vote at this point too. With opened false nothing is thrown here, so
        // the note about another process cannot replace the store's own error.
        if (!AllRanksAgree(mpi, opened) && opened) {
            throw InputError("another process of the MPI job could not start the experiment");
        }
    };
    return backend;
}

// The options as the driver's request, without the plan, which every rank reads itself.
drive::StoredPlanRequest RequestOf(const ExperimentCliOptions& options, const MpiSession& mpi)
{
    drive::StoredPlanRequest request;
    // The shard is parsed first because the default store path depends on it.
    if (!options.shard.empty()) {
        request.shard = ParseShard(options.shard);
    }
    request.storePath = options.store.empty() ? drive::DefaultStorePath(options.plan, request.shard)
                                              : options.store;
    request.planPath = options.plan;
    request.fresh = options.fresh;
    // The manager computes nothing itself: the workers are the other ranks.
    if (mpi.Size() > 1) {
        // A job of 8 processes gives 7 jobs, and --jobs has no effect there.
        request.jobs = mpi.Size() - 1;
    } else if (options.jobs > 0) {
        request.jobs = options.jobs;
    }
    return request;
}

// A worker rank: it waits for rank 0 to open the store (and stops with it when it cannot),
// then computes what rank 0 hands out.
void WorkWhileRankZeroRuns(const MpiSession& mpi, const PreparedExperiment& experiment)
{
    // The empty step votes yes, which pairs with the vote rank 0 casts in storeOpened. If rank 0
    // votes no, OnEveryRank throws and the work below is not begun.
    OnEveryRank(mpi, [] {});
    WorkOnExperiment(mpi, experiment);
}

ProgressStyle StyleOf(const ExperimentCliOptions& options, bool stderrIsTerminal)
{
    if (options.quiet) {
        return ProgressStyle::None;
    }
    return stderrIsTerminal ? ProgressStyle::Bar : ProgressStyle::Lines;
}

// Runs the plan with the progress on stderr, Ctrl-C asking it to stop.
drive::StoredPlanReport RunShowingProgress(drive::StoredPlanRequest request,
                                           const PreparedExperiment& experiment,
                                           const MpiSession& mpi, std::ostream& err,
                                           ProgressStyle style)
{
    // request is this function's own copy, so the callbacks set here, which refer to its locals
    // and parameters, do not stay behind in the caller's request.
    request.onMovedAside = [&err](const std::string& movedTo) {
        err << "morvale-cli: the old store is now " << movedTo << '\n';
    };
    // The guard has to live through the whole run, as does display, which the progress callback
    // holds by reference.
    const InterruptGuard guard;
    ExperimentProgressDisplay display(err, style);
    // The driver gets an address and not a present value, so that a Ctrl-C during the run can
    // still be seen.
    request.cancel = &Interrupted();
    request.onProgress = [&display](const ExperimentProgress& progress) { display.Show(progress); };
    drive::StoredPlanReport report =
        drive::RunPlanIntoStore(request, experiment, ThreadsOrRanks(mpi));
    // The caller prints the report next, so the progress has to be off the screen by now.
    display.Clear();
    return report;
}

// A search: a line per generation on stderr (generation, evaluations, best so far), Ctrl-C
// asking it to stop after the runs in flight.
drive::SearchReport SearchShowingProgress(drive::StoredPlanRequest request,
                                          const PreparedExperiment& experiment,
                                          const drive::SearchRanks& ranks, std::ostream& err,
                                          ProgressStyle style)
{
    request.onMovedAside = [&err](const std::string& movedTo) {
        err << "morvale-cli: the old store is now " << movedTo << '\n';
    };
    const InterruptGuard guard;
    request.cancel = &Interrupted();
    // Generations count from 0 and are shown from 1: the first of 20 prints as generation 1 of 20.
    // The bar and the line style give the same output here; the quiet one gives none.
    return drive::RunSearchIntoStore(
        request, experiment, ranks, [&err, style](const drive::SearchProgress& progress) {
            if (style == ProgressStyle::None) {
                return;
            }
            err << "search: generation " << progress.generation + 1 << " of "
                << progress.generations << ", " << progress.evaluations << " of " << progress.budget
                << " evaluations, best";
            for (std::size_t f = 0; f < progress.best.size(); ++f) {
                err << ' ' << progress.figureNames[f] << ' ' << progress.best[f];
            }
            err << '\n';
        });
}

void PrintSearchStored(const drive::SearchReport& report, std::ostream& out)
{
    out << "search: " << report.evaluations << " evaluations, " << report.computed
        << " runs computed, " << report.reused << " reused, " << report.failed << " failed in "
        << report.storePath << '\n';
    for (const SearchBestRow& best : report.tables.best) {
        out << "best " << best.rank << ": point " << best.point;
        // Each figure prints as name, mean and interval: a mean of 80 between 78 and 82 gives 80
        // [78, 82]. The name comes from the same index in bestFigureNames, so the two lists have
        // to match.
        for (std::size_t f = 0; f < best.figures.size(); ++f) {
            out << ", " << report.tables.bestFigureNames[f] << ' ' << best.figures[f].mean << " ["
                << best.figures[f].low << ", " << best.figures[f].high << ']';
        }
        out << (best.alike.empty() ? "" : ", cannot be told apart from " + best.alike) << '\n';
    }
}

// In an MPI job every rank runs the same search: rank 0 hands each generation's runs to the
// others and shares the scores with them.
drive::SearchRanks SearchRanksOf(const MpiSession& mpi)
{
    drive::SearchRanks ranks;
    if (mpi.Size() <= 1) {
        return ranks;
    }
    // Set on rank 0 and on the workers alike, so that each goes on with rank 0's values and their
    // searches stay in step.
    ranks.share = [&mpi](std::vector<double>& values) { ShareFromRankZero(mpi, values); };
    if (mpi.Rank() == 0) {
        ranks.plan = ThreadsOrRanks(mpi);
        return ranks;
    }
    ranks.worker = true;
    ranks.serve = [&mpi](const PreparedExperiment& generation) {
        // Pairs with rank 0's vote in storeOpened. Unlike in WorkWhileRankZeroRuns, a no from rank
        // 0 skips the generation and throws nothing here.
        if (AllRanksAgree(mpi, true)) { // rank 0 opened the store
            WorkOnExperiment(mpi, generation);
        }
    };
    return ranks;
}

// Returns the exit code. The workers go through the same search without progress, printing or
// exports, and leave those to rank 0.
int RunSearch(const drive::StoredPlanRequest& request, const PreparedExperiment& experiment,
              const MpiSession& mpi, const ExperimentCliOptions& options, std::ostream& out,
              std::ostream& err, bool stderrIsTerminal)
{
    const drive::SearchRanks ranks = SearchRanksOf(mpi);
    if (ranks.worker) {
        drive::RunSearchIntoStore(request, experiment, ranks, {});
        return 0;
    }
    const drive::SearchReport report =
        SearchShowingProgress(request, experiment, ranks, err, StyleOf(options, stderrIsTerminal));
    PrintSearchStored(report, out);
    // An interrupted search returns before its exports; the export command can still write tables
    // from the unfinished store.
    if (report.cancelled) {
        err << "morvale-cli: interrupted; the finished runs are stored. Run the same command "
               "again to resume.\n";
        return ExitInterrupted;
    }
    if (options.exports.Any()) {
        const StoreReader reader(request.storePath);
        WriteExports(reader, options.exports);
    }
    return 0;
}

// The sum counts computed and reused runs: 40 computed and 60 reused of 120 print as 100 of 120
// runs. Failed runs are shown by their own number and not added to it.
void PrintRunsStored(const drive::StoredPlanReport& report, std::ostream& out)
{
    const ExperimentProgress& p = report.progress;
    out << "experiment: " << p.computed << " computed, " << p.reused << " reused, " << p.failed
        << " failed, " << p.reused + p.computed << " of " << p.total << " runs"
        << (report.shard ? " of shard " + ShardName(*report.shard) : "") << " in "
        << report.storePath << '\n';
}

} // namespace

// The requests that need no store are answered first, the template even before the check for a
// plan. The return value is the exit code: failed runs show in the printed count and leave it at
// 0, while an interruption gives ExitInterrupted.
int ExperimentCommand(const ExperimentCliOptions& options, std::ostream& out, std::ostream& err,
                      bool stderrIsTerminal, const MpiSession& mpi)
{
    if (options.printTemplate) {
        // With --template the plan argument is either empty or the word search. Another word is
        // refused, so a plan path typed beside --template is not silently passed over.
        if (!options.plan.empty() && options.plan != "search") {
            throw PlanError("--template prints a plan, or with search a search plan ('" +
                            options.plan + "' is neither)");
        }
        out << (options.plan.empty() ? PlanTemplate() : SearchPlanTemplate());
        return 0;
    }
    if (options.plan.empty()) {
        throw PlanError("give a plan file (morvale-cli experiment --template prints an example)");
    }
    if (options.listPoints) {
        out << drive::PlanPointsCsv(drive::ReadPlan(options.plan));
        return 0;
    }
    drive::StoredPlanRequest request = RequestOf(options, mpi);
    // In an MPI job every rank reads the plan and its pictures; only rank 0 opens the store.
    std::optional<PreparedExperiment> experiment;
    // Filling request.plan and experiment inside the step makes a bad plan or picture stop all
    // ranks together. OnEveryRank returns normally only when the step succeeded here, so
    // experiment holds a value from then on.
    OnEveryRank(mpi, [&] {
        request.plan = drive::ReadPlan(options.plan);
        experiment.emplace(drive::PreparePlan(request.plan, &LoadPicture));
    });
    // Asked before the ranks part, because each rank has to follow a search itself, whereas in a
    // plain plan the ranks other than 0 just compute.
    if (drive::IsSearchPlan(*experiment)) {
        return RunSearch(request, *experiment, mpi, options, out, err, stderrIsTerminal);
    }
    if (mpi.Rank() != 0) {
        WorkWhileRankZeroRuns(mpi, *experiment);
        return 0;
    }
    const drive::StoredPlanReport report =
        RunShowingProgress(request, *experiment, mpi, err, StyleOf(options, stderrIsTerminal));
    PrintRunsStored(report, out);
    if (report.cancelled) {
        err << "morvale-cli: interrupted; the finished runs are stored. Run the same command "
               "again to resume.\n";
        return ExitInterrupted;
    }
    if (options.exports.Any()) {
        // The exports are read back from the store, so they can cover runs reused from an earlier
        // start.
        const StoreReader reader(report.storePath);
        WriteExports(reader, options.exports);
    }
    return 0;
}

void ExportCommand(const ExportCliOptions& options, std::ostream& out)
{
    const StoreReader reader(options.store);
    // The film first: a movie refused before its replay leaves no export written either.
    if (options.film.Any() || options.point) {
        // --point alone leads here as well, even without a movie or a picture; --replicate alone
        // does not.
        FilmStoredRun(options.store, options.point, options.replicate, options.film);
    }
    WriteExports(reader, options.exports);
    out << "export: " << options.store << " (plan " << reader.PlanHash() << ")\n";
}

} // namespace morvale::cli
