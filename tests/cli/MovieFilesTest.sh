#!/usr/bin/env bash
# The movie files morvale-cli writes are what they claim, as FFmpeg's own ffprobe and decoder see
# them: the frame count, size, codec and duration asked for; the PNG frames equal --picture at
# their iterations pixel for pixel; a decoded H.264 frame is close to its picture; a stored run's
# replay draws what `run` with the row's seed draws. Nothing is written for a refused path, an
# interrupted run or a missing movie module, and the program starts without FFmpeg.
# Usage: MovieFilesTest.sh <morvale-cli> <python3 with NumPy>
set -euo pipefail
cli=$1
python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}
cd "$work"

if readelf -d "$cli" | grep -q 'NEEDED.*libav'; then
    fail "morvale-cli loads FFmpeg at start: $(readelf -d "$cli" | grep 'NEEDED.*libav')"
fi

run=(run --landscape patches --patches 4 --seed 4 --max-iterations 1000)
probe() { # codec,width,height,frames then the duration
    ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_name,width,height,nb_read_frames:format=duration \
        -of csv=p=0 "$1" | tr '\n' ' '
}
# Frames at 0, 100, ..., 1000: eleven, shown 25, 10 and 20 a second.
"$cli" "${run[@]}" --movie a.mp4 --frame-every 100 >/dev/null
"$cli" "${run[@]}" --movie a.webm --frame-every 100 --fps 10 --caption >/dev/null
"$cli" "${run[@]}" --movie a.gif --frame-every 100 --fps 20 --scale 2 >/dev/null
"$cli" "${run[@]}" --movie b.mp4 --seconds 2 --fps 25 --scale 2 >/dev/null
for expected in "a.mp4 h264,400,400,11 0.440000 " "a.webm vp9,400,412,11 1.100000 " \
    "a.gif gif,800,800,11 0.550000 " "b.mp4 h264,800,800,50 2.000000 "; do
    file=${expected%% *}
    got=$(probe "$file")
    [[ "$file $got" == "$expected" ]] || fail "$file: ffprobe says '$got', not '${expected#* }'"
done

# The lossless form: frame k is the picture at iteration 100 k, pixel for pixel.
"$cli" "${run[@]}" --movie frames/ --frame-every 100 >/dev/null
[[ $(ls frames | wc -l) -eq 11 ]] || fail "the PNG folder holds $(ls frames | wc -l) frames"
pixels() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
for k in 0 3 10; do
    "$cli" "${run[@]}" --picture "at-$k.png" --picture-at $((100 * k)) >/dev/null
    cmp -s <(pixels "$(printf 'frames/frame-%06d.png' $k)") <(pixels "at-$k.png") ||
        fail "PNG frame $k differs from the picture at its iteration"
done
cmp -s <(pixels frames/frame-000003.png) <(pixels frames/frame-000004.png) &&
    fail "frames 3 and 4 are the same: the run did not move"

# H.264 keeps colour at half resolution (4:2:0): at --scale 2 a decoded frame is within
# 30 dB PSNR and a mean difference of 2 per channel of its picture.
"$cli" "${run[@]}" --picture at-3-scaled.png --picture-at 300 --scale 2 >/dev/null
"$cli" "${run[@]}" --movie c.mp4 --frame-every 100 --scale 2 >/dev/null
ffmpeg -v error -i c.mp4 -vf 'select=eq(n\,3)' -frames:v 1 -f rawvideo -pix_fmt rgb24 - >h264.raw
pixels at-3-scaled.png >png.raw
"$python" - <<'PY' || fail "the decoded H.264 frame is not close to its picture"
import numpy as np, sys
movie = np.fromfile("h264.raw", np.uint8).astype(float)
still = np.fromfile("png.raw", np.uint8).astype(float)
assert movie.size == still.size == 800 * 800 * 3, (movie.size, still.size)
mean = np.abs(movie - still).mean()
psnr = 10 * np.log10(255.0**2 / ((movie - still) ** 2).mean())
print(f"H.264 frame 3 at scale 2: mean |difference| {mean:.2f}, PSNR {psnr:.1f} dB")
sys.exit(0 if mean <= 2 and psnr >= 30 else 1)
PY

# A stored run replayed draws what `run` draws with the row's settings and seed.
cat >plan.toml <<'PLAN'
[experiment]
seed = 23
replicates = 2
max_iterations = 2000
[factors]
landscape = ["patches"]
ration = [1, 8]
PLAN
"$cli" experiment plan.toml --quiet >/dev/null
"$cli" export plan.sqlite --picture stored.png --point 1 --replicate 2 >/dev/null
"$cli" export plan.sqlite --csv runs.csv >/dev/null
seed=$(awk -F, '$1 == 1 && $2 == 2 { print $13 }' runs.csv)
[[ -n $seed ]] || fail "runs.csv has no row 1/2"
"$cli" run --landscape patches --ration 8 --seed "$seed" --max-iterations 2000 \
    --picture fresh.png >/dev/null
cmp -s <(pixels stored.png) <(pixels fresh.png) || fail "the stored run's replay differs"
"$cli" export plan.sqlite --movie stored.gif --seconds 1 --fps 10 --point 0 >/dev/null
[[ $(probe stored.gif) == "gif,400,400,10 1.000000 " ]] ||
    fail "a stored run's --seconds movie: $(probe stored.gif)"

# Refused before the run, with exit code 2, leaving nothing.
mkdir refused full
touch full/frame-000000.png
refuse() {
    local code=0
    (cd refused && "$cli" "$@" >/dev/null 2>../err) || code=$?
    [[ $code -eq 2 ]] || fail "'$*' gave exit code $code: $(cat err)"
    [[ -z $(ls -A refused) ]] || fail "'$*' left $(ls -A refused)"
}
refuse "${run[@]}" --movie a.avi --frame-every 10
grep -qF "cannot tell what kind of movie 'a.avi' is" err || fail "unknown ending: $(cat err)"
refuse "${run[@]}" --movie missing/a.mp4 --frame-every 10
grep -qF "the folder 'missing' does not exist" err || fail "missing folder: $(cat err)"
refuse "${run[@]}" --movie ../full/ --frame-every 10
refuse "${run[@]}" --movie a.mp4
refuse "${run[@]}" --movie a.mp4 --frame-every 10 --seconds 3
refuse run --landscape cone --movie a.mp4 --seconds 3
refuse "${run[@]}" --movie a.mp4 --frame-every 10 --fps 0
refuse "${run[@]}" --movie a.mp4 --frame-every 10 --scale 11
refuse "${run[@]}" --picture a.jpg
refuse "${run[@]}" --picture a.png --picture-at 1001
refuse export ../plan.sqlite --movie a.mp4 --frame-every 10
refuse export ../plan.sqlite --csv runs.csv --movie a.mp4 --frame-every 10 --point 7

# Ctrl-C stops the run and keeps no file, not even the temporary one.
mkdir interrupted
"$cli" run --landscape cone --seed 1 --movie interrupted/long.mp4 --frame-every 1 >/dev/null \
    2>err &
pid=$!
for _ in $(seq 100); do
    [[ -n $(ls -A interrupted) ]] && break
    sleep 0.1
done
[[ -n $(ls -A interrupted) ]] || fail "the movie's temporary file never appeared"
kill -INT $pid
code=0
wait $pid || code=$?
[[ $code -eq 130 ]] || fail "Ctrl-C gave exit code $code: $(cat err)"
[[ -z $(ls -A interrupted) ]] || fail "Ctrl-C left $(ls -A interrupted)"

# Without its movie module the program runs, and a movie says what it needs.
mkdir alone
cp "$cli" alone/
alone/morvale-cli "${run[@]}" | grep -q '^efficiency ' || fail "morvale-cli alone could not run"
code=0
(cd alone && ./morvale-cli "${run[@]}" --movie a.mp4 --frame-every 10 >/dev/null 2>../err) ||
    code=$?
[[ $code -eq 1 ]] || fail "a movie without the module gave exit code $code"
grep -qF "need morvale-cli-movies.so, which is not installed" err ||
    fail "a movie without the module gave: $(cat err)"
code=0
(cd alone && ./morvale-cli "${run[@]}" --picture a.png >/dev/null 2>../err) ||
    code=$?
[[ $code -eq 1 ]] && grep -qF "need morvale-cli-movies.so" err ||
    fail "a picture without the module gave exit code $code: $(cat err)"
[[ $(ls alone) == morvale-cli ]] || fail "a movie without the module left $(ls alone)"
echo "movies probe as asked; PNG frames equal their pictures; refusals and Ctrl-C leave nothing"
