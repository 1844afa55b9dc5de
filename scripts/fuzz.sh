#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, sanitizers) and runs each for a while on a seed corpus
# made here. Usage: scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work="build/fuzz/corpus"
rm -rf "$work"
mkdir -p "$work/numbers" "$work/pictures" "$work/arguments"

# Numbers as typed into the fields.
i=0
for text in "0" " 1" "  -15" "+7" "2147483647" "-2147483648" "2147483648" "1e3" "0x10" \
            "12abc" "" " " "-" $'\t5' "00000000000000000012"; do
  printf '%s' "$text" > "$work/numbers/seed$i"
  i=$((i + 1))
done

# Small pictures of several formats and depths.
convert -size 3x2 xc:red "$work/pictures/red.bmp"
convert -size 5x4 gradient:white-black "$work/pictures/gradient.png"
convert -size 2x2 xc:blue -type Palette "$work/pictures/palette.bmp"
convert -size 6x4 gradient:red-blue -type Palette -compress RLE "BMP3:$work/pictures/rle8.bmp"
convert -size 4x4 xc:green "$work/pictures/green.gif"
convert -size 410x3 xc:white "$work/pictures/wide.bmp"
printf 'BM not really' > "$work/pictures/truncated.bmp"
# A PNG whose text chunk claims a gigabyte: refused before the image library sets it aside.
printf '\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x05\0\0\0\x04\x02\0\0\0\0\x29\xe8\xb2\x3dGIF8tEXtdate' \
    > "$work/pictures/huge-chunk.png"

# Argument lists, NUL-separated.
printf 'run\0--landscape\0cone\0--seed\0001' > "$work/arguments/run"
printf 'sweep\0--independent\0--jobs\0002\0--increment\0003' > "$work/arguments/sweep"
printf 'landscape\0--landscape\00014\0--summer\0/nonexistent' > "$work/arguments/landscape"
printf 'run\0--population\00051' > "$work/arguments/population"

status=0
run_fuzzer() {
  local target="$1" corpus="$2"
  echo "== $target: ${seconds}s"
  if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 "$corpus" 2>"build/fuzz/$target.log"; then
    status=1
    tail -n 40 "build/fuzz/$target.log"
  else
    grep -E 'stat::number_of_executed_units|stat::new_units_added' "build/fuzz/$target.log" || true
  fi
}
run_fuzzer StrToIntFuzz "$work/numbers"
run_fuzzer PictureFuzz "$work/pictures"
run_fuzzer CommandLineFuzz "$work/arguments"
exit $status
