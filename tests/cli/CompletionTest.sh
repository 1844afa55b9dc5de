#!/usr/bin/env bash
# What morvale-cli writes of itself agrees with its --help:
#   completion  the bash completion offers the commands and top-level options that `--help`
#               lists; for every command, exactly the options its `--help` lists; after
#               --landscape and --move the names its help names; files after every option whose
#               value is a FILE or a PICTURE; and nothing after any other value.
#   man-page    the manual page has every command with every option its `--help` lists, and
#               man formats it without a warning.
# Usage: CompletionTest.sh <morvale-cli> completion|man-page
set -uo pipefail
cli=$(realpath "$1")
part=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

commands() {
    "$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'
}
# "--name VALUE" per option of a command's --help ("--name" for a flag); long names only.
help_options() {
    "$cli" "$@" --help | awk '/^ *-/ {
        n = split($1, names, ",")
        value = ($2 ~ /^[A-Z][A-Z:]*$/) ? " " $2 : ""
        for (i = 1; i <= n; ++i) if (names[i] ~ /^--/) print names[i] value
    }'
}
sorted_lines() { printf '%s\n' "$@" | sed '/^$/d' | sort; }

[[ -n $(commands) ]] || fail "--help lists no commands"

if [[ $part == completion ]]; then
    "$cli" --completion bash >"$scratch/completion" || fail "--completion bash failed"
    # shellcheck source=/dev/null
    source "$scratch/completion"
    # The words bash would offer for the command line "$@", the last word being completed.
    offered() {
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMPREPLY=()
        _morvale_cli 2>/dev/null
        sorted_lines "${COMPREPLY[@]}"
    }
    # A file whose name starts like an option: after a file option it is still offered, which
    # tells the option's own file completion from that of a command's plan or store argument.
    cd "$scratch" && touch -- -picked-file.txt

    expected=$(sorted_lines $(commands) $(help_options | cut -d' ' -f1))
    [[ $(offered morvale-cli "") == "$expected" ]] ||
        fail "top level offers: $(offered morvale-cli "" | tr '\n' ' ')"

    for command in $(commands); do
        expected=$(sorted_lines $(help_options "$command" | cut -d' ' -f1))
        got=$(offered morvale-cli "$command" --)
        [[ $got == "$expected" ]] ||
            fail "$command offers: $(echo $got); its --help lists: $(echo $expected)"
        while read -r option value; do
            case $value in
            "") ;; # a flag: the options follow it
            FILE | PICTURE)
                [[ $(offered morvale-cli "$command" "$option" -picked-) == -picked-file.txt ]] ||
                    fail "$command $option offers no files"
                ;;
            LANDSCAPE | MOVE)
                names=$("$cli" "$command" --help | grep -e "^ *$option " |
                    sed -E 's/.*or name \((.*)\)$/\1/' | tr -d ',' | tr ' ' '\n' | sort)
                [[ -n $names && $(offered morvale-cli "$command" "$option" "") == "$names" ]] ||
                    fail "$command $option offers: $(offered morvale-cli "$command" "$option" "" | tr '\n' ' ')"
                ;;
            *)
                [[ -z $(offered morvale-cli "$command" "$option" "") ]] ||
                    fail "$command $option ($value) offers words"
                ;;
            esac
        done < <(help_options "$command")
    done
elif [[ $part == man-page ]]; then
    "$cli" --man-page >"$scratch/morvale-cli.1" || fail "--man-page failed"
    page=$scratch/morvale-cli.1
    for command in $(commands); do
        # The command's section: from its ".SS" heading to the next heading.
        section=$(awk -v command="$command" '/^\.S[SH] / { on = ($0 == ".SS " command) } on' "$page")
        [[ -n $section ]] || fail "the page has no section for $command"
        while read -r option _; do
            grep -qF "\\fB$(sed 's/-/\\-/g' <<<"$option")\\fR" <<<"$section" ||
                fail "the page does not list $command $option"
        done < <(help_options "$command")
    done
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns: $warnings"
    man -l -P cat "$page" 2>/dev/null | grep -q "EXIT STATUS" || fail "man shows no exit status"
else
    fail "unknown part '$part'"
fi
exit $((failures > 0))
