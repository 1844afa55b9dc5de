#!/usr/bin/env bash
# morvale-cli starts without Qt and loads its picture and plot module only for a picture or a
# plot: the module is found beside the program, its errors reach the user as the program's own
# messages, and a program without its module still runs, and says what is missing for a plot.
# Usage: PicturesAndPlotsModuleTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}

if readelf -d "$cli" | grep -q 'NEEDED.*libQt6'; then
    fail "morvale-cli loads Qt at start: $(readelf -d "$cli" | grep 'NEEDED.*libQt6')"
fi

"$cli" landscape --landscape cone --plot "$work/cone.png" >/dev/null
[[ $(head -c 8 "$work/cone.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "the landscape plot is not a PNG file"

# Errors thrown in the module: a broken picture, named by its file, and an unwritable plot.
printf 'BM not a bitmap' >"$work/broken.bmp"
if "$cli" landscape --landscape fall --fall "$work/broken.bmp" 2>"$work/err" >/dev/null; then
    fail "a broken picture was accepted"
fi
grep -qxF "morvale-cli: $work/broken.bmp: Bitmap image is not valid" "$work/err" ||
    fail "a broken picture gave: $(cat "$work/err")"
if "$cli" landscape --landscape cone --plot "$work/missing/cone.png" 2>"$work/err" >/dev/null; then
    fail "a plot into a missing folder succeeded"
fi
grep -qF "morvale-cli: Cannot write file $work/missing/cone.png" "$work/err" ||
    fail "an unwritable plot gave: $(cat "$work/err")"

# The program alone: runs work, a plot says which file it needs and where it looked.
mkdir "$work/alone"
cp "$cli" "$work/alone/"
"$work/alone/morvale-cli" run --landscape cone --seed 1 | grep -q '^efficiency ' ||
    fail "morvale-cli without its module could not run"
if "$work/alone/morvale-cli" landscape --landscape cone --plot "$work/alone.png" 2>"$work/err"; then
    fail "a plot without the module succeeded"
fi
grep -qF "morvale-cli: Pictures and plots need morvale-cli-files.so, which is not installed (looked for $work/alone/morvale-cli-files.so" "$work/err" ||
    fail "a plot without the module gave: $(cat "$work/err")"
echo "Qt loaded only for pictures and plots; their errors and a missing module reported"
