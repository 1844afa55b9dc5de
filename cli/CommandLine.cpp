/*
 * Turns the program's arguments into a ParsedCommandLine and runs the one command they name.
 * Options are defined on a CLI11 app and bound to the fields of that struct, so a finished parse
 * leaves the values in place and the app can be dropped. Options that print a document or the
 * version end the parse by throwing CLI::Success and leave by the same path as bad arguments: both
 * set exitCode, which a caller must look at before using the rest. Running then checks landscape
 * and move names, hands the options to the command and turns exceptions into exit codes. Under MPI
 * rank 0 alone gets the real output streams, and other ranks go on only for an independent sweep
 * or an experiment.
 */
#include "CommandLine.hpp"

#include "CommandLineDocs.hpp"
#include "Commands.hpp"
#include "ExitCodes.hpp"
#include "SearchModule.hpp"
#include "distribute/MpiSession.hpp"
#include "drive/Checks.hpp"
#include "drive/ModelTables.hpp"
#include "plans/Limits.hpp"
#include "records/Catalog.hpp"
#include "world/Errors.hpp"
#include "world/Provenance.hpp"
#include "world/Version.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>

namespace morvale::cli {

namespace {

// ", 0-50 (default 10)": the driver's limits on a population, for the options' help.
std::string AgentLimits()
{
    // The bounds are the constants that the --population range checks use, so help and check stay
    // in step. The default is plain text and has to be edited by hand if it changes.
    return ", " + std::to_string(drive::FewestAgents) + "-" + std::to_string(drive::MostAgents) +
           " (default 10)";
}

// "Fall" for "fall".
std::string LandscapeTitle(std::string name)
{
    // Works by ASCII offset, so the name must be non-empty and begin with a lower-case letter: 'f'
    // (102) - 97 + 65 gives 'F' (70). A capital would be shifted out of the alphabet.
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

// Shared by run, landscape and sweep. CLI11 keeps references to the fields of `options` and writes
// to them while parsing, so the struct must stay where it is until the parse is over.
void AddCommonOptions(CLI::App& command, CommonOptions& options)
{
    // The text is stored as typed, index or name, without a check here: a wrong landscape or move
    // passes the parser and is caught by CheckCommand.
    command
        .add_option("--landscape", options.landscape,
                    "landscape: index 0-" + std::to_string(Landscapes().Size() - 1) + " or name (" +
                        Landscapes().Joined() + ")")
        ->type_name(LandscapeValue);
    command
        .add_option("--move", options.move,
                    "move rule: index 0-" + std::to_string(Moves().Size() - 1) + " or name (" +
                        Moves().Joined() + ")")
        ->type_name(MoveValue);
    command.add_option("--seed", options.seed,
                       "seconds that every clock-seeded draw reads instead of the clock");
    command.add_option("--patches", options.patches, "number of food patches (default 1)");
    command.add_option("--width", options.width, "width of the food patches (default 15)");
    // One option per season of the catalogue, named after it. The season's index also picks the
    // slot in seasonFiles, so that array needs a slot for each catalogue entry, in the same order.
    for (std::int32_t season = 0; season < Seasons().Size(); ++season) {
        const std::string& name = Seasons().Name(season);
        command
            .add_option("--" + name, options.seasonFiles[static_cast<std::size_t>(season)],
                        "picture file for the " + LandscapeTitle(name) + " landscape")
            ->type_name(PictureValue)
            // The value's name says it is a file already.
            ->check(CLI::ExistingFile.description(""));
    }
}

// CLI11's messages in the same form as ours: one line, led by the program's name.
std::string OneLineFailure(const CLI::App*, const CLI::Error& error)
{
    // CLI11 prints the returned text as it is, so the line has to bring its own newline; those
    // inside the message become spaces to keep it on one line.
    std::string message = error.what();
    for (char& c : message) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return "morvale-cli: " + message + " (see morvale-cli --help)\n";
}

// The options that print documents rather than run anything: the completion and the manual
// page from `app` itself (hidden), and the model description's tables.
void AddDocumentOptions(CLI::App& app, std::ostream& out)
{
    // The callbacks run during the parse, and throwing Success ends it with code 0 before CLI11
    // checks that a subcommand was given. That is how `morvale-cli --describe model` works
    // although a command is otherwise required.
    app.add_option_function<std::string>(
           "--describe",
           [&out](const std::string&) {
               out << drive::ModelTablesMarkdown();
               throw CLI::Success();
           },
           "print the tables of docs/model.md as Markdown: landscapes, move rules, factors, "
           "outcomes")
        ->check(CLI::IsMember({"model"}))
        ->type_name("model");
    // `app` is captured by reference and read when the option is met, not now, so the script
    // covers the subcommands that ParseCommandLine adds after this call. The same holds for the
    // manual page.
    app.add_option_function<std::string>(
           "--completion",
           [&app, &out](const std::string&) {
               out << BashCompletion(app);
               throw CLI::Success();
           },
           "print the shell completion script")
        ->check(CLI::IsMember({"bash"}))
        ->group("");
    app.add_flag_callback(
           "--man-page",
           [&app, &out] {
               out << ManPage(app);
               throw CLI::Success();
           },
           "print the manual page (roff)")
        ->group("");
}

// The version and licence; verbose, then where this build's outputs say they came from, one
// "name: value" line each, as .meta.json and run stores record it.
std::string VersionText(bool verbose)
{
    std::string text =
        "morvale-cli " + std::string(ProgramVersion()) + "\n" + std::string(LicenceNotice()) + "\n";
    if (verbose) {
        for (const ProvenanceField& field : Provenance()) {
            text += field.name + ": " + field.value + "\n";
        }
    }
    return text;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err)
{
    CLI::App app{"Morvale without a window: single runs, landscapes and ration sweeps, and "
                 "experiments that run a plan into a run store and export it as tables and plots.",
                 "morvale-cli"};
    // Exactly one subcommand: none or two is a parse error. The choice of parsed.command at the
    // end relies on it.
    app.require_subcommand(1);
    // --version acts as soon as it is read, before a subcommand is required; --verbose must
    // then be looked for among all the words, wherever it stands.
    const bool verbose = std::find_if(argv + 1, argv + argc, [](const char* word) {
                             return std::string_view(word) == "--verbose";
                         }) != argv + argc;
    app.add_flag_callback(
           "--version",
           [&out, verbose] {
               out << VersionText(verbose);
               throw CLI::Success();
           },
           "print the program's version and the git commit it was built from")
        ->trigger_on_parse();
    // Read from the words above; the flag only makes it known to the parser and the help.
    app.add_flag_function(
        "--verbose", [](std::int64_t) {},
        "with --version: also the compiler and its flags, the engine's code path, the "
        "operating system and the host, as every output records them");
    // CLI11 copies the failure message and the footer into a subcommand at the moment it is added,
    // so both are set before the first add_subcommand. Set later, the footer would be absent from
    // the help of the single commands.
    app.failure_message(OneLineFailure);
    app.footer(ExitCodesHelp());
    AddDocumentOptions(app, out);
    ParsedCommandLine parsed;
    // References into the struct that is returned: the parser fills them directly and nothing is
    // copied out afterwards.
    RunOptions& run = parsed.run;
    LandscapeOptions& landscape = parsed.landscape;
    SweepOptions& sweep = parsed.sweep;

    CLI::App* runCommand = app.add_subcommand("run", "one run from set-up to its statistics");
    AddCommonOptions(*runCommand, run.common);
    runCommand->add_option("--ration", run.ration,
                           "food eaten per agent per iteration (default 1)");
    // Range includes both bounds, and a value outside them is refused during the parse, so it ends
    // as a bad argument before any command starts.
    runCommand->add_option("--population", run.population, "number of agents" + AgentLimits())
        ->check(CLI::Range(drive::FewestAgents, drive::MostAgents));
    runCommand
        ->add_option("--max-iterations", run.maxIterations,
                     "stop the run after this iteration, as the Stop button would")
        ->check(CLI::Range(limits::MaxIterations.lowest, limits::MaxIterations.highest));
    runCommand->add_option("--save-resource", run.saveResource, "write the final food grid here")
        ->type_name(FileValue);
    // The pointer is kept so that --every can name this option as the one it needs: `run --every
    // 100` alone is refused, while `run --series-csv s.csv --every 100` is accepted.
    CLI::Option* seriesCsv =
        runCommand
            ->add_option("--series-csv", run.seriesCsv,
                         "write the run's series here: living agents, food, meals and deaths "
                         "every --every iterations and at the run's last")
            ->type_name(FileValue);
    runCommand
        ->add_option("--every", run.every,
                     "iterations between two rows of --series-csv (default 500, a day)")
        ->check(CLI::Range(limits::Every.lowest, limits::Every.highest))
        ->needs(seriesCsv);
    runCommand
        ->add_option("--agents-csv", run.agentsCsv,
                     "write one row per agent here: start and end cell, death, food eaten, "
                     "cells moved")
        ->type_name(FileValue);
    AddMovieOptions(*runCommand, run.film);
    runCommand->add_flag("--json", run.json, "print one JSON object");
    runCommand->add_flag("--state-hash", run.stateHash, "also print a hash of the final world");

    CLI::App* landscapeCommand = app.add_subcommand(
        "landscape", "fill the food grid and report its total, maximum, minimum");
    AddCommonOptions(*landscapeCommand, landscape.common);
    landscapeCommand
        ->add_option("--save-resource", landscape.saveResource, "write the food grid here")
        ->type_name(FileValue);
    landscapeCommand->add_option("--plot", landscape.plot, "draw the landscape into this PNG file")
        ->type_name(FileValue);
    landscapeCommand->add_flag("--json", landscape.json, "print one JSON object");

    CLI::App* sweepCommand =
        app.add_subcommand("sweep", "the multiple-runs experiment: rations 1 to 100");
    AddCommonOptions(*sweepCommand, sweep.common);
    sweepCommand
        ->add_option("--population", sweep.population,
                     "population track bar before the sweep" + AgentLimits())
        ->check(CLI::Range(drive::FewestAgents, drive::MostAgents));
    sweepCommand->add_option("--increment", sweep.increment,
                             "runs in one efficiency cell that end a ration (default 9)");
    sweepCommand
        ->add_option("--save-statistics", sweep.saveStatistics,
                     "write the efficiency histogram here")
        ->type_name(FileValue);
    sweepCommand->add_flag("--independent", sweep.independent,
                           "every run from a fresh world with its own seed; runs in parallel");
    sweepCommand
        ->add_option("--jobs", sweep.jobs,
                     "worker threads (default: one per core; ignored under MPI, where each rank "
                     "is one worker); the sequential sweep computes its next runs on them, 1 "
                     "makes every run in turn")
        ->check(CLI::Range(drive::FewestJobs, drive::MostJobs));
    sweepCommand->add_option("--runs-csv", sweep.runsCsv, "write one CSV row per run here")
        ->type_name(FileValue);
    sweepCommand->add_option("--plot", sweep.plot, "draw the histogram into this PNG file")
        ->type_name(FileValue);
    sweepCommand->add_flag("--json", sweep.json, "print one JSON object");
    sweepCommand->add_flag("--state-hash", sweep.stateHash,
                           "also print a hash of the final world (sequential sweep only)");

    // These commands define their options in their own sources and bind them to their part of
    // `parsed`. The returned pointers are needed after the parse to tell which command was given.
    CLI::App* experimentCommand = AddExperimentCommand(app, parsed.experiment);
    CLI::App* exportCommand = AddExportCommand(app, parsed.exportStore);
    CLI::App* mergeCommand = AddMergeCommand(app, parsed.merge);
    CLI::App* analyseCommand = AddAnalyseCommand(app, parsed.analyse);

    try {
        // CLI11 would only say that a command is required, without naming the word it got.
        if (argc > 1 && argv[1][0] != '-' &&
            app.get_subcommands([&](CLI::App* command) { return command->check_name(argv[1]); })
                .empty()) {
            // Thrown inside the try so that it takes the same way out as the parser's own errors:
            // `morvale-cli rnu` prints "morvale-cli: unknown command 'rnu' (see morvale-cli
            // --help)". Just the first word is tested, and one that begins with a hyphen is left
            // to the parser.
            throw CLI::ExtrasError(std::string("unknown command '") + argv[1] + "'",
                                   CLI::ExitCodes::ExtrasError);
        }
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Besides real errors this catches the requests for help, the version and the documents,
        // which carry code 0. exit() writes help to `out` or the failure line to `err`; CLI11's
        // various nonzero codes are then folded into ExitBadInput, the one this program documents.
        const int code = app.exit(error, out, err);
        parsed.exitCode = code == 0 ? ExitSuccess : ExitBadInput;
        return parsed;
    }
    // An App converts to true once its command was met in the arguments.
    if (*runCommand) {
        parsed.command = Command::Run;
    } else if (*landscapeCommand) {
        parsed.command = Command::Landscape;
    } else if (*experimentCommand) {
        parsed.command = Command::Experiment;
    } else if (*exportCommand) {
        parsed.command = Command::Export;
    } else if (*mergeCommand) {
        parsed.command = Command::Merge;
    } else if (*analyseCommand) {
        parsed.command = Command::Analyse;
    } else {
        // Sweep is what remains once the other six are ruled out, since exactly one command was
        // parsed. A new command needs a branch of its own above, or it would be run as a sweep.
        parsed.command = Command::Sweep;
    }
    return parsed;
}

void CheckCommand(const ParsedCommandLine& parsed)
{
    // The early return leaves run, landscape and sweep, which is what lets the last arm of the
    // choice below stand for sweep without a test.
    if (parsed.command == Command::Experiment || parsed.command == Command::Export ||
        parsed.command == Command::Merge || parsed.command == Command::Analyse) {
        return;
    }
    const CommonOptions& common = parsed.command == Command::Run         ? parsed.run.common
                                  : parsed.command == Command::Landscape ? parsed.landscape.common
                                                                         : parsed.sweep.common;
    // Called for the exception that a bad index or name raises; nothing is stored in `parsed`,
    // which keeps the text as typed.
    ParseLandscape(common.landscape);
    ParseMove(common.move);
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool stderrIsTerminal)
{
    // Handed on by reference, so it has to live until the inner call returns.
    const MpiSession singleProcess;
    return RunCommandLine(argc, argv, out, err, stderrIsTerminal, singleProcess);
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool stderrIsTerminal, const MpiSession& mpi)
{
    LoadSearchMethodsOnDemand();
    // In an MPI job every rank parses the same arguments; only rank 0 speaks.
    std::ostream quiet(nullptr);
    // A stream without a buffer discards what is written to it, so the commands can print without
    // asking which rank they are on.
    std::ostream& output = mpi.Rank() == 0 ? out : quiet;
    std::ostream& errors = mpi.Rank() == 0 ? err : quiet;
    ParsedCommandLine parsed = ParseCommandLine(argc, argv, output, errors);
    // Set for help, version and documents as well as for bad arguments, with the text already
    // printed. The other fields may be half filled by then and must not be run.
    if (parsed.exitCode) {
        return *parsed.exitCode;
    }
    // An independent sweep and an experiment take part on every rank; the rest is done by rank 0
    // alone. Under four ranks a plain `sweep` runs on rank 0 while ranks 1 to 3 return 0 here,
    // before the names are checked, so a bad landscape name then shows in rank 0's exit code
    // alone.
    if (mpi.Rank() != 0 && !(parsed.command == Command::Sweep && parsed.sweep.independent) &&
        parsed.command != Command::Experiment) {
        return 0;
    }

    // The experiment is the one command that returns a code of its own; the others either finish
    // with 0 or throw.
    int exitCode = 0;
    try {
        CheckCommand(parsed);
        switch (parsed.command) {
        case Command::Run:
            RunCommand(parsed.run, output);
            break;
        case Command::Landscape:
            LandscapeCommand(parsed.landscape, output);
            break;
        case Command::Sweep:
            // Progress is asked for when stderr is a terminal. The sweep takes this through its
            // options, the experiment as an argument.
            parsed.sweep.progress = stderrIsTerminal;
            SweepCommand(parsed.sweep, output, errors, mpi);
            break;
        case Command::Experiment:
            exitCode = ExperimentCommand(parsed.experiment, output, errors, stderrIsTerminal, mpi);
            break;
        case Command::Export:
            ExportCommand(parsed.exportStore, output);
            break;
        case Command::Merge:
            MergeCommand(parsed.merge, output, errors);
            break;
        case Command::Analyse:
            AnalyseCommand(parsed.analyse, output);
            break;
        }
    } catch (const MorvaleError& error) {
        // On ranks other than 0 the line goes to the null stream, but the exit code is still
        // returned, so a failure there is not lost.
        errors << "morvale-cli: " << error.what() << '\n';
        return ExitCodeOf(error);
    } catch (const std::exception& error) {
        // Not one of our messages, but still one line in the same form rather than an abort.
        errors << "morvale-cli: unexpected error: " << error.what() << '\n';
        return ExitWorkFailed;
    }
    return exitCode;
}

} // namespace morvale::cli
