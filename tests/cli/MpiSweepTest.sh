#!/usr/bin/env bash
# An independent sweep over two MPI ranks gives the same runs, byte for byte, as one thread.
# Usage: MpiSweepTest.sh <mpiexec> <morvale-cli>
set -euo pipefail
mpiexec=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options=(sweep --independent --landscape cone --increment 2 --seed 3)
"$cli" "${options[@]}" --jobs 1 --runs-csv "$work/threads.csv" --save-statistics "$work/threads.dat" >/dev/null

launcher=("$mpiexec" --oversubscribe -np 2)
if [[ $(id -u) -eq 0 ]]; then
    launcher+=(--allow-run-as-root)
fi
"${launcher[@]}" "$cli" "${options[@]}" --runs-csv "$work/ranks.csv" \
    --save-statistics "$work/ranks.dat" >"$work/ranks.out"

cmp "$work/threads.csv" "$work/ranks.csv"
cmp "$work/threads.dat" "$work/ranks.dat"
rows=$(($(wc -l <"$work/ranks.csv") - 1))
if ((rows < 100)); then
    echo "expected at least 100 runs, found $rows" >&2
    exit 1
fi
echo "2 ranks and 1 thread agree on $rows runs"
