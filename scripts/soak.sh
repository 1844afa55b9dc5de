#!/usr/bin/env bash
# Soak of the real window: starts the program on a virtual screen and drives it with real
# mouse and key events for the given number of seconds. A warm-up shows every landscape once;
# then come rounds of: ration and population typed, a landscape and a move rule chosen from
# the lists, Start, Pause, Step, Resume, the delay bar, Find Agents twice, Stop, Clear Screen,
# a sweep started and stopped. After every round it checks that no error box is open, that
# nothing is left running, that the window still answers (Clear Screen and Plot Resource
# change what it shows), that the program idles instead of spinning, and records its resident
# memory. At the end it closes the window as a window manager would and expects the program
# to exit with 0 within a few seconds.
#
# Usage: scripts/soak.sh --rounds N    N rounds, as the test command runs it (--rounds 6)
#        scripts/soak.sh [seconds]     rounds until that many seconds have passed (default 60)
#        scripts/soak.sh 1800          the long form: half an hour, about 100 rounds
#
# Every check waits for what it expects for up to a minute before it fails, so a slow or
# loaded machine changes how long the soak takes, never its verdict; with --rounds, the work
# done is the same every time too.
#
# Fails (exit 1) when the program dies, hangs, spins, shows an error, does not end cleanly,
# or when the median memory of the last third of the rounds exceeds that of the first third
# by more than MORVALE_SOAK_MARGIN_KB (default 15360, i.e. 15 MB for caches and fonts). The
# style's pixmap cache fills up to Qt's limit of 10 MB over the first twenty rounds or so and
# stays there; after that the program grows by a few dozen kB a round at most.
# Environment:
#   MORVALE_BINARY        the program (default build/release/src/morvale)
#   MORVALE_SOAK_SHOTS    a folder: keeps screenshots of the middle round
#   MORVALE_SOAK_MARGIN_KB
# Needs xvfb-run (xvfb, xauth), xdotool, imagemagick (import, identify, compare) and
# python3-xlib, which sends the close request that a window manager would send.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
rounds_wanted=0
if [[ ${1:-} == --rounds ]]; then
    rounds_wanted=${2:-}
    seconds=0
    if ! [[ $rounds_wanted =~ ^[0-9]+$ ]] || ((rounds_wanted < 3)); then
        echo "usage: $0 --rounds N (N at least 3) | $0 [seconds]" >&2
        exit 2
    fi
elif [[ -n ${1:-} ]]; then
    seconds=$1
    if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
        echo "usage: $0 --rounds N (N at least 3) | $0 [seconds]" >&2
        exit 2
    fi
fi
binary=$(realpath "${MORVALE_BINARY:-$root/build/release/src/morvale}")
if [[ ! -x $binary ]]; then
    echo "$0: no program at $binary (build it, or set MORVALE_BINARY)" >&2
    exit 2
fi
python=/usr/bin/python3
for tool in xvfb-run xdotool import identify compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is missing; scripts/setup.sh installs it" >&2
        exit 2
    fi
done
if ! "$python" -c 'import Xlib' 2>/dev/null; then
    echo "$0: python3-xlib is missing; scripts/setup.sh installs it" >&2
    exit 2
fi

# Start again inside a virtual X server; the rest of the script runs there.
if [[ -z ${MORVALE_SOAK_DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env MORVALE_SOAK_DISPLAY=1 "$0" "$@"
fi

work=$(mktemp -d)
log=$work/morvale.log
pid=""
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "soak: FAIL: $*" >&2
    if [[ -s $log ]]; then
        echo "soak: the program's output, last lines:" >&2
        tail -n 20 "$log" >&2
    fi
    exit 1
}

MORVALE_MUTE=1 "$binary" >"$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 600); do
    window=$(xdotool search --name "^ Morvale 7\$" 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || fail "the window ' Morvale 7' did not appear"
sleep 1

# ---- Input: client coordinates of the window, from src/form/Layout.cpp ----
# A control's place is its parent panels' offsets plus its own; the centres below add half
# its size. Without a window manager the window has no frame, so client = window coordinates.
#                                  parent offsets        own (left, top, width, height)
start=(483 40)        # PanelControls (440,12) + PanelStart (8,8) + (8,8,55,25)
pause=(563 40)        # PanelControls + PanelPause (88,8) + (8,8,55,25)
step=(643 40)         # PanelControls + PanelStep (168,8) + (8,8,55,25)
resume=(723 40)       # PanelControls + PanelResume (248,8) + (8,8,55,25)
stop=(803 40)         # PanelControls + PanelStop (328,8) + (8,8,55,25)
delay_low=(452 88)    # PanelControls + PanelDelay (8,56) + TrackBarDelay (0,8,184,33): left end
delay_high=(500 88)   #   the same bar about a quarter along: a click there moves it up by 2
find_agents=(755 88)  # PanelControls + PanelFindAgents (271,56) + (7,8,75,25)
resources=(512 325)   # PanelResource (440,280) + ComboBoxResource (8,32,129,26)
moves=(664 325)       # PanelMove (592,280) + ComboBoxMove (8,32,129,26)
sweep_start=(675 404) # PanelRun (632,360) + PanelMultipleRunsStart (8,24) + (8,8,55,25)
sweep_stop=(755 404)  # PanelRun + PanelMultipleRunsStop (88,24) + (8,8,55,25)
ration=(40 538)       # PanelRation (16,520) + EditRation (8,8,33,21)
population=(368 538)  # PanelPopulation (344,520) + EditInitialPopulation (8,8,33,21)
plot_resource=(709 548) # ButtonPlotResource (672,536,75,25)
clear_screen=(792 548)  # ButtonClear (752,536,81,25)
grid_area=400x400+20+20 # the landscape, drawn from client (20, 20)

click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1 ||
        fail "cannot click at ($1, $2); the program is $(kill -0 "$pid" 2>/dev/null || echo not) running"
    sleep "${3:-0.25}"
}
type_into() {
    click "$1" "$2" 0.1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$3"
    sleep 0.2
}
# Opens the list, goes to its first item, steps down to `index` and takes it.
choose() {
    local keys=(Home)
    for ((i = 0; i < $3; i++)); do
        keys+=(Down)
    done
    click "$1" "$2" 0.4
    xdotool key --delay 20 "${keys[@]}" Return
    sleep 0.25
}
# The colour of one pixel, as #RRGGBB.
pixel() {
    import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}
grab_grid() {
    import -window "$window" -crop "$grid_area" +repage "$1"
}
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# ---- Checks ----

# Runs a check until it holds, for a minute at most: only a program that never gets there
# fails, however slowly a loaded machine lets it work.
wait_for() {
    local _
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
}
# Share of one core that the program used over one second, in percent.
cpu_percent() {
    local ticks before after
    ticks=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep 1
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    echo $(((after - before) * 100 / ticks))
}
# Error boxes are windows of their own, titled with the program's name. Qt names its hidden
# helper windows (the lists' pop-ups) after the program in lower case, and xdotool ignores
# case: only a shown window with exactly this title counts.
check_no_error_box() {
    local candidate box=""
    for candidate in $(xdotool search --onlyvisible --name "^Morvale\$" 2>/dev/null || true); do
        if [[ $(xdotool getwindowname "$candidate" 2>/dev/null) == Morvale ]]; then
            box=$candidate
        fi
    done
    if [[ -n $box ]]; then
        import -window root "$work/error-box.png" 2>/dev/null || true
        if [[ -n ${MORVALE_SOAK_SHOTS:-} ]]; then
            mkdir -p "$MORVALE_SOAK_SHOTS"
            cp "$work/error-box.png" "$MORVALE_SOAK_SHOTS/error-box.png"
        fi
        fail "round $1: an error box is open"
    fi
}
# Once a round is over nothing may still run: the panels show a run that has ended (Start dark
# green, Pause not yellow), no sweep going (its Start not lime) and no blinking.
panels_show_nothing_running() {
    start_panel=$(pixel 451 23)  # PanelStart (448,20), inside its frame, beside the button
    pause_panel=$(pixel 531 23)  # PanelPause (528,20)
    sweep_panel=$(pixel 643 387) # PanelMultipleRunsStart (640,384)
    find_panel=$(pixel 714 71)   # PanelFindAgents (711,68)
    # The sweep's panel is beige until the first sweep.
    [[ $start_panel == "#008800" && $pause_panel != "#FFFF00" ]] &&
        [[ $sweep_panel == "#008800" || $sweep_panel == "#D3C6AD" ]] &&
        [[ $find_panel == "#C0C0C0" ]]
}
check_nothing_runs() {
    local start_panel pause_panel sweep_panel find_panel
    wait_for panels_show_nothing_running && return 0
    [[ $start_panel == "#008800" && $pause_panel != "#FFFF00" ]] ||
        fail "round $1: a single run is still going (Start $start_panel, Pause $pause_panel)"
    [[ $sweep_panel == "#008800" || $sweep_panel == "#D3C6AD" ]] ||
        fail "round $1: the sweep is still going ($sweep_panel)"
    fail "round $1: Find Agents still blinks ($find_panel)"
}
# Clear Screen leaves only the background; Plot Resource draws the landscape over it; a
# second Clear Screen gives the same picture as the first.
grid_is_one_colour() {
    grab_grid "$work/cleared.png"
    colours=$(identify -format %k "$work/cleared.png")
    [[ $colours == 1 ]]
}
grid_differs_from_cleared() {
    grab_grid "$work/plotted.png"
    changed=$(differing_pixels "$work/cleared.png" "$work/plotted.png")
    [[ $changed =~ ^[0-9]+$ && $changed -gt 0 ]]
}
grid_equals_cleared() {
    grab_grid "$work/cleared-again.png"
    same=$(differing_pixels "$work/cleared.png" "$work/cleared-again.png")
    [[ $same == 0 ]]
}
check_responds() {
    kill -0 "$pid" 2>/dev/null || fail "round $1: the program has died"
    xdotool getwindowname "$window" >/dev/null 2>&1 || fail "round $1: the window is gone"
    local colours changed same
    click "${clear_screen[@]}" 0.4
    wait_for grid_is_one_colour ||
        fail "round $1: Clear Screen left $colours colours in the grid area"
    click "${plot_resource[@]}" 0.6
    wait_for grid_differs_from_cleared || fail "round $1: Plot Resource changed nothing ($changed)"
    click "${clear_screen[@]}" 0.4
    wait_for grid_equals_cleared ||
        fail "round $1: a second Clear Screen differs from the first ($same)"
}

# ---- One round ----

# With MORVALE_SOAK_SHOTS set, the middle round leaves pictures of what it did.
shoot() {
    if [[ -n ${MORVALE_SOAK_SHOTS:-} && $1 == "$middle_round" ]]; then
        mkdir -p "$MORVALE_SOAK_SHOTS"
        import -window "$window" "$MORVALE_SOAK_SHOTS/round-$1-$2.png"
    fi
}

round() {
    local n=$1
    # Small rations on landscapes with food make long runs, which Stop ends; ration 30 on
    # poor ones ends at once. Every landscape and every move rule comes round in turn.
    local rations=(1 3 30 5 2)
    type_into "${ration[@]}" "${rations[n % ${#rations[@]}]}"
    type_into "${population[@]}" $((10 + (n * 7) % 41))
    choose "${resources[@]}" $((n % 15))
    choose "${moves[@]}" $((n % 8))

    click "${start[@]}" 0.8
    shoot "$n" running
    click "${pause[@]}"
    shoot "$n" paused
    click "${step[@]}"
    click "${resume[@]}"
    if ((n % 2 == 0)); then
        click "${delay_high[@]}"
    else
        click "${delay_low[@]}"
    fi
    click "${resume[@]}"
    click "${find_agents[@]}" 0.8
    shoot "$n" finding-agents
    click "${find_agents[@]}"
    click "${stop[@]}"
    # Stop on a paused run takes effect once it is resumed.
    click "${resume[@]}" 0.4
    click "${clear_screen[@]}"

    click "${sweep_start[@]}" 1.2
    shoot "$n" sweep
    click "${sweep_stop[@]}" 0.4
    click "${clear_screen[@]}"
}

# Every landscape once, before the first measurement: those that are computed once per program
# keep their grids from then on, which is not growth.
warm_up() {
    type_into "${ration[@]}" 30
    for ((landscape = 0; landscape < 15; landscape++)); do
        choose "${resources[@]}" "$landscape"
        click "${start[@]}"
        click "${stop[@]}" 0.1
        click "${resume[@]}" 0.1
    done
    check_no_error_box warm-up
    check_nothing_runs warm-up
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'
}

# ---- The soak ----

if ((rounds_wanted > 0)); then
    echo "soak: $binary for $rounds_wanted rounds, window $window, pid $pid"
else
    echo "soak: $binary for $seconds s, window $window, pid $pid"
fi
begin=$(date +%s)
warm_up
echo "soak: warmed up in $(($(date +%s) - begin)) s; RSS $(rss_kb) kB"
middle_round=$((rounds_wanted > 0 ? rounds_wanted / 2 : seconds / 24))
rss=()
n=0
more_rounds() {
    if ((rounds_wanted > 0)); then
        ((n < rounds_wanted))
    else
        ((n < 3 || $(date +%s) - begin < seconds))
    fi
}
while more_rounds; do
    round "$n"
    check_no_error_box "$n"
    check_nothing_runs "$n"
    check_responds "$n"
    sleep 0.5
    cpu=$(cpu_percent)
    ((cpu < 30)) || fail "round $n: the program uses $cpu% of a core while idle"
    rss+=("$(rss_kb)")
    echo "soak: round $n: RSS ${rss[-1]} kB, idle CPU $cpu%"
    n=$((n + 1))
done

# ---- Close as a window manager would, and wait for the end ----

"$python" - "$window" <<'PY'
import sys
from Xlib import X, display, protocol

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1]))
request = protocol.event.ClientMessage(
    window=window,
    client_type=screen.intern_atom("WM_PROTOCOLS"),
    data=(32, [screen.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
)
window.send_event(request, event_mask=X.NoEventMask)
screen.flush()
PY
closed_at=$(date +%s%N)
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "the program still runs a minute after its window was closed"
fi
status=0
wait "$pid" || status=$?
pid=""
close_ms=$((($(date +%s%N) - closed_at) / 1000000))

# ---- Verdict ----

rounds=${#rss[@]}
third=$((rounds / 3))
first=$(printf '%s\n' "${rss[@]:0:third}" | median)
last=$(printf '%s\n' "${rss[@]:rounds-third}" | median)
growth=$((last - first))
margin=${MORVALE_SOAK_MARGIN_KB:-15360}
echo "soak: $rounds rounds in $(($(date +%s) - begin)) s"
echo "soak: RSS first ${rss[0]} kB, last ${rss[-1]} kB, peak $(printf '%s\n' "${rss[@]}" | sort -n | tail -n 1) kB"
echo "soak: median RSS of the first $third rounds $first kB, of the last $third rounds $last kB (growth $growth kB, allowed $margin kB)"
echo "soak: exit status $status, $close_ms ms after the close request"
((status == 0)) || fail "the program exited with $status"
((growth <= margin)) || fail "memory grew by $growth kB from the first third to the last"
echo "soak: PASS"
