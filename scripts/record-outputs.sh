#!/usr/bin/env bash
# Records the outputs of a fixed table of whole morvale-cli commands into a folder, so that an
# engine change can be checked byte for byte against the build before it:
#   scripts/record-outputs.sh OUT_DIR [path/to/morvale-cli]
#   ... change the engine, rebuild ...
#   scripts/record-outputs.sh OUT_DIR2 && diff -r OUT_DIR OUT_DIR2   (or cmp file by file)
# The wall-clock "seconds" of a sweep's JSON is blanked; everything else is kept as written.
set -euo pipefail

out=${1:?usage: record-outputs.sh OUT_DIR [morvale-cli]}
cli=${2:-"$(dirname "$0")/../build/release/cli/morvale-cli"}
mkdir -p "$out"
pictures="$out/pictures"
mkdir -p "$pictures"

# Season pictures drawn by ImageMagick from fixed recipes (no random draws, no time stamps).
export SOURCE_DATE_EPOCH=0
convert -size 400x400 gradient:red-black "$pictures/fall.bmp"
convert -size 400x400 radial-gradient:red-black -define png:exclude-chunks=date,time \
    "$pictures/winter.png"
convert -size 400x400 xc:black -fill red -draw "circle 120,200 120,260" \
    -fill "rgb(100,0,0)" -draw "rectangle 250,40 380,160" "$pictures/spring.bmp"
convert -size 400x400 pattern:checkerboard -fill red -opaque white \
    -define png:exclude-chunks=date,time "$pictures/summer.png"
seasons=(--fall "$pictures/fall.bmp" --winter "$pictures/winter.png"
    --spring "$pictures/spring.bmp" --summer "$pictures/summer.png")

blank_seconds() { sed -E 's/"seconds":[0-9.eE+-]+/"seconds":0/'; }

record() { # name, then the command's arguments
    local name=$1
    shift
    "$cli" "$@" --json | blank_seconds >"$out/$name.json" 2>"$out/$name.stderr" ||
        echo "exit $?" >>"$out/$name.json"
}

moves=(maximum-food stay-put random converge diverge in-and-maximum out-and-maximum
    daily-in-out-max)

# Every move rule on several landscapes and rations, with the final grid saved.
for move in "${moves[@]}"; do
    for landscape in cone sine random patches; do
        for ration in 1 4; do
            name="run-$move-$landscape-r$ration"
            record "$name" run --landscape "$landscape" --move "$move" --ration "$ration" \
                --population 12 --seed 3 --patches 4 --width 20 --max-iterations 30000 \
                --save-resource "$out/$name.dat"
        done
    done
    record "run-$move-seasons" run --landscape spring --move "$move" --population 20 \
        --seed 5 "${seasons[@]}" --max-iterations 5000 --save-resource "$out/run-$move-seasons.dat"
done

# Whole runs without a bound, and long ones with ration 0.
record run-cone-r1-full run --landscape cone --ration 1 --population 10 --seed 1 \
    --save-resource "$out/run-cone-r1-full.dat"
record run-cone-r30-full run --landscape cone --ration 30 --population 10 --seed 1
record run-cone-r0-long run --landscape cone --ration 0 --population 50 --seed 1 \
    --max-iterations 40000 --save-resource "$out/run-cone-r0-long.dat"
record run-funnel-daily run --landscape funnel --move daily-in-out-max --ration 2 \
    --population 50 --seed 9 --save-resource "$out/run-funnel-daily.dat"
record run-uniformly-one-max run --landscape uniformly-one --ration 0 --population 50 --seed 2 \
    --max-iterations 3000 --save-resource "$out/run-uniformly-one-max.dat"
for landscape in zero uniform incline noisy-sine inverted-sine fall winter summer; do
    record "run-$landscape" run --landscape "$landscape" --move in-and-maximum --ration 1 \
        --population 30 --seed 4 "${seasons[@]}" --max-iterations 8000 \
        --save-resource "$out/run-$landscape.dat"
done

# Sweeps: the window's (sequential) and the independent one on one and two threads.
for move in maximum-food random out-and-maximum; do
    record "sweep-$move" sweep --landscape cone --move "$move" --population 10 --increment 2 \
        --seed 1 --save-statistics "$out/sweep-$move.dat" --runs-csv "$out/sweep-$move.csv"
done
record sweep-cone-inc9 sweep --landscape cone --population 10 --increment 9 --seed 1 \
    --save-statistics "$out/sweep-cone-inc9.dat" --runs-csv "$out/sweep-cone-inc9.csv"
record sweep-patches sweep --landscape patches --patches 5 --width 25 --population 20 \
    --increment 2 --seed 6 --save-statistics "$out/sweep-patches.dat"
record sweep-summer sweep --landscape summer --population 15 --increment 1 --seed 8 \
    "${seasons[@]}" --save-statistics "$out/sweep-summer.dat"
for jobs in 1 2; do
    record "independent-j$jobs" sweep --independent --jobs "$jobs" --landscape cone \
        --population 10 --increment 2 --seed 7 --save-statistics "$out/independent-j$jobs.dat" \
        --runs-csv "$out/independent-j$jobs.csv"
    record "independent-daily-j$jobs" sweep --independent --jobs "$jobs" --landscape sine \
        --move daily-in-out-max --population 25 --increment 1 --seed 3 \
        --runs-csv "$out/independent-daily-j$jobs.csv"
done
record independent-patches sweep --independent --jobs 2 --landscape patches --patches 3 \
    --width 30 --population 10 --increment 1 --seed 4 --runs-csv "$out/independent-patches.csv"

# Landscapes on their own.
record landscape-patches landscape --landscape patches --patches 7 --width 30 --seed 5 \
    --save-resource "$out/landscape-patches.dat"
record landscape-winter landscape --landscape winter --seed 2 "${seasons[@]}" \
    --save-resource "$out/landscape-winter.dat"

echo "recorded $(find "$out" -maxdepth 1 -type f | wc -l) files in $out"
