#!/usr/bin/env python3
"""Open to first paint of a 12-megapixel NVQ (4000 x 3000, method 3, quality 65)
in Peekview offscreen, against a small Qt viewer of ours (peekview_firstpaint
--viewer: a main window with a menu bar that decodes a JPEG of the same pixels
at quality 65 with Qt's reader and paints it fitted into its window), in pairs
(benchkit.pairs). Both are whole processes timed from just before their launch
to the moment they report their first paint of the picture (what the user
waits for). Peekview runs with its start options (progress shown) and with
progress off; its own open-to-paint time in process is shown beside it.
Goal: at most 1.0 with progress.

    bench/peekview/peekviewbench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target peekview_firstpaint
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, load_report, pairs, private_environment, report, require, work_folder  # noqa: E402


def main():
    build, count = arguments()
    require(build, programs=["peekview_firstpaint"], tools=["cjpeg"])
    binary = os.path.join(build, "bin/peekview_firstpaint")
    with work_folder("peekviewbench-") as work:
        env = private_environment(work, QT_QPA_PLATFORM="offscreen")
        ppm, nvq, jpg = (os.path.join(work, name) for name in ("pic.ppm", "pic.nvq", "pic.jpg"))
        subprocess.run([binary, "--make", ppm, nvq], check=True, env=env)
        with open(jpg, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "65", ppm], check=True, stdout=out)

        def first_paint(command, inside=None):
            """Launch to first paint in seconds, as the program reports its paint
            moment on the same monotonic clock; its own open to paint joins inside."""
            def figure():
                start = time.monotonic_ns()
                out = subprocess.run(command, check=True, capture_output=True, text=True, env=env).stdout
                open_to_paint, painted_at = (int(x) for x in out.split()[:2])
                if inside is not None:
                    inside.append(open_to_paint)
                return (painted_at - start) / 1e9
            return figure

        viewer = first_paint([binary, "--viewer", jpg])
        shown, quiet = [], []
        with load_report():
            progress = pairs(first_paint([binary, nvq, "progress"], shown), viewer, count)
            silent = pairs(first_paint([binary, nvq, "noprogress"], quiet), viewer, count)
            print(f"files: NVQ {os.path.getsize(nvq)} bytes, JPEG {os.path.getsize(jpg)} bytes; launch to first paint,"
                  " whole processes, offscreen")
            report("peekview, progress shown", "Qt viewer (JPEG)", progress, goal=1.0)
            report("peekview, progress off", "Qt viewer (JPEG)", silent)
            print(f"  peekview's own open to paint (median, ms): {statistics.median(shown[1:]):.0f} with progress, "
                  f"{statistics.median(quiet[1:]):.0f} without")


if __name__ == "__main__":
    main()
