#!/usr/bin/env bash
# Stands in for morvale-cli (copied under that name) when help2man writes its manual page:
# --help prints the program's own help followed by every subcommand's, so that the page
# documents all their options. MORVALE_CLI names the real program.
set -euo pipefail
cli=${MORVALE_CLI:?MORVALE_CLI must name the morvale-cli program}
if [[ ${1:-} != --help ]]; then
    exec "$cli" "$@"
fi
"$cli" --help
"$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' |
    while read -r subcommand; do
        printf '\n'
        # "description / Usage: ... / Options:" becomes one heading per command; the exit codes
        # that close every command's help are listed once, from the program's own.
        "$cli" "$subcommand" --help | awk -v command="$subcommand" '
            NR == 1 { description = $0; next }
            /^Exit codes:/ { exit }
            /^Usage:/ || /^$/ { next }
            /^Options:/ { print "Options of " command " (" description "):"; next }
            { print }'
    done
