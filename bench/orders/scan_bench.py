#!/usr/bin/env python3
"""scan_bench: SANE's test device, its largest area (200 x 200 mm) in colour at
600 dpi (4724 x 4724 pixels, 67 MB, "Color pattern"), scanned through the
scanner panel as one whole process each time (Qt's start, the panel and the
device's dialog included, until the picture has joined the order):
- file mode: the device writes a JPEG (quality 75) into the day's download
  folder that joins the order (the program's order list; downloads are not
  kept, so the file moves into the order's working folder), against `scanimage --format=jpeg` writing the same page (libjpeg's quality 75
  with its default 2 x 2 chroma sampling), and against
  `scanimage --format=pnm | cjpeg -quality 75 -sample 2x1`, which writes the
  JPEG our picture files write (2 x 1 sampling): the same pixels, checked;
- memory mode: the picture arrives in strips and the panel stores it as JPEG,
  against `scanimage --format=pnm` (our figure includes the JPEG encode).
Every run starts with an empty order and writes new files (what an earlier run
left is removed beforehand, outside the time). Paired rounds, medians; goal: file mode at most 1.5 times scanimage. Our peak
resident memory in each mode is shown from one more run."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import benchkit  # noqa: E402

AREA = ["-d", "test:0", "--mode=Color", "--depth=8", "--resolution=600", "-l", "0", "-t", "0",
        "-x", "200", "-y", "200", "--test-picture=Color pattern"]


def pixels(jpeg):
    return subprocess.run(["djpeg", "-pnm", jpeg], check=True, stdout=subprocess.PIPE).stdout


def fresh(figure, *paths):
    """figure with paths (files, or folders such as the order's) removed first,
    outside its time: every run starts with an empty order and writes new files."""
    def run():
        for path in paths:
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.unlink(path)
        return figure()
    return run


def main():
    build, count = benchkit.arguments()
    benchkit.require(build, ["scan_tool"], ["scanimage", "cjpeg", "djpeg"])
    tool = os.path.join(build, "bin", "scan_tool")
    with benchkit.work_folder("scan_bench.") as work:
        config = os.path.join(work, "sane")
        os.makedirs(config)
        with open(os.path.join(config, "dll.conf"), "w") as f:
            f.write("test\n")
        env = benchkit.private_environment(work, SANE_CONFIG_DIR=config, QT_QPA_PLATFORM="offscreen")
        out = os.path.join(work, "out")
        os.makedirs(out)
        order = os.path.join(out, "order")
        peer_jpeg, peer_pnm, peer_same = (os.path.join(work, name) for name in ("peer.jpg", "peer.pnm", "same.jpg"))

        def run(command, shell=False):
            return benchkit.timed(lambda: benchkit.run_quietly(command, env=env, shell=shell))

        same = " ".join(["scanimage", *[f"'{a}'" for a in AREA], "--format=pnm", "|", "cjpeg", "-quality", "75",
                         "-sample", "2x1", "-outfile", f"'{peer_same}'"])
        with benchkit.load_report():
            scanimage_jpeg, piped = benchkit.rounds(
                fresh(run([tool, "file", out]), order),
                [fresh(run(["scanimage", *AREA, "--format=jpeg", "-o", peer_jpeg]), peer_jpeg),
                 fresh(run(same, shell=True), peer_same)], count)
            benchkit.report("file mode (JPEG joins the order)", "scanimage --format=jpeg", scanimage_jpeg, goal=1.5)
            benchkit.report("file mode, same JPEG setup", "scanimage pnm | cjpeg 2x1", piped)
            ours = os.path.join(order, "PIC01.jpg")
            print("  our JPEG", os.path.getsize(ours), "bytes, scanimage's", os.path.getsize(peer_jpeg),
                  "(2 x 2 sampling), scanimage | cjpeg's", os.path.getsize(peer_same),
                  "; ours and scanimage | cjpeg decode to the same pixels:", pixels(ours) == pixels(peer_same))
            memory = benchkit.pairs(fresh(run([tool, "memory", out]), order),
                                    fresh(run(["scanimage", *AREA, "--format=pnm", "-o", peer_pnm]), peer_pnm), count)
            benchkit.report("memory mode (stored as JPEG)", "scanimage --format=pnm", memory)
        for mode in ("file", "memory"):
            shutil.rmtree(order)
            print(f"our peak resident memory, {mode} mode: {benchkit.peak_resident_mb([tool, mode, out], env=env):.0f} MB")


if __name__ == "__main__":
    main()
