#!/usr/bin/env bash
# The real program on a virtual screen: `morvale --series` opens the Series view at start, below
# the main window and clear of it; without the option only the main window opens.
# Usage: SeriesOptionTest.sh <path of the built morvale>. Needs xvfb-run and xdotool.
set -euo pipefail

binary=$(realpath "$1")
if [[ -z "${MORVALE_SERIES_TEST_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        env MORVALE_SERIES_TEST_DISPLAY=1 "$0" "$binary"
fi

fail() { echo "$0: $*" >&2; exit 1; }

# Starts the program with the given options, waits for its main window, and prints the
# geometry of the main window and of the Series view ("none" when it is not shown).
windows_of() {
    MORVALE_MUTE=1 "$binary" "$@" &
    local pid=$!
    local main=""
    for _ in $(seq 100); do
        main=$(xdotool search --onlyvisible --name "^ Morvale 7\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$main" ]] && break
        sleep 0.1
    done
    [[ -n "$main" ]] || { kill "$pid"; fail "the main window did not appear ($*)"; }
    sleep 1
    local series
    series=$(xdotool search --onlyvisible --name "^Morvale: Series\$" 2>/dev/null | head -n 1 || true)
    eval "$(xdotool getwindowgeometry --shell "$main")"
    echo "main $X $Y $WIDTH $HEIGHT"
    if [[ -n "$series" ]]; then
        eval "$(xdotool getwindowgeometry --shell "$series")"
        echo "series $X $Y $WIDTH $HEIGHT"
    else
        echo "series none"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

mapfile -t with < <(windows_of --series)
read -r _ mainX mainY mainWidth mainHeight <<<"${with[0]}"
read -r _ seriesX seriesY seriesWidth seriesHeight <<<"${with[1]}"
[[ "$seriesX" != none ]] || fail "morvale --series showed no Series view"
(( seriesY >= mainY + mainHeight )) ||
    fail "the Series view ($seriesX,$seriesY ${seriesWidth}x$seriesHeight) covers the main window ($mainX,$mainY ${mainWidth}x$mainHeight)"
(( seriesHeight >= 260 )) || fail "the Series view is only $seriesHeight pixels high"

mapfile -t without < <(windows_of)
[[ "${without[1]}" == "series none" ]] || fail "morvale without --series showed a Series view"
echo "morvale --series: Series view at $seriesX,$seriesY ${seriesWidth}x$seriesHeight below the window"
