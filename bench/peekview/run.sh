#!/usr/bin/env bash
# Open to first paint of a 12-megapixel NVQ (4000 x 3000, method 3, quality 65)
# in Peekview offscreen, against djpeg decoding a JPEG of the same pixels at
# quality 65 (cjpeg) with its output discarded. Both are timed as whole
# processes (start-up included), the median of several runs, in one run of
# this script; Peekview with the start options (progress shown) and with
# progress off. Peekview also reports its own open-to-paint time in process.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps --bench
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target peekview_firstpaint >/dev/null
bin="$build/bin/peekview_firstpaint"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=offscreen
"$bin" --make "$work/pic.ppm" "$work/pic.nvq"
cjpeg -quality 65 "$work/pic.ppm" > "$work/pic.jpg"
runs=${RUNS:-7}

# Median wall time in ms of a command, run $runs times (after one warm-up run).
median() {
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  done | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
inprocess() {
  for _ in $(seq "$runs"); do "$bin" "$work/pic.nvq" "$1" 2>/dev/null; done |
    sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

djpeg_ms=$(median djpeg -outfile /dev/null "$work/pic.jpg")
progress_ms=$(median "$bin" "$work/pic.nvq" progress)
quiet_ms=$(median "$bin" "$work/pic.nvq" noprogress)
echo "files: NVQ $(stat -c %s "$work/pic.nvq") bytes, JPEG $(stat -c %s "$work/pic.jpg") bytes"
echo "djpeg (whole process, output discarded):            ${djpeg_ms} ms"
echo "peekview open to first paint, progress shown:       ${progress_ms} ms (in process $(inprocess progress) ms)"
echo "peekview open to first paint, progress off:         ${quiet_ms} ms (in process $(inprocess noprogress) ms)"
awk -v p="$progress_ms" -v q="$quiet_ms" -v d="$djpeg_ms" 'BEGIN {
  printf "ratio peekview/djpeg: %.2f with progress, %.2f without (goal: at most 1.5 with progress)\n", p / d, q / d }'
