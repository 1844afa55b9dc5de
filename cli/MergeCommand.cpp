/*
 * Registers the merge subcommand with CLI11 and then carries it out: MergeStores does the merging
 * and returns a report, from which one summary line is built. Without --missing that line goes to
 * `out`; with it, the line goes to `err` and `out` gets one command for each shard that lacks
 * runs. AddMergeCommand has to come first, since parsing the command line fills the options that
 * MergeCommand reads.
 */
#include "MergeCommand.hpp"

#include "CommandLineDocs.hpp"
#include "drive/StoredPlan.hpp"
#include "store/StoreMerge.hpp"

#include <CLI/CLI.hpp>
#include <ostream>

namespace morvale::cli {

namespace {

// `word` as one word of a POSIX shell, quoted only when it must be.
std::string ShellWord(const std::string& word)
{
    // An empty word is not plain: unquoted, it would vanish from the command line. A space or a ~
    // also forces quotes, as neither is in the list.
    const bool plain = !word.empty() &&
                       word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_./:=+,-") == std::string::npos;
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        // No escape works inside single quotes, so a quote closes the string, adds an escaped
        // quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The command that runs (or resumes) one slice of the plan.
std::string ShardCommand(const std::string& planPath, const MissingShard& missing)
{
    // A report without a plan path still gives a command, with the word PLAN in its place; a
    // default store path is then built from that word too.
    const std::string plan = planPath.empty() ? "PLAN" : planPath;
    const std::string store =
        missing.store.empty() ? drive::DefaultStorePath(plan, missing.shard) : missing.store;
    return "morvale-cli experiment " + ShellWord(plan) + " --shard " + ShardName(missing.shard) +
           " --store " + ShellWord(store);
}

} // namespace

// CLI11 keeps references to the fields of `options` and writes them while parsing, so the struct
// must outlive the parse.
CLI::App* AddMergeCommand(CLI::App& app, MergeCliOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "merge", "joins the run stores of one plan's shards (experiment --shard) into one store");
    command
        ->add_option("out", options.out,
                     "the merged store, written whole at the end (a store it replaces must be of "
                     "the same plan, with no run the merge lacks)")
        ->required()
        ->type_name(FileValue);
    command
        ->add_option("stores", options.stores,
                     "the stores to merge: one plan, one program version; a run held twice must "
                     "agree in every figure but its wall time")
        ->required()
        ->type_name(FileValue);
    command->add_flag("--missing", options.listMissing,
                      "print the commands that run the missing runs, one a line (the summary "
                      "goes to stderr)");
    return command;
}

void MergeCommand(const MergeCliOptions& options, std::ostream& out, std::ostream& err)
{
    // Merging comes before any printing, so when it throws, neither stream has been written to.
    const MergeReport report = MergeStores(options.out, options.stores);
    std::string summary = "merge: " + std::to_string(report.merged) + " of " +
                          std::to_string(report.total) + " runs from " +
                          std::to_string(options.stores.size()) + " stores in " + options.out +
                          " (" + std::to_string(report.duplicates) + " identical duplicates)";
    if (report.missing > 0) {
        summary += "; " + std::to_string(report.missing) + " missing, in shard";
        summary += report.missingShards.size() == 1 ? " " : "s ";
        for (std::size_t i = 0; i < report.missingShards.size(); ++i) {
            const MissingShard& shard = report.missingShards[i];
            summary += (i == 0 ? "" : ", ") + ShardName(shard.shard) + " (" +
                       std::to_string(shard.runs) + ")";
        }
        if (!options.listMissing) {
            summary += "; --missing prints the commands that run them";
        }
    }
    if (!options.listMissing) {
        out << summary << '\n';
        return;
    }
    err << summary << '\n';
    for (const MissingShard& shard : report.missingShards) {
        out << ShardCommand(report.planPath, shard) << '\n';
    }
}

} // namespace morvale::cli
