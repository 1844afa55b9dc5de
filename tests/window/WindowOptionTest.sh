#!/usr/bin/env bash
# The real program on a virtual screen: `morvale --series` opens the Series view at start, below
# the main window and clear of it; `morvale --lab` opens the experiment lab beside it; without
# the option only the main window opens.
# Usage: WindowOptionTest.sh <path of the built morvale> [series|lab]. Needs xvfb-run and xdotool.
set -euo pipefail

binary=$(realpath "$1")
what=${2:-series}
if [[ -z "${MORVALE_SERIES_TEST_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        env MORVALE_SERIES_TEST_DISPLAY=1 "$0" "$binary" "$what"
fi

fail() { echo "$0: $*" >&2; exit 1; }

# A visible window whose name matches, waited for up to a minute: its id, or nothing.
window_named() {
    local id=""
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    echo "$id"
}

geometry_of() {
    # shellcheck disable=SC2034 # the geometry also sets SCREEN and WINDOW
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

case $what in
series) title="^Morvale: Series\$" ;;
lab) title="^Morvale: Lab\$" ;;
*) fail "unknown window '$what' (series or lab)" ;;
esac

if [[ $what == lab ]]; then
    # `morvale --lab`: the lab appears as a window of its own beside the main window.
    MORVALE_MUTE=1 "$binary" --lab &
    pid=$!
    main=$(window_named "^ Morvale 7\$")
    lab=$(window_named "$title")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ -n "$main" ]] || fail "the main window did not appear (--lab)"
    [[ -n "$lab" ]] || fail "morvale --lab showed no lab"
    [[ "$lab" != "$main" ]] || fail "the lab is not a window of its own"
else
    # `morvale --series`: the Series view appears, and settles below the main window, clear of it.
    MORVALE_MUTE=1 "$binary" --series &
    pid=$!
    main=$(window_named "^ Morvale 7\$")
    [[ -n "$main" ]] || { kill "$pid"; fail "the main window did not appear (--series)"; }
    series=$(window_named "^Morvale: Series\$")
    [[ -n "$series" ]] || { kill "$pid"; fail "morvale --series showed no Series view"; }
    placed=no
    for _ in $(seq 600); do
        read -r mainX mainY mainWidth mainHeight <<<"$(geometry_of "$main")"
        read -r seriesX seriesY seriesWidth seriesHeight <<<"$(geometry_of "$series")"
        if (( seriesY >= mainY + mainHeight && seriesHeight >= 260 )); then
            placed=yes
            break
        fi
        sleep 0.1
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ $placed == yes ]] ||
        fail "the Series view ($seriesX,$seriesY ${seriesWidth}x$seriesHeight) is not below the main window ($mainX,$mainY ${mainWidth}x$mainHeight) or under 260 pixels high"
fi

# Without the option only the main window opens (the other would open with it, at start).
MORVALE_MUTE=1 "$binary" &
pid=$!
main=$(window_named "^ Morvale 7\$")
[[ -n "$main" ]] || { kill "$pid"; fail "the main window did not appear"; }
sleep 1
shown=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
kill "$pid"
wait "$pid" 2>/dev/null || true
[[ -z "$shown" ]] || fail "morvale without --$what showed that window"
if [[ $what == lab ]]; then
    echo "morvale --lab: the lab opened beside the window"
else
    echo "morvale --series: Series view at $seriesX,$seriesY ${seriesWidth}x$seriesHeight below the window"
fi
