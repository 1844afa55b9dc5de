#!/usr/bin/env bash
# An experiment killed with SIGKILL, or stopped with Ctrl-C (SIGINT), and then resumed holds
# exactly the rows of an uninterrupted one, its runs' series and agent records too. Usage: ExperimentResumeTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/plan.toml" <<'PLAN'
[experiment]
seed = 23
replicates = 40
max_iterations = 20000
[factors]
landscape = ["cone", "funnel", "sine"]
move = ["maximum-food", "random"]
ration = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32]
population = 10
[record]
every = 700
agents = true
PLAN

# Every column but the wall time (the last one).
rows() { cut -d, -f1-24 "$1"; }

# The run rows, series rows and agent records of one store, as <name>.csv, -series.csv, -agents.csv.
observations() { echo --series-csv "$work/$1-series.csv" --agents-csv "$work/$1-agents.csv"; }
same_observations() {
    cmp "$work/whole-series.csv" "$work/$1-series.csv"
    cmp "$work/whole-agents.csv" "$work/$1-agents.csv"
}

# shellcheck disable=SC2046 # the file options are split on purpose
"$cli" experiment "$work/plan.toml" --store "$work/whole.sqlite" --jobs 2 --quiet \
    --csv "$work/whole.csv" $(observations whole) >/dev/null

# SIGKILL once some runs are committed and before the last: the write-ahead log grows with every
# commit (its first pages hold the tables and the plan), so the kill waits until it passes a
# size, plus a few random milliseconds. Waiting on the file rather than on the clock keeps the
# test meaningful on a fast engine and a busy machine alike; a try that still lands before the
# first commit or after the last is made again with the size doubled or halved.
threshold=20000
for attempt in 1 2 3 4 5 6; do
    rm -f "$work"/killed.sqlite*
    "$cli" experiment "$work/plan.toml" --store "$work/killed.sqlite" --jobs 2 --quiet >/dev/null &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        size=$(stat -c %s "$work/killed.sqlite-wal" 2>/dev/null || echo 0)
        if [[ $size -gt $threshold ]]; then
            sleep "0.0$((RANDOM % 5))"
            break
        fi
        sleep 0.005
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    left_lock=$([[ -e $work/killed.sqlite.lock ]] && echo yes || echo no)
    # shellcheck disable=SC2046
    resumed=$("$cli" experiment "$work/plan.toml" --store "$work/killed.sqlite" --jobs 2 \
        --quiet --csv "$work/killed.csv" $(observations killed))
    echo "after SIGKILL at try $attempt (log past $threshold bytes): $resumed"
    if grep -Eq ' [1-9][0-9]* computed, [1-9][0-9]* reused' <<<"$resumed"; then
        # Killed mid-experiment, the writer left its lock file; the resume took it over.
        if [[ $left_lock != yes || -e $work/killed.sqlite.lock ]]; then
            echo "the lock file was not left by the kill and taken over by the resume" >&2
            exit 1
        fi
        break
    fi
    if grep -q ' 0 reused' <<<"$resumed"; then
        threshold=$((threshold * 2))
    else
        threshold=$((threshold / 2))
    fi
    if [[ $attempt -eq 6 ]]; then
        echo "no kill fell inside the experiment" >&2
        exit 1
    fi
done
cmp <(rows "$work/whole.csv") <(rows "$work/killed.csv")
same_observations killed

# SIGINT: runs in flight are stored, exit code 130, a hint how to resume. Sent, like the kill,
# once the log shows committed runs; a try where the experiment finished first is made again.
threshold=20000
for attempt in 1 2 3 4 5 6; do
    rm -f "$work"/stopped.sqlite*
    set +e
    "$cli" experiment "$work/plan.toml" --store "$work/stopped.sqlite" --jobs 2 --quiet \
        >"$work/stopped.out" 2>"$work/stopped.err" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        size=$(stat -c %s "$work/stopped.sqlite-wal" 2>/dev/null || echo 0)
        [[ $size -gt $threshold ]] && break
        sleep 0.005
    done
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
    code=$?
    set -e
    [[ $code -ne 0 ]] && break
    echo "Ctrl-C at try $attempt came after the last run; trying sooner"
    threshold=$((threshold / 2))
done
if [[ $code -ne 130 ]] || ! grep -q "Run the same command again to resume" "$work/stopped.err"; then
    echo "Ctrl-C ended with code $code:" >&2
    cat "$work/stopped.out" "$work/stopped.err" >&2
    exit 1
fi
# shellcheck disable=SC2046
resumed=$("$cli" experiment "$work/plan.toml" --store "$work/stopped.sqlite" --quiet \
    --csv "$work/stopped.csv" $(observations stopped))
echo "after SIGINT: $resumed"
cmp <(rows "$work/whole.csv") <(rows "$work/stopped.csv")
same_observations stopped
[[ $(wc -l <"$work/whole-series.csv") -gt 481 ]] # the header, a row per run and more
echo "killed and interrupted experiments resume to the rows of an uninterrupted one"
