#!/usr/bin/env python3
"""96 pictures of 3 MP (2048 x 1536 JPEGs made by the bench), 6 a page, into a
16-page 300 dpi Letter PDF: ours as one whole process (sheet_print_tool: a disk
contact sheet over the folder, File Print with the layout of 6 a page and file
name captions), against `gm montage -tile 2x3 -page Letter -density 300` on
the same files (one process, one thread), in pairs (benchkit.pairs).
Goals: under 10 s and at most 0.5 of gm's time.

    bench/browse/layout_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target sheet_print_tool
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import load_report, pairs, report, timed  # noqa: E402
from printbench import page_count, printing_bench, run_tool  # noqa: E402

COUNT = 96


def main():
    with printing_bench("layoutbench-", COUNT, 2048, 1536) as bench:
        ours_pdf, gm_pdf = os.path.join(bench.work, "ours.pdf"), os.path.join(bench.work, "gm.pdf")

        def ours():
            run_tool(bench.binary, bench.ours_env, bench.folder, ours_pdf, "layout", "6")

        def gm():
            subprocess.run(["gm", "montage", "-tile", "2x3", "-page", "Letter", "-density", "300", *bench.pictures,
                            gm_pdf], check=True, env=bench.gm_env)

        with load_report():
            paired = pairs(timed(ours), timed(gm), bench.pairs)
            print(f"{COUNT} JPEGs of 2048 x 1536, 6 a page, 300 dpi Letter PDF: ours {page_count(ours_pdf)} pages, "
                  f"gm {page_count(gm_pdf)}; whole processes, one thread each")
            report("6 a page, 96 x 3 MP", "gm montage -tile 2x3", paired, goal=0.5, limit=10)


if __name__ == "__main__":
    main()
