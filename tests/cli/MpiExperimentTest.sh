#!/usr/bin/env bash
# An experiment over three MPI ranks (a manager and two workers) stores the same rows, byte for
# byte but the wall times, as one thread, and the same series and agent records as one thread
# and as two. Usage: MpiExperimentTest.sh <mpiexec> <morvale-cli>
set -euo pipefail
mpiexec=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/plan.toml" <<'PLAN'
[experiment]
seed = 31
replicates = 3
max_iterations = 3000
[factors]
landscape = ["cone", "random", "noisy-sine"]
move = ["maximum-food", "daily-in-out-max"]
ration = [2, 6, 20, 50]
population = [1, 10]
[record]
every = 250
agents = true
PLAN

observations() { echo --series-csv "$work/$1-series.csv" --agents-csv "$work/$1-agents.csv"; }

# shellcheck disable=SC2046 # the file options are split on purpose
"$cli" experiment "$work/plan.toml" --store "$work/threads.sqlite" --jobs 1 --quiet \
    --csv "$work/threads.csv" $(observations threads) >/dev/null
# shellcheck disable=SC2046
"$cli" experiment "$work/plan.toml" --store "$work/two.sqlite" --jobs 2 --quiet \
    $(observations two) >/dev/null

launcher=("$mpiexec" --oversubscribe -np 3)
if [[ $(id -u) -eq 0 ]]; then
    launcher+=(--allow-run-as-root)
fi
# shellcheck disable=SC2046
"${launcher[@]}" "$cli" experiment "$work/plan.toml" --store "$work/ranks.sqlite" --quiet \
    --csv "$work/ranks.csv" $(observations ranks) >"$work/ranks.out"

# Every column but the wall time, found by its name.
wall=$(head -1 "$work/threads.csv" | tr ',' '\n' | grep -nx wall_seconds | cut -d: -f1)
cmp <(cut -d, --complement -f"$wall" "$work/threads.csv") \
    <(cut -d, --complement -f"$wall" "$work/ranks.csv")
grep -q "144 computed, 0 reused" "$work/ranks.out"
echo "3 ranks and 1 thread agree on $(($(wc -l <"$work/ranks.csv") - 1)) runs"
for table in series agents; do
    cmp "$work/threads-$table.csv" "$work/two-$table.csv"
    cmp "$work/threads-$table.csv" "$work/ranks-$table.csv"
done
echo "1 thread, 2 threads and 3 ranks agree on $(($(wc -l <"$work/ranks-series.csv") - 1)) series rows"

# Bad input ends every rank with exit code 2: a plan every rank reads, and a store that only the
# manager opens (the workers hear that it could not start).
printf '[factors]\nration = 101\n' >"$work/bad.toml"
mkdir "$work/folder.sqlite"
for arguments in "$work/bad.toml" "$work/plan.toml --store $work/folder.sqlite"; do
    set +e
    # shellcheck disable=SC2086 # the arguments are split on purpose
    "${launcher[@]}" "$cli" experiment $arguments --quiet >"$work/bad.out" 2>&1
    code=$?
    set -e
    if [[ $code -ne 2 ]]; then
        echo "mpirun ... experiment $arguments ended with $code, not 2:" >&2
        cat "$work/bad.out" >&2
        exit 1
    fi
done
echo "bad input under mpirun exits with 2"
