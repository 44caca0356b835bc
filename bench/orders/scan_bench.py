#!/usr/bin/env python3
"""scan_bench: SANE's test device, its largest area (200 x 200 mm) in colour at
600 dpi (4724 x 4724 pixels, 67 MB, "Color pattern"), scanned through the
scanner panel as one whole process each time (Qt's start included):
- file mode: the device writes a JPEG (quality 75) that joins the order,
  against `scanimage --format=jpeg` writing the same page (libjpeg's 75);
- memory mode: the picture arrives in strips and the panel stores it as JPEG,
  against `scanimage --format=pnm` (our figure includes the JPEG encode).
Paired runs, medians; goal: file mode at most 1.5 times scanimage."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import benchkit  # noqa: E402


def main():
    build, count = benchkit.arguments()
    tool = os.path.join(build, "bin", "scan_tool")
    work = tempfile.mkdtemp(prefix="scan_bench.")
    config = os.path.join(work, "sane")
    os.makedirs(config)
    with open(os.path.join(config, "dll.conf"), "w") as f:
        f.write("test\n")
    env = dict(os.environ, SANE_CONFIG_DIR=config, QT_QPA_PLATFORM="offscreen",
               HOME=work, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work, XDG_CACHE_HOME=work)
    area = ["-d", "test:0", "--mode=Color", "--depth=8", "--resolution=600", "-l", "0", "-t", "0",
            "-x", "200", "-y", "200", "--test-picture=Color pattern"]

    def timed(args):
        def run():
            start = time.perf_counter()
            subprocess.run(args, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return time.perf_counter() - start
        return run

    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    for mode, peer_format in (("file", "jpeg"), ("memory", "pnm")):
        paired = benchkit.pairs(timed([tool, mode, out]),
                                timed(["scanimage", *area, "--format=" + peer_format,
                                       "-o", os.path.join(work, "peer." + peer_format)]), count)
        print(f"{mode} mode: ours {paired.ours:.2f} s, scanimage --format={peer_format} {paired.peer:.2f} s, "
              f"ratio {paired.ratio:.2f} (low {paired.low:.2f}, high {paired.high:.2f}, {paired.pairs} pairs)")


if __name__ == "__main__":
    main()
