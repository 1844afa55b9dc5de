#!/usr/bin/env bash
# An experiment killed with SIGKILL, or stopped with Ctrl-C (SIGINT), and then resumed holds
# exactly the rows of an uninterrupted one. Usage: ExperimentResumeTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/plan.toml" <<'PLAN'
[experiment]
seed = 23
replicates = 8
max_iterations = 20000
[factors]
landscape = ["cone", "funnel", "sine"]
move = ["maximum-food", "random"]
ration = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32]
population = 10
PLAN

# Every column but the wall time (the last one).
rows() { cut -d, -f1-24 "$1"; }

"$cli" experiment "$work/plan.toml" --store "$work/whole.sqlite" --jobs 2 --quiet \
    --csv "$work/whole.csv" >/dev/null

# SIGKILL at a moment taken at random, then resume. Nothing is committed in the first second,
# and a busy machine may finish first: such a try proves nothing and is made again, later or
# sooner.
delay=1.2
for attempt in 1 2 3 4 5; do
    rm -f "$work"/killed.sqlite*
    "$cli" experiment "$work/plan.toml" --store "$work/killed.sqlite" --jobs 2 --quiet >/dev/null &
    pid=$!
    sleep "$delay" && sleep "0.$((RANDOM % 9))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    resumed=$("$cli" experiment "$work/plan.toml" --store "$work/killed.sqlite" --jobs 2 \
        --quiet --csv "$work/killed.csv")
    echo "after SIGKILL at try $attempt: $resumed"
    if grep -Eq ' [1-9][0-9]* computed, [1-9][0-9]* reused' <<<"$resumed"; then
        break
    fi
    if grep -q ' 0 reused' <<<"$resumed"; then delay=2.5; else delay=0.8; fi
    if [[ $attempt -eq 5 ]]; then
        echo "no kill fell inside the experiment" >&2
        exit 1
    fi
done
cmp <(rows "$work/whole.csv") <(rows "$work/killed.csv")

# SIGINT: runs in flight are stored, exit code 130, a hint how to resume.
set +e
"$cli" experiment "$work/plan.toml" --store "$work/stopped.sqlite" --jobs 2 --quiet \
    >"$work/stopped.out" 2>"$work/stopped.err" &
pid=$!
sleep 1.5
kill -INT "$pid"
wait "$pid"
code=$?
set -e
if [[ $code -ne 130 ]] || ! grep -q "Run the same command again to resume" "$work/stopped.err"; then
    echo "Ctrl-C ended with code $code:" >&2
    cat "$work/stopped.out" "$work/stopped.err" >&2
    exit 1
fi
resumed=$("$cli" experiment "$work/plan.toml" --store "$work/stopped.sqlite" --quiet \
    --csv "$work/stopped.csv")
echo "after SIGINT: $resumed"
cmp <(rows "$work/whole.csv") <(rows "$work/stopped.csv")
echo "killed and interrupted experiments resume to the rows of an uninterrupted one"
