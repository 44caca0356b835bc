#!/usr/bin/env python3
"""96 pictures of 3 MP (2048 x 1536 JPEGs made by the bench), 6 a page, into a
16-page 300 dpi Letter PDF: ours as one whole process (sheet_print_tool: a disk
contact sheet over the folder, File Print with the layout of 6 a page and file
name captions), against `gm montage -tile 2x3 -page Letter -density 300` on
the same files (one process, one thread), in rounds (benchkit.rounds: ours, gm,
then the least decoding any reader of these files does: `djpeg -scale 1/8
-outfile /dev/null` of each file, 96 processes, shown against gm beside them).
Ours decodes each picture at the smallest M/8 scale that still covers its
printed box; every reader still entropy-decodes the whole stream.
Goals: under 10 s and at most 0.5 of gm's time.

    bench/browse/layout_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target sheet_print_tool
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import Paired, load_report, report, rounds, timed  # noqa: E402
from printbench import page_count, printing_bench, run_tool  # noqa: E402

COUNT = 96


def main():
    with printing_bench("layoutbench-", COUNT, 2048, 1536) as bench:
        ours_pdf, gm_pdf = os.path.join(bench.work, "ours.pdf"), os.path.join(bench.work, "gm.pdf")

        def ours():
            run_tool(bench.binary, bench.ours_env, bench.folder, ours_pdf, "layout", "6")

        gm_runs, least_runs = [], []

        def gm():
            subprocess.run(["gm", "montage", "-tile", "2x3", "-page", "Letter", "-density", "300", *bench.pictures,
                            gm_pdf], check=True, env=bench.gm_env)

        def least():
            for picture in bench.pictures:
                subprocess.run(["djpeg", "-scale", "1/8", "-outfile", "/dev/null", picture], check=True)

        def noted(runs, run):
            def figure():
                runs.append(run())
                return runs[-1]
            return figure

        with load_report():
            paired, _ = rounds(timed(ours), [noted(gm_runs, timed(gm)), noted(least_runs, timed(least))], bench.pairs)
            print(f"{COUNT} JPEGs of 2048 x 1536, 6 a page, 300 dpi Letter PDF: ours {page_count(ours_pdf)} pages, "
                  f"gm {page_count(gm_pdf)}; whole processes, one thread each")
            report("6 a page, 96 x 3 MP", "gm montage -tile 2x3", paired, goal=0.5, limit=10)
            # The warm-up runs first; the rest pair up round by round.
            least = Paired(least_runs[1:], gm_runs[1:])
            print(f"  the least decoding: djpeg -scale 1/8 of each file (96 processes) {least.ours:.3f} s, "
                  f"{least.ratio:.2f} ({least.low:.2f}-{least.high:.2f}) of gm's time", flush=True)


if __name__ == "__main__":
    main()
