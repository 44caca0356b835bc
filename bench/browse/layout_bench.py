#!/usr/bin/env python3
"""96 pictures of 3 MP (2048 x 1536 JPEGs made by the bench), 6 a page, into a
16-page 300 dpi Letter PDF: ours as one whole process (sheet_print_tool: a disk
contact sheet over the folder, File Print with the layout of 6 a page and file
name captions; each picture decoded at the smallest M/8 scale that covers its
printed box, placed at the printer's pixels and stored in the PDF as JPEG),
against GraphicsMagick, one process, one thread, on the same files, in rounds
(benchkit.rounds: ours, then each of the others):

- `gm montage -tile 2x3 -page Letter -density 300`, the command the goal names.
  It prints far less: 120 x 90 tiles (its default tile size) on pages of 256 x
  378 pixels at 72 ppi, no captions, stored deflated; it decodes each file at 1/8.
- the same montage printing what ours prints: each picture fitted into the
  size ours gives it (read from our PDF: 740 x 555), file-name labels at the
  caption's size, 2550 x 3300-pixel (300 dpi Letter) pages, stored as JPEG at
  quality 94 as our PDF writer does. It draws each page into one picture
  (white included) where ours places six pictures and their captions.
- the least decoding any reader of these files does: libjpeg alone at 1/8 and
  at 3/8 (the scale ours needs for 740 x 555), all files in one process
  (jpeg_scale_decode), rows discarded. Every scale still reads and
  entropy-decodes the whole 2 MB stream; that part costs what gm's whole
  montage costs, so 0.5 of gm's named command cannot be reached on one thread.

Goals: under 10 s and at most 0.5 of gm's time.

    bench/browse/layout_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target sheet_print_tool jpeg_scale_decode
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchkit import Paired, load_report, report, rounds, timed  # noqa: E402
from printbench import page_count, printing_bench, run_tool  # noqa: E402

COUNT = 96
# 300 dpi Letter in pixels, 2 x 3 cells; the caption line of 8 points at 300 dpi.
PAGE_WIDTH, PAGE_HEIGHT, CAPTION_PIXELS = 2550, 3300, 33


def pdf_pictures(pdf):
    """The first picture of a PDF as pdfimages lists it: width, height, x-ppi, encoding."""
    lines = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True, text=True).stdout
    fields = lines.splitlines()[2].split()
    return int(fields[3]), int(fields[4]), int(fields[12]), fields[8]


def page_size(pdf):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    return next(line.split(":", 1)[1].strip() for line in info.splitlines() if line.startswith("Page size:"))


def described(name, pdf):
    width, height, ppi, encoding = pdf_pictures(pdf)
    stored = "as JPEG" if encoding == "jpeg" else "not as JPEG"
    return (f"  {name}: {page_count(pdf)} pages of {page_size(pdf)}, first picture {width} x {height} at {ppi} ppi "
            f"stored {stored}; PDF {os.path.getsize(pdf)} bytes")


def main():
    with printing_bench("layoutbench-", COUNT, 2048, 1536) as bench:
        work, build_bin = bench.work, os.path.dirname(bench.binary)
        decoder = os.path.join(build_bin, "jpeg_scale_decode")
        if not os.path.exists(decoder):
            sys.exit(f"{decoder} is missing; build the jpeg_scale_decode target first")
        ours_pdf, gm_pdf, same_pdf = (os.path.join(work, name) for name in ("ours.pdf", "gm.pdf", "same.pdf"))

        def ours():
            run_tool(bench.binary, bench.ours_env, bench.folder, ours_pdf, "layout", "6")

        ours()
        # gm fits each picture into the size ours prints it at, in a tile of a sixth of the page.
        width, height, _, _ = pdf_pictures(ours_pdf)
        across = (PAGE_WIDTH // 2 - width) // 2
        down = (PAGE_HEIGHT // 3 - height - 2 * CAPTION_PIXELS) // 2
        font = subprocess.run(["fc-match", "-f", "%{file}", "Arial"], check=True, capture_output=True,
                              text=True).stdout
        montage = ["gm", "montage", "-tile", "2x3"]
        named = [*montage, "-page", "Letter", "-density", "300", *bench.pictures, gm_pdf]
        same = [*montage, "-geometry", f"{width}x{height}+{across}+{down}", "-font", font, "-label", "%f",
                "-pointsize", str(CAPTION_PIXELS), "-page", "Letter", "-density", "300", "-compress", "JPEG",
                "-quality", "94", *bench.pictures, same_pdf]

        def gm():
            subprocess.run(named, check=True, env=bench.gm_env)

        def gm_same():
            subprocess.run(same, check=True, env=bench.gm_env)

        def decoding(eighths):
            def run():
                subprocess.run([decoder, str(eighths), *bench.pictures], check=True, stdout=subprocess.DEVNULL)
            return run

        gm_runs, same_runs, eighth_runs, needed_runs = [], [], [], []

        def noted(runs, run):
            def figure():
                runs.append(run())
                return runs[-1]
            return figure

        with load_report():
            paired, paired_same, _, _ = rounds(
                timed(ours), [noted(gm_runs, timed(gm)), noted(same_runs, timed(gm_same)),
                              noted(eighth_runs, timed(decoding(1))), noted(needed_runs, timed(decoding(3)))],
                bench.pairs)
            print(f"{COUNT} JPEGs of 2048 x 1536 ({os.path.getsize(bench.pictures[0])} bytes each), 6 a page; "
                  "whole processes, one thread each")
            print(described("ours", ours_pdf))
            print(described("gm montage as named", gm_pdf))
            print(described("gm montage printing what ours prints", same_pdf))
            report("6 a page, 96 x 3 MP", "gm montage -tile 2x3", paired, goal=0.5, limit=10)
            report("  the same printed pages", f"gm montage -geometry {width}x{height}", paired_same, goal=0.5,
                   limit=10)
            # The warm-up runs first; the rest pair up round by round.
            for what, runs in (("1/8", eighth_runs), ("3/8, the scale ours prints from", needed_runs)):
                least = Paired(runs[1:], gm_runs[1:])
                print(f"  libjpeg alone at {what}, 96 files in one process: {least.ours:.3f} s, "
                      f"{least.ratio:.2f} ({least.low:.2f}-{least.high:.2f}) of gm montage as named", flush=True)


if __name__ == "__main__":
    main()
