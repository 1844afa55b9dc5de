/*
 * Writes the Bash completion script and the manual page by walking a CLI11 app: its own options
 * first, then each subcommand with its visible options. Names, value names and descriptions come
 * from the definitions the parser itself uses, so a new option appears in both without a change
 * here. The value name given to an option decides what completion offers after it: file names,
 * landscapes, move rules or nothing. No state is kept between calls, but the app must have its
 * commands defined before it is passed in.
 */
#include "CommandLineDocs.hpp"

#include "ExitCodes.hpp"
#include "records/Catalog.hpp"
#include "world/Version.hpp"

#include <CLI/CLI.hpp>

#include <sstream>

namespace morvale::cli {

namespace {

// Options in a group of "" are hidden from `--help`, and so from the completion and the page.
std::vector<const CLI::Option*> VisibleOptions(const CLI::App& command)
{
    return command.get_options(
        [](const CLI::Option* option) { return !option->get_group().empty(); });
}

// The filter that accepts everything is needed: without one, CLI11 returns the subcommands met in
// the last parse rather than those defined.
std::vector<const CLI::App*> Commands(const CLI::App& app)
{
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// A flag expects no value, so its largest number of items is 0.
bool IsFlag(const CLI::Option& option)
{
    return option.get_items_expected_max() == 0;
}

// The value's name without the validators' notes ("INT" of "INT:INT in [0 - 50]").
std::string ValueName(const CLI::Option& option)
{
    // Without a colon find() gives npos, and substr then keeps the whole name.
    const std::string type = option.get_type_name();
    return type.substr(0, type.find(':'));
}

// Goes by the value name alone: a path option defined without type_name(FileValue) or
// type_name(PictureValue) gets no file completion.
bool TakesPath(const CLI::Option& option)
{
    const std::string value = ValueName(option);
    return value == FileValue || value == PictureValue;
}

// Joined by single spaces for compgen -W, inside double quotes in the script. A word that held a
// space would be offered as two.
std::string Words(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// Short names are left out, so completion offers the long form only.
std::vector<std::string> LongNames(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : VisibleOptions(command)) {
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    return names;
}

// The `case $prev` arms of one command: what follows each option that takes a value.
std::string ValueArms(const CLI::App& command)
{
    std::vector<std::string> files;
    std::vector<std::string> landscapes;
    std::vector<std::string> moves;
    std::vector<std::string> others;
    for (const CLI::Option* option : VisibleOptions(command)) {
        // Positionals have no option word before them, and nothing follows a flag. With a flag as
        // $prev no arm matches, and the script goes on to offer the command's options.
        if (!option->nonpositional() || IsFlag(*option)) {
            continue;
        }
        const std::string value = ValueName(*option);
        // Each option lands in exactly one list, so its name appears in one arm. Whatever has no
        // known kind of value, such as --seed, goes to `others`.
        std::vector<std::string>& kind = TakesPath(*option)        ? files
                                         : value == LandscapeValue ? landscapes
                                         : value == MoveValue      ? moves
                                                                   : others;
        for (const std::string& name : option->get_lnames()) {
            kind.push_back("--" + name);
        }
    }
    // Two options give `--csv | --plot)` with the action beneath. An empty list gives no arm,
    // because a lone `)` would be a syntax error in the script.
    const auto arm = [](const std::vector<std::string>& options, const std::string& action) {
        std::string patterns;
        for (const std::string& option : options) {
            patterns += (patterns.empty() ? "" : " | ") + option;
        }
        return options.empty() ? "" : "        " + patterns + ")\n            " + action + "\n";
    };
    // Each action returns, which keeps option names from being offered where a value belongs. The
    // last arm returns with COMPREPLY still empty, so nothing is suggested for free values.
    return arm(landscapes,
               "_morvale_cli_words \"" + Words(Landscapes().Names()) + "\"; return ;;") +
           arm(moves, "_morvale_cli_words \"" + Words(Moves().Names()) + "\"; return ;;") +
           arm(files, "_morvale_cli_files; return ;;") +
           arm(others, "return ;; # a number or a word of the user's own");
}

bool TakesPositionalPath(const CLI::App& command)
{
    for (const CLI::Option* option : VisibleOptions(command)) {
        if (!option->nonpositional() && TakesPath(*option)) {
            return true;
        }
    }
    return false;
}

// Roff text: backslashes and hyphens escaped, and no line taken for a request.
std::string Roff(const std::string& text)
{
    // lineStart begins as true because the caller may put the text at the start of a line. There a
    // dot or quote would begin a request, so a zero-width \& goes before it: ".meta" becomes
    // "\&.meta", and "run-store" becomes "run\-store".
    std::string escaped;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) {
            escaped += "\\&";
        }
        escaped += c == '\\'  ? std::string("\\e")
                   : c == '-' ? std::string("\\-")
                              : std::string(1, c);
        lineStart = c == '\n';
    }
    return escaped;
}

// ".TP" entries, one per visible option: its names, its value and its description.
std::string OptionEntries(const CLI::App& command)
{
    std::string text;
    for (const CLI::Option* option : VisibleOptions(command)) {
        text += ".TP\n";
        if (!option->nonpositional()) {
            text += "\\fI" + Roff(option->get_name(true)) + "\\fR\n";
        } else {
            std::string names;
            for (const std::string& name : option->get_snames()) {
                // CLI11 returns the names without their hyphens, so these are written here,
                // already escaped. An option with both forms reads "-h, --help", each name in
                // bold.
                names += (names.empty() ? "" : ", ") + std::string("\\fB\\-") + Roff(name) + "\\fR";
            }
            for (const std::string& name : option->get_lnames()) {
                names +=
                    (names.empty() ? "" : ", ") + std::string("\\fB\\-\\-") + Roff(name) + "\\fR";
            }
            if (!IsFlag(*option)) {
                names += " \\fI" + Roff(ValueName(*option)) + "\\fR";
            }
            text += names + "\n";
        }
        text += Roff(option->get_description()) + "\n";
    }
    return text;
}

std::string CommandSynopsis(const CLI::App& command)
{
    // .RI sets its words in turn in roman and italic and joins them, so "[ options ]" prints as
    // "[options]". Each request must begin a line, hence the newline before each positional and
    // the one at the end, on which the caller's .PP relies. An optional positional stands in
    // brackets, a required one does not.
    std::string text = ".B morvale\\-cli " + Roff(command.get_name()) + "\n.RI [ options ]";
    for (const CLI::Option* option : VisibleOptions(command)) {
        if (!option->nonpositional()) {
            const std::string name = Roff(option->get_name(true));
            text += option->get_required() ? "\n.I " + name : "\n.RI [ " + name + " ]";
        }
    }
    return text + "\n";
}

} // namespace

std::string BashCompletion(const CLI::App& app)
{
    std::ostringstream script;
    // The raw string ends at the first closing parenthesis followed directly by a double quote, so
    // shell code containing that pair cannot be added without a delimiter. The text stops inside
    // the case on $subcommand, just after the arm for no command yet; the code below fills that
    // arm.
    script
        << R"(# Bash completion for morvale-cli, written by `morvale-cli --completion bash` from the
# program's own commands and options: regenerate it rather than edit it.

_morvale_cli_words()
{
    COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

_morvale_cli_files()
{
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

_morvale_cli()
{
    local cur prev subcommand="" word
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    for word in "${COMP_WORDS[@]:1:COMP_CWORD - 1}"; do
        if [[ $word != -* ]]; then
            subcommand=$word
            break
        fi
    done

    case $subcommand in
    "")
)";
    std::vector<std::string> commandNames;
    for (const CLI::App* command : Commands(app)) {
        commandNames.push_back(command->get_name());
    }
    std::vector<std::string> topLevel = commandNames;
    for (const std::string& option : LongNames(app)) {
        topLevel.push_back(option);
    }
    script << "        _morvale_cli_words \"" << Words(topLevel) << "\"\n        ;;\n";
    for (const CLI::App* command : Commands(app)) {
        // The order within an arm matters: first the value of the option before the cursor, then
        // file names for a command with a positional path, unless the word begins with a hyphen,
        // and last the option names.
        script << "    " << command->get_name() << ")\n        case $prev in\n"
               << ValueArms(*command) << "        esac\n";
        if (TakesPositionalPath(*command)) {
            script << "        if [[ $cur != -* ]]; then\n            _morvale_cli_files\n"
                      "            return\n        fi\n";
        }
        script << "        _morvale_cli_words \"" << Words(LongNames(*command)) << "\"\n"
               << "        ;;\n";
    }
    // Closes the case and the function opened in the first piece, then registers the function for
    // the program's name.
    script << R"(    esac
}

complete -F _morvale_cli morvale-cli
)";
    return script.str();
}

std::string ManPage(const CLI::App& app)
{
    std::ostringstream page;
    page << ".TH MORVALE\\-CLI 1 \"\" \"morvale\\-cli " << Roff(std::string(ProjectVersion()))
         << "\" \"User Commands\"\n"
         // No hyphenation: names such as uniformly-one stay whole.
         << ".nh\n"
         << ".SH NAME\nmorvale\\-cli \\- " << Roff(app.get_description()) << "\n"
         << ".SH SYNOPSIS\n.B morvale\\-cli\n.I command\n.RI [ options ]\n.br\n"
         << ".B morvale\\-cli\n.RB [ \\-\\-help | \\-\\-version ]\n"
         << ".SH DESCRIPTION\nEach command below has options of its own; "
            "\\fBmorvale\\-cli\\fR \\fIcommand\\fR \\fB\\-\\-help\\fR lists them too.\n"
         << ".SH OPTIONS\n"
         << OptionEntries(app) << ".SH COMMANDS\n";
    // Commands come in the order they were defined, as in the completion script. A section holds
    // the synopsis, the description and then the option entries.
    for (const CLI::App* command : Commands(app)) {
        page << ".SS " << Roff(command->get_name()) << "\n"
             << CommandSynopsis(*command) << ".PP\n"
             << Roff(command->get_description()) << "\n"
             << OptionEntries(*command);
    }
    page << ".SH \"EXIT STATUS\"\n";
    // Read from the shared table, so a new exit code needs no change here.
    for (const auto& [code, meaning] : ExitCodeMeanings) {
        page << ".TP\n.B " << code << "\n" << Roff(meaning) << "\n";
    }
    return page.str();
}

} // namespace morvale::cli
