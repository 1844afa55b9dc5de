#!/usr/bin/env bash
# Screenshots of the window on a virtual screen: at start, with the landscape list open, during
# a run on the Cone landscape and after Stop, after a sweep, and the Series view below the
# window during a run; then the lab on a store of the template plan (with series): its plots at
# the lab's smallest and largest sizes, a run double-clicked into the main window with its seed
# fixed, and a tooltip of the main window; last the lab during a search it runs (the search plan
# and its convergence plot) and the front of a finished search of two objectives. Builds
# nothing; the lab's settings live in a temporary folder, not the user's.
# Usage: scripts/screenshots.sh <path of the built morvale> <output folder> [<morvale-cli>]
# (morvale-cli: by default beside morvale, or in the build tree's cli folder)
# Needs xvfb-run (xvfb, xauth), xdotool and imagemagick's import.
set -euo pipefail

if [[ $# -ne 2 && $# -ne 3 ]]; then
    echo "usage: $0 <path of the built morvale> <output folder> [<morvale-cli>]" >&2
    exit 2
fi
binary=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
cli=${3:-}
if [[ -z "$cli" ]]; then
    for candidate in "$(dirname "$binary")/morvale-cli" "$(dirname "$binary")/../cli/morvale-cli"; do
        [[ -x "$candidate" ]] && cli=$candidate && break
    done
fi
cli=$(realpath "$cli")

# Start again inside a virtual X server; the rest of the script runs there.
if [[ -z "${MORVALE_SCREENSHOTS_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        env MORVALE_SCREENSHOTS_DISPLAY=1 "$0" "$binary" "$out" "$cli"
fi

MORVALE_MUTE=1 "$binary" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^ Morvale 7\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
if [[ -z "$window" ]]; then
    echo "$0: the window ' Morvale 7' did not appear" >&2
    exit 1
fi
sleep 1

shot() { import -window "$window" "$out/$1.png"; echo "$out/$1.png"; }
# Pop-ups and dialogs are windows of their own: take the screen around the main window.
screen_shot() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "$((WIDTH + 200))x$((HEIGHT + 200))+$X+$Y" +repage "$out/$1.png"
    echo "$out/$1.png"
}
# Client coordinates of the window, as in the layout table.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
type_into() {
    click "$1" "$2"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "$3"
    sleep 0.3
}

shot 1-start

# The landscape list: open it for a look, close it, then step down to " Cone", the 8th item.
click 508 325
screen_shot 2-landscapes-open
xdotool key Escape
sleep 0.2
for _ in $(seq 8); do
    xdotool key Down
    sleep 0.05
done

type_into 28 540 5        # ration
type_into 356 540 50      # population
type_into 652 89 10       # delay in milliseconds, so that the run can be watched

click 491 40              # Start
sleep 2
shot 3-during-run
click 803 40              # Stop
sleep 1
shot 4-after-stop

click 796 300             # Save Resource
if xdotool search --name "^Save Resource Grid\$" >/dev/null 2>&1; then
    echo "save dialog: 'Save Resource Grid' is open"
else
    echo "save dialog: no window titled 'Save Resource Grid'" >&2
fi
screen_shot 5-save-dialog
xdotool key Escape
sleep 0.3

# A short sweep: increment 1, so every ration takes one run; the histogram is drawn over the
# frame of reference dots where the landscape was.
type_into 736 443 1       # Increment on ... occurrences
click 675 404             # Multiple Runs: Start
sleep 8
shot 6-after-sweep

# The Series view, opened by its button, below the window; a run at full speed, paused on its
# way (a fast machine may have ended it by then, which shows the whole run instead).
type_into 652 89 0        # no delay
type_into 28 540 1        # ration
type_into 356 540 10      # population
click 792 516             # Series
series=$(xdotool search --name "^Morvale: Series\$" | head -n 1)
xdotool mousemove --window "$window" 491 40 click 1 sleep 0.08 mousemove --window "$window" 571 40 click 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$Y
left=$X
eval "$(xdotool getwindowgeometry --shell "$series")"
import -window root -crop "${WIDTH}x$((Y + HEIGHT - top))+$left+$top" +repage "$out/7-series-view.png"
echo "$out/7-series-view.png"

# The lab, opening the store it remembers: the template plan with a series every 1,000
# iterations, run by the command line into a folder of its own.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
labdata=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$labdata"' EXIT
mkdir -p "$labdata/config/Morvale"
"$cli" experiment --template >"$labdata/plan.toml"
printf '\n[record]\nevery = 1000\n' >>"$labdata/plan.toml"
"$cli" experiment "$labdata/plan.toml" --quiet >/dev/null
printf '[General]\nrecentStores=%s\n' "$labdata/plan.sqlite" >"$labdata/config/Morvale/lab.conf"
XDG_CONFIG_HOME="$labdata/config" MORVALE_MUTE=1 "$binary" --lab &
pid=$!
lab=""
for _ in $(seq 100); do
    lab=$(xdotool search --name "^Morvale: Lab\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$lab" ]] && break
    sleep 0.1
done
window=$(xdotool search --name "^ Morvale 7\$" | head -n 1)
sleep 2
lab_shot() { import -window "$lab" "$out/$1.png"; echo "$out/$1.png"; }
xdotool windowmove "$lab" 0 0
# The smallest lab (its minimum size: Xvfb has no window manager to hold it there), then the
# largest the screen holds; the efficiency plot,
# then the series plot (the second tab of the plots, right of "Efficiency").
xdotool windowsize "$lab" 960 680
sleep 1.5
lab_shot 8-lab-plots-smallest
eval "$(xdotool getwindowgeometry --shell "$lab")"
xdotool mousemove --window "$lab" $((WIDTH * 73 / 100)) 142 click 1
sleep 1
lab_shot 9-lab-series-smallest
xdotool windowsize "$lab" 1280 1000
sleep 1.5
lab_shot 10-lab-series-largest
eval "$(xdotool getwindowgeometry --shell "$lab")"
xdotool mousemove --window "$lab" $((WIDTH * 66 / 100)) 142 click 1
sleep 1
lab_shot 11-lab-plots-largest

# A run double-clicked in the results table opens in the main window with its seed fixed.
xdotool mousemove --window "$lab" 120 152 click --repeat 2 --delay 80 1
sleep 1.5
xdotool windowraise "$window"
sleep 0.5
shot 12-seed-fixed-by-the-lab

# A tooltip: the mouse resting on Find Agents.
xdotool mousemove --window "$window" 755 88
sleep 2.5
screen_shot 13-tooltip-find-agents

# A search in the lab: the command line's template search plan, opened as the last plan, run
# with Start on two workers and taken while it goes (its convergence plot, its generations).
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
"$cli" experiment --template search >"$labdata/search.toml"
printf '[General]\nrecentPlans=%s\n' "$labdata/search.toml" >"$labdata/config/Morvale/lab.conf"
start_lab() {
    XDG_CONFIG_HOME="$labdata/config" MORVALE_MUTE=1 "$binary" --lab &
    pid=$!
    lab=""
    for _ in $(seq 100); do
        lab=$(xdotool search --name "^Morvale: Lab\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$lab" ]] && break
        sleep 0.1
    done
    sleep 2
    xdotool windowmove "$lab" 0 0
    xdotool windowsize "$lab" 1280 1000
    sleep 1.5
}
start_lab
lab_shot 14-lab-search-plan
xdotool mousemove --window "$lab" 88 915 click 1   # Workers
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 2
xdotool key Tab
sleep 0.3
xdotool mousemove --window "$lab" 427 915 click 1  # Start
sleep 4
lab_shot 15-lab-search-running
sleep 15

# The front of a search of two objectives, run by the command line and opened as a store.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
cat >"$labdata/front.toml" <<'PLAN'
[experiment]
seed = 7
max_iterations = 20000
[factors]
landscape = "patches"
ration = { from = 1, to = 30 }
population = { from = 1, to = 40 }
patches = { from = 1, to = 10 }
[search]
maximise = "efficiency"
minimise = "mean_survival"
generations = 5
generation_size = 16
replicates = 3
recheck = 5
recheck_replicates = 6
seed = 2
PLAN
"$cli" experiment "$labdata/front.toml" --quiet >/dev/null
printf '[General]\nrecentStores=%s\n' "$labdata/front.sqlite" >"$labdata/config/Morvale/lab.conf"
start_lab
xdotool mousemove --window "$lab" 986 142 click 1  # the Front tab of the plots
sleep 1
lab_shot 16-lab-search-front
