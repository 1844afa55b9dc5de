#!/usr/bin/env bash
# A search killed with SIGKILL after some generations and run again gives the evaluations and
# the re-checked best of an uninterrupted one, computing only the runs the store lacked.
# Usage: SearchResumeTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/search.toml" <<'PLAN'
[experiment]
seed = 11
max_iterations = 20000
[factors]
landscape = "cone"
ration = { from = 1, to = 20 }
population = { from = 1, to = 50 }
[search]
maximise = "efficiency"
evaluations = 800
generation_size = 16
replicates = 3
recheck = 4
recheck_replicates = 8
seed = 2
PLAN

tables() { echo --evaluations-csv "$work/$1-evaluations.csv" --best-csv "$work/$1-best.csv"; }
evaluated() { sqlite3 "$1" "SELECT count(*) FROM search_evaluations" 2>/dev/null || echo 0; }

# shellcheck disable=SC2046 # the file options are split on purpose
whole=$("$cli" experiment "$work/search.toml" --store "$work/whole.sqlite" --jobs 1 \
    --quiet $(tables whole))

# Killed once its table holds a few generations and before the last: waiting on the store
# rather than on the clock keeps the test meaningful on a fast engine and a busy machine alike.
# A try that ends before the kill is made again.
for attempt in 1 2 3 4 5; do
    rm -f "$work"/killed.sqlite*
    "$cli" experiment "$work/search.toml" --store "$work/killed.sqlite" --jobs 1 --quiet \
        >/dev/null &
    pid=$!
    for _ in $(seq 2000); do
        if [[ $(evaluated "$work/killed.sqlite") -ge 64 ]] || ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.005
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [[ $(evaluated "$work/killed.sqlite") -lt 800 ]]; then
        break
    fi
    echo "attempt $attempt: the search ended before the kill" >&2
done
before=$(evaluated "$work/killed.sqlite")
[[ $before -ge 16 && $before -lt 800 ]] || { echo "no kill mid-search ($before)" >&2; exit 1; }
# shellcheck disable=SC2046
resumed=$("$cli" experiment "$work/search.toml" --store "$work/killed.sqlite" --jobs 1 \
    --quiet $(tables resumed))
for table in evaluations best; do
    cmp "$work/whole-$table.csv" "$work/resumed-$table.csv"
done
computed() { sed -n 's/.* evaluations, \([0-9]*\) runs computed, \([0-9]*\) reused.*/\1 \2/p' <<<"$1"; }
read -r whole_computed _ <<<"$(computed "$whole")"
read -r resumed_computed resumed_reused <<<"$(computed "$resumed")"
# Only what the store lacked: the resumed search reuses what the killed one stored and computes
# the rest, and the two make up the runs of one whole search.
[[ $resumed_reused -gt 0 && $((resumed_computed + resumed_reused)) -eq $whole_computed ]]
echo "killed after $before of 800 evaluations; resumed with $resumed_computed runs computed," \
    "$resumed_reused reused, as the whole search's $whole_computed"

# The search methods come from a module, loaded at the first search: without it, a search says
# what it needs and fails, and everything else still runs.
mkdir "$work/alone"
cp "$cli" "$work/alone/"
"$work/alone/morvale-cli" run --landscape cone --seed 1 | grep -q '^efficiency ' ||
    { echo "morvale-cli alone could not run" >&2; exit 1; }
code=0
"$work/alone/morvale-cli" experiment "$work/search.toml" --store "$work/alone/s.db" --quiet \
    >/dev/null 2>"$work/alone-err" || code=$?
[[ $code -eq 1 ]] || { echo "a search without the module gave exit code $code" >&2; exit 1; }
grep -qF "Searches need morvale-cli-search.so, which is not installed" "$work/alone-err" ||
    { echo "a search without the module gave: $(cat "$work/alone-err")" >&2; exit 1; }
echo "without its module a search says what it needs"
