#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, sanitizers) and runs every target that has a seed corpus
# in fuzz/corpus/<target>/, over that corpus plus the inputs that once found a fault
# (fuzz/regressions/<target>/).
#
#   scripts/fuzz.sh                 the fixed form, as the test command runs it: seed 1 and a
#                                   fixed number of runs per target, so the outcome depends on
#                                   the code alone, never on the machine's speed or load
#   scripts/fuzz.sh --minutes M     the long form: M minutes per target from a random seed;
#                                   what it finds is kept in build/fuzz/findings/<target>/
#
# An input that finds a fault belongs in fuzz/regressions/<target>/ once the fault is mended,
# so that the fixed form runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=""
case "${1:-}" in
  "") ;;
  --minutes) minutes="${2:?--minutes needs a number}" ;;
  *) echo "usage: scripts/fuzz.sh [--minutes M]" >&2; exit 2 ;;
esac

scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Runs per target in the fixed form; each takes well under a minute on the build machine.
declare -A fixedRuns=([StrToIntFuzz]=1000000 [PictureFuzz]=20000 [CommandLineFuzz]=3000
  [PlanFuzz]=20000 [StoreFuzz]=10000)
defaultRuns=10000

status=0
for corpus in fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  binary="build/fuzz/fuzz/$target"
  regressions="fuzz/regressions/$target"
  mkdir -p "$regressions"
  # libFuzzer adds what it finds to its first folder: a scratch copy, never the checked-in one.
  work="build/fuzz/work/$target"
  rm -rf "$work"
  mkdir -p "$work" "build/fuzz/findings/$target"
  cp -r "$corpus". "$work/"
  if [ -n "$minutes" ]; then
    mode=(-seed=0 -max_total_time=$((minutes * 60)) -timeout=10)
    echo "== $target: $minutes min, random seed"
  else
    runs="${fixedRuns[$target]:-$defaultRuns}"
    # The timeout only tells a hang from slow work here, so it is generous: a loaded machine
    # must not change the outcome. Without -reload=0 libFuzzer rereads its folder every second,
    # and what it tries next would depend on the machine's speed.
    mode=(-seed=1 -runs="$runs" -reload=0 -timeout=300)
    echo "== $target: $runs runs from seed 1"
  fi
  log="build/fuzz/$target.log"
  if ! "$binary" "${mode[@]}" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/findings/$target/" "$work" "$regressions" 2>"$log"; then
    status=1
    tail -n 40 "$log"
  else
    grep -E 'stat::number_of_executed_units|stat::new_units_added' "$log" || true
  fi
done
exit $status
