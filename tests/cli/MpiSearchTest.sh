#!/usr/bin/env bash
# A search over three MPI ranks (a manager and two workers) gives the same evaluations and the
# same re-checked front, byte for byte, as one thread and as two; bad input ends it with exit
# code 2. Usage: MpiSearchTest.sh <mpiexec> <morvale-cli>
set -euo pipefail
mpiexec=$1
cli=$2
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
minimise = "iterations"
evaluations = 96
generation_size = 16
replicates = 2
recheck = 4
recheck_replicates = 3
seed = 6
PLAN

tables() { echo --evaluations-csv "$work/$1-evaluations.csv" --best-csv "$work/$1-best.csv"; }

# shellcheck disable=SC2046 # the file options are split on purpose
"$cli" experiment "$work/search.toml" --store "$work/one.sqlite" --jobs 1 --quiet \
    $(tables one) >/dev/null
# shellcheck disable=SC2046
"$cli" experiment "$work/search.toml" --store "$work/two.sqlite" --jobs 2 --quiet \
    $(tables two) >/dev/null
launcher=("$mpiexec" --oversubscribe -np 3)
if [[ $(id -u) -eq 0 ]]; then
    launcher+=(--allow-run-as-root)
fi
# shellcheck disable=SC2046
"${launcher[@]}" "$cli" experiment "$work/search.toml" --store "$work/ranks.sqlite" --quiet \
    $(tables ranks) >"$work/ranks.out"
for table in evaluations best; do
    cmp "$work/one-$table.csv" "$work/two-$table.csv"
    cmp "$work/one-$table.csv" "$work/ranks-$table.csv"
done
grep -q "search: 96 evaluations" "$work/ranks.out"
echo "1 thread, 2 threads and 3 ranks agree on $(($(wc -l <"$work/one-evaluations.csv") - 1)) evaluations"

mkdir "$work/folder.sqlite"
set +e
"${launcher[@]}" "$cli" experiment "$work/search.toml" --store "$work/folder.sqlite" --quiet \
    >"$work/bad.out" 2>&1
code=$?
set -e
if [[ $code -ne 2 ]]; then
    echo "a search into a folder under mpirun ended with $code, not 2:" >&2
    cat "$work/bad.out" >&2
    exit 1
fi
echo "a store that cannot be opened ends every rank with 2"
