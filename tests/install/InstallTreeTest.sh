#!/usr/bin/env bash
# cmake --install into a scratch prefix puts every file where it belongs, and the installed
# programs run from there: morvale-cli answers and plots with its module from that prefix, and
# the window finds its sounds relative to its own location under that prefix (not in the build
# or source tree).
# Usage: InstallTreeTest.sh <cmake> <build-dir>
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in bin/morvale bin/morvale-cli share/applications/morvale.desktop \
    share/bash-completion/completions/morvale-cli share/man/man1/morvale.1.gz \
    share/man/man1/morvale-cli.1.gz share/morvale/sounds/default.wav \
    share/icons/hicolor/48x48/apps/morvale.png share/doc/morvale/copyright \
    lib/morvale/modules/morvale-cli-files.so; do
    if [[ ! -s $prefix/$file ]]; then
        echo "not installed: $file" >&2
        exit 1
    fi
done

"$prefix/bin/morvale-cli" --version | grep -q '^morvale-cli [0-9]'
"$prefix/bin/morvale-cli" landscape --landscape cone | grep -q '^total_food '
# A plot loads the picture and plot module from the installed library folder.
"$prefix/bin/morvale-cli" landscape --landscape cone --plot "$prefix/cone.png" >/dev/null
[[ -s $prefix/cone.png ]]

# timeout ends the window (124) once it has reported its sounds and kept running.
status=0
MORVALE_REPORT_SOUNDS=1 QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/morvale" \
    2>"$prefix/window.err" || status=$?
expected="morvale: sounds from $prefix/share/morvale/sounds (default.wav: "
if [[ $status -ne 124 ]] || ! grep -qF "$expected" "$prefix/window.err"; then
    echo "the installed window (status $status) said:" >&2
    cat "$prefix/window.err" >&2
    exit 1
fi
echo "installed under $prefix; the window plays its sounds from there"
