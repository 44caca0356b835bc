#!/usr/bin/env python3
"""50 pictures of 12 MP (4000 x 3000 JPEGs made by the bench) printed one per
page to a 300 dpi Letter PDF: ours as one whole process (sheet_print_tool: a
disk contact sheet over the folder, File Print with the one-per-page layout,
every picture decoded in full and placed at its own pixels), against
GraphicsMagick converting each file to a one-page PDF (`gm convert pic.jpg
pic.pdf`, 50 processes, one thread), in pairs (benchkit.pairs). gm's start-up
alone (`gm convert` of a 1 x 1 picture, 50 times) is shown beside it. Ours
reports its resident memory at start and its peak.
Goals: at most 1.0 of gm's time; peak resident memory under 150 MB above the start.

    bench/browse/sheet_print_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target sheet_print_tool
"""
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import load_report, pairs, report, timed  # noqa: E402
from printbench import page_count, printing_bench, run_tool  # noqa: E402

COUNT = 50


def main():
    with printing_bench("sheetprintbench-", COUNT, 4000, 3000) as bench:
        pictures, work, gm_env = bench.pictures, bench.work, bench.gm_env
        pdf = os.path.join(work, "ours.pdf")
        memory = []

        def ours():
            start, peak, _, items = run_tool(bench.binary, bench.ours_env, bench.folder, pdf, "one")
            assert items == COUNT
            memory.append(peak - start)

        def gm():
            for picture in pictures:
                subprocess.run(["gm", "convert", picture, picture[:-4] + ".pdf"], check=True, env=gm_env)

        tiny = os.path.join(work, "tiny.ppm")
        with open(tiny, "wb") as out:
            out.write(b"P6\n1 1\n255\n\0\0\0")

        def gm_start():
            for _ in range(COUNT):
                subprocess.run(["gm", "convert", tiny, os.path.join(work, "tiny.pdf")], check=True, env=gm_env)

        with load_report():
            paired = pairs(timed(ours), timed(gm), bench.pairs)
            start_up = statistics.median(timed(gm_start)() for _ in range(5))
            assert page_count(pdf) == COUNT
            print(f"{COUNT} JPEGs of 4000 x 3000 ({os.path.getsize(pictures[0])} bytes each), one a page, 300 dpi "
                  f"Letter PDF; whole processes, one thread each; ours one process, gm one per picture")
            report("one per page, 50 x 12 MP", "gm convert (50 processes)", paired, goal=1.0)
            print(f"  gm start-up alone, 50 processes of a 1 x 1 picture: {start_up:.3f} s")
            print(f"  ours: peak resident memory above the start {statistics.median(memory) / 1024:.0f} MB "
                  f"(highest {max(memory) / 1024:.0f} MB; goal under 150 MB: "
                  f"{'met' if max(memory) < 150 * 1024 else 'NOT met'}); PDF {os.path.getsize(pdf)} bytes")


if __name__ == "__main__":
    main()
