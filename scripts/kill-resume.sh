#!/usr/bin/env bash
# Kill and resume under fire: runs a plan of short runs into a run store, kills the experiment
# with SIGKILL at moments drawn from a fixed seed (at once, while the store is being made and
# its first rows committed, anywhere, and near the end), resumes it each time until it
# finishes, and compares the finished store's rows with those of an uninterrupted run: every
# column but the wall time, row by row. A round that finishes before the kills are used up is
# compared and a new one started from an empty store. The same with --jobs 2, and under mpirun
# with 3 ranks, killing the manager rank and, separately, a worker rank: that job must end with
# an error (a 120-second timeout detects a hang; it is not a measure of speed), and the store
# must then resume, under mpirun or on threads, to the same rows.
#
# Usage: scripts/kill-resume.sh [kills] [runs]
#        scripts/kill-resume.sh 50 2000    the long form (the default)
#        scripts/kill-resume.sh 4 200      the short form that ctest runs
# `kills` is the number of kills that land with --jobs 1, and again with --jobs 2; under mpirun
# each rank kind is killed kills/25 times (at least once). `runs` is rounded up to a multiple of
# the plan's 40 points.
#
# Fails (exit 1) when a row is lost, differs or is extra, when a resume fails (a store left
# locked or broken), when the store's integrity check fails, or when an MPI job outlives its
# killed rank. Where a kill lands depends on the machine's speed; the verdict does not.
# Environment:
#   MORVALE_CLI         the program (default build/release/cli/morvale-cli)
#   MORVALE_MPIEXEC     mpiexec for the MPI part (default: mpiexec on PATH; "none" skips it)
#   MORVALE_KILL_SEED   seed of the kill moments (default 1)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kills=${1:-50}
runs=${2:-2000}
if ! [[ $kills =~ ^[0-9]+$ && $runs =~ ^[0-9]+$ ]] || ((kills < 1 || runs < 1)); then
    echo "usage: $0 [kills] [runs]" >&2
    exit 2
fi
cli=$(realpath "${MORVALE_CLI:-$root/build/release/cli/morvale-cli}")
if [[ ! -x $cli ]]; then
    echo "$0: no program at $cli (build morvale-cli, or set MORVALE_CLI)" >&2
    exit 2
fi
mpiexec=${MORVALE_MPIEXEC:-$(command -v mpiexec || echo none)}
hang_limit=120

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# 40 points of short runs: a few milliseconds each.
points=40
replicates=$(((runs + points - 1) / points))
runs=$((replicates * points))
cat >"$work/plan.toml" <<PLAN
[experiment]
seed = 11
replicates = $replicates
max_iterations = 1000
[factors]
landscape = ["cone", "funnel", "sine", "random"]
move = ["maximum-food", "random"]
ration = [2, 8, 30, 60, 90]
population = 10
PLAN

# The kill moments: a fixed linear congruential sequence, the same on every machine and shell.
state=${MORVALE_KILL_SEED:-1}
draw() { # draw N: sets `drawn` to a number from 0 to N-1
    state=$(((state * 1103515245 + 12345) % 2147483648))
    drawn=$(((state / 65536) % $1))
}
milliseconds() { date +%s%3N; }
pause_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# A store's rows without the wall time (the last column), one per line, header dropped.
rows_of() { tail -n +2 "$1" | sed 's/,[^,]*$//' | sort; }

# Compares a store's rows with the reference; prints the counts, fails on any difference.
lost_total=0
differ_total=0
compare_store() { # compare_store STORE LABEL
    "$cli" export "$1" --csv "$work/check.csv" >/dev/null
    rows_of "$work/check.csv" >"$work/check.rows"
    local counts
    counts=$(awk -F, '
        NR == FNR { want[$1 "," $2] = $0; next }
        { key = $1 "," $2; if (key in want) { if (want[key] != $0) differ++; seen[key] = 1 }
          else extra++ }
        END { for (key in want) if (!(key in seen)) lost++
              printf "%d %d %d\n", lost, differ, extra }' "$work/reference.rows" "$work/check.rows")
    local lost differ extra
    read -r lost differ extra <<<"$counts"
    echo "  $2: $(wc -l <"$work/check.rows") rows, $lost lost, $differ differ, $extra extra"
    lost_total=$((lost_total + lost))
    differ_total=$((differ_total + differ + extra))
    if ((lost + differ + extra > 0)); then
        diff "$work/reference.rows" "$work/check.rows" | head -20 >&2
        echo "$0: $2: the resumed store does not hold the uninterrupted run's rows" >&2
        exit 1
    fi
    # Not left locked, not broken: a writer can take it, and SQLite finds it whole.
    if [[ -x /usr/bin/python3 ]]; then
        /usr/bin/python3 - "$1" <<'CHECK'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=0, isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "integrity check failed"
db.execute("ROLLBACK")
CHECK
    fi
}

# The uninterrupted run, on one thread; and on two, which must agree with it. Their times only
# place the kills.
declare -A whole_ms
started=$(milliseconds)
"$cli" experiment "$work/plan.toml" --store "$work/reference.sqlite" --jobs 1 --quiet \
    --csv "$work/reference.csv" >/dev/null
whole_ms[1]=$(($(milliseconds) - started))
rows_of "$work/reference.csv" >"$work/reference.rows"
if [[ $(wc -l <"$work/reference.rows") -ne $runs ]]; then
    echo "$0: the uninterrupted run stored $(wc -l <"$work/reference.rows") of $runs rows" >&2
    exit 1
fi
started=$(milliseconds)
"$cli" experiment "$work/plan.toml" --store "$work/two.sqlite" --jobs 2 --quiet >/dev/null
whole_ms[2]=$(($(milliseconds) - started))
compare_store "$work/two.sqlite" "uninterrupted on two threads"
echo "plan of $runs runs; uninterrupted: ${whole_ms[1]} ms on one thread, ${whole_ms[2]} ms on two"

# How long the rest of the experiment in STORE may take on JOBS threads, from its stored rows:
# an estimate that only places the kills.
remaining_ms() { # remaining_ms STORE JOBS
    local done=0
    if [[ -e $1 ]] && "$cli" export "$1" --csv "$work/progress.csv" >/dev/null 2>&1; then
        done=$(($(wc -l <"$work/progress.csv") - 1))
    fi
    echo $((${whole_ms[$2]} * (runs - done) / runs + 10))
}

# Where the next kill lands, in milliseconds after the start (sets `delay` and `kind_name`):
# tries 1 to 3 at once, among the first commits and near the end; then drawn: a tenth at once, a fifth among the first commits,
# four tenths anywhere, three tenths near the end.
kill_delay() { # kill_delay INDEX REMAINING_MS
    local kind
    case $1 in
    1) kind=0 ;;
    2) kind=1 ;;
    3) kind=9 ;;
    *)
        draw 10
        kind=$drawn
        ;;
    esac
    if ((kind == 0)); then
        delay=0 kind_name="at once"
    elif ((kind <= 2)); then
        draw 30
        delay=$((drawn + 1)) kind_name="first commits"
    elif ((kind <= 6)); then
        draw "$2"
        delay=$drawn kind_name="anywhere"
    else
        draw 20
        delay=$(($2 * (85 + drawn) / 100)) kind_name="near the end"
    fi
}

# Kill, resume, kill ... with --jobs JOBS until KILLS kills have landed (or three times as many
# have been tried), then finishes the round uninterrupted.
under_fire() { # under_fire JOBS KILLS
    local jobs=$1 wanted=$2 landed=0 tried=0 finished=0 round=1 store=$work/fire.sqlite
    rm -f "$store"*
    while ((landed < wanted && tried < 3 * wanted)); do
        tried=$((tried + 1))
        kill_delay "$tried" "$(remaining_ms "$store" "$jobs")"
        "$cli" experiment "$work/plan.toml" --store "$store" --jobs "$jobs" --quiet \
            >"$work/attempt.out" 2>"$work/attempt.err" &
        local pid=$!
        pids=("$pid")
        pause_ms "$delay"
        kill -KILL "$pid" 2>/dev/null || true
        local code=0
        wait "$pid" 2>/dev/null || code=$?
        pids=()
        echo "    try $tried: SIGKILL after $delay ms ($kind_name): $( ((code == 137)) &&
            echo landed || echo "came after the end")"
        if ((code == 137)); then
            landed=$((landed + 1))
        elif ((code == 0)); then
            # The experiment finished before the kill: the round is over.
            finished=$((finished + 1))
            compare_store "$store" "jobs $jobs, round $round (finished before kill $tried)"
            round=$((round + 1))
            rm -f "$store"*
        else
            echo "$0: a resume with --jobs $jobs ended with code $code after $landed kills:" >&2
            cat "$work/attempt.err" >&2
            exit 1
        fi
    done
    "$cli" experiment "$work/plan.toml" --store "$store" --jobs "$jobs" --quiet >/dev/null
    compare_store "$store" "jobs $jobs, round $round (finished after the last kill)"
    echo "jobs $jobs: $landed SIGKILLs landed of $tried tried; $round rounds compared"
    landed_total=$((landed_total + landed))
}

landed_total=0
under_fire 1 "$kills"
under_fire 2 "$kills"

# One MPI job of 3 ranks whose rank RANK (0 the manager, 1 a worker) is killed; the job must end
# with an error, leave no rank behind, and its store resume under RESUME (mpi or threads).
mpi_launch() { # mpi_launch STORE [PID FILE PREFIX]
    local launcher=(timeout --verbose --kill-after=10 "$hang_limit" "$mpiexec" --oversubscribe -np 3)
    if [[ $(id -u) -eq 0 ]]; then
        launcher+=(--allow-run-as-root)
    fi
    # Each rank writes its process id to PREFIX.RANK before it becomes morvale-cli.
    # shellcheck disable=SC2016 # expanded by the rank's shell
    "${launcher[@]}" sh -c 'echo $$ >"$0.${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-x}}"; exec "$@"' \
        "${2:-$work/rank}" "$cli" experiment "$work/plan.toml" --store "$1" --quiet
}

# Whether process PID still runs, given it 10 s to go. A rank that mpirun has ended may stay a
# zombie where nothing reaps orphans (as in some containers): that one is not running.
running() { # running PID
    for _ in $(seq 100); do
        local state
        state=$(ps -o stat= -p "$1" 2>/dev/null || true)
        if [[ -z $state || $state == Z* ]]; then
            return 1
        fi
        sleep 0.1
    done
    return 0
}

mpi_under_fire() { # mpi_under_fire RANK RESUME
    local rank=$1 resume=$2 store=$work/mpi.sqlite code
    for _ in 1 2 3 4; do
        rm -f "$store"* "$work"/rank.*
        mpi_launch "$store" >"$work/mpi.out" 2>"$work/mpi.err" &
        local job=$!
        pids=("$job")
        # Once the manager has opened the store, every rank is past its start.
        while [[ ! -e $store-wal || ! -s $work/rank.$rank ]] && kill -0 "$job" 2>/dev/null; do
            sleep 0.01
        done
        draw "${whole_ms[2]}"
        pause_ms "$drawn"
        local victim
        victim=$(cat "$work/rank.$rank" 2>/dev/null || echo "")
        if [[ -n $victim ]]; then
            kill -KILL "$victim" 2>/dev/null || true
        fi
        code=0
        wait "$job" 2>/dev/null || code=$?
        pids=()
        if grep -q "^timeout: sending signal" "$work/mpi.err"; then
            echo "$0: mpirun still ran ${hang_limit} s after rank $rank was killed" >&2
            cat "$work/mpi.err" >&2
            exit 1
        fi
        for file in "$work"/rank.*; do
            if running "$(cat "$file")"; then
                echo "$0: a rank ($file) outlived the job whose rank $rank was killed" >&2
                exit 1
            fi
        done
        if ((code != 0)); then
            break
        fi
        echo "  mpi: the job finished before rank $rank was killed; again"
        draw 1 # a new moment next time
    done
    if ((code == 0)); then
        echo "  mpi: the job finished before every kill of rank $rank; its store is still compared"
    else
        echo "  mpi: killed rank $rank; mpirun ended with code $code"
    fi
    if [[ $resume == mpi ]]; then
        mpi_launch "$store" "$work/resumed" >/dev/null
    else
        "$cli" experiment "$work/plan.toml" --store "$store" --jobs 2 --quiet >/dev/null
    fi
    compare_store "$store" "mpi, rank $rank killed, resumed on $resume"
}

if [[ $mpiexec != none ]]; then
    mpi_kills=$((kills / 25 > 1 ? kills / 25 : 1))
    for ((k = 1; k <= mpi_kills; ++k)); do
        if ((k % 2 == 1)); then
            mpi_under_fire 0 mpi
            mpi_under_fire 1 threads
        else
            mpi_under_fire 0 threads
            mpi_under_fire 1 mpi
        fi
    done
else
    echo "mpi: skipped (no mpiexec)"
fi

echo "kill and resume: $landed_total SIGKILLs on threads, $lost_total rows lost, $differ_total" \
    "rows differ, every store whole and unlocked"
