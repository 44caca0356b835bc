#!/usr/bin/env bash
# Open to first paint of a 12-megapixel NVQ (4000 x 3000, method 3, quality 65)
# in Peekview offscreen, against djpeg decoding a JPEG of the same pixels at
# quality 65 (cjpeg) with its output discarded. Both are timed as whole
# processes from just before their launch, the median of several runs, in one
# run of this script: djpeg to its exit, Peekview to the first paint of the
# picture (what the user waits for) and, shown beside it, to its exit. Peekview
# runs with the start options (progress shown) and with progress off, and also
# reports its own open-to-paint time in process. A bare Qt main window, timed
# the same way, shows what Qt's own start-up costs before any picture work.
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

# Each line: medians in ms of launch to first paint, launch to exit, and open to
# paint inside the process; every run is timed from just before the launch.
launch() { "$bin" --launch "$runs" "$@"; }
read -r _ djpeg_ms _ < <(launch djpeg -outfile /dev/null "$work/pic.jpg")
read -r bare_paint bare_exit _ < <(launch "$bin" --bare)
read -r progress_paint progress_exit progress_in < <(launch "$bin" "$work/pic.nvq" progress)
read -r quiet_paint quiet_exit quiet_in < <(launch "$bin" "$work/pic.nvq" noprogress)
echo "files: NVQ $(stat -c %s "$work/pic.nvq") bytes, JPEG $(stat -c %s "$work/pic.jpg") bytes; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians of $runs runs, ms              to first paint   to exit   open to paint (in process)"
printf "djpeg, output discarded                %14s %9s\n" "-" "$djpeg_ms"
printf "Qt alone: a bare main window           %14s %9s\n" "$bare_paint" "$bare_exit"
printf "peekview, progress shown               %14s %9s %9s\n" "$progress_paint" "$progress_exit" "$progress_in"
printf "peekview, progress off                 %14s %9s %9s\n" "$quiet_paint" "$quiet_exit" "$quiet_in"
awk -v p="$progress_paint" -v q="$quiet_paint" -v d="$djpeg_ms" -v b="$bare_paint" 'BEGIN {
  printf "ratio to djpeg, launch to first paint: %.2f with progress, %.2f without (goal: at most 1.5 with progress); Qt alone %.2f\n", p / d, q / d, b / d }'
