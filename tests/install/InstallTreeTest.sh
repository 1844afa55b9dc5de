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

# The window reports its sounds folder at start; it must still be running once it has.
expected="morvale: sounds from $prefix/share/morvale/sounds (default.wav: "
MORVALE_REPORT_SOUNDS=1 QT_QPA_PLATFORM=offscreen "$prefix/bin/morvale" 2>"$prefix/window.err" &
window=$!
# A minute at most, to tell a window that never reports from a slow machine.
for _ in $(seq 600); do
    if grep -qF "$expected" "$prefix/window.err" || ! kill -0 "$window" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
sleep 1 # and keeps running after it
running=0
if kill -0 "$window" 2>/dev/null; then
    running=1
    kill "$window"
fi
wait "$window" || true
if [[ $running -ne 1 ]] || ! grep -qF "$expected" "$prefix/window.err"; then
    echo "the installed window (running: $running) said:" >&2
    cat "$prefix/window.err" >&2
    exit 1
fi
echo "installed under $prefix; the window plays its sounds from there"
