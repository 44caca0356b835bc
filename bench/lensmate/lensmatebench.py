#!/usr/bin/env python3
"""Downloads every picture of a simulated camera holding 100 pictures of 3 MB,
once through the camera control (liblensmate.so loaded by class id, driven
through Invoke: GetTotalImagesInCamera, then GetNativePhoto for each picture
with a progress object, each into a new memory file) and once by `cat` of the
same files to /dev/null, in pairs (benchkit.pairs), and prints the medians
and the median ratio of the whole processes (ours / cat's; the goal is at
most 1.5).

Figures:
- cat: the whole `cat` process reading the 100 files (start-up included).
- ours, whole process: the whole `lensmate_fetch` process (start-up, loading
  and registering the library, creating the control, connecting, counting,
  downloading) less the connection, which is mostly the camera's fixed wait
  before a session (1000 ms at speed 1), timed inside the process.
- ours, downloads: inside the process, from the connected camera to the last
  picture in memory (count and 100 downloads).
Files are read from the page cache in both (the warm-ups read them first).

    bench/lensmate/lensmatebench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target lensmate_fetch
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, load_report, pairs, private_environment, report, require, work_folder  # noqa: E402
import statistics  # noqa: E402

PICTURES = 100
PICTURE_BYTES = 3 * 1000 * 1000


def main():
    build, count = arguments()
    require(build, programs=["lensmate_fetch"])
    binary = os.path.join(build, "bin/lensmate_fetch")
    library = os.path.join(build, "bin/liblensmate.so")
    with work_folder("lensmatebench-") as work:
        env = private_environment(work)
        card = os.path.join(work, "card")
        os.makedirs(card)
        with open(os.path.join(card, ".camera"), "w") as f:
            f.write("type = KD90\nmaker = KESTRIN DIGITAL\n")
        names = []
        for i in range(PICTURES):
            name = os.path.join(card, f"KES{i + 1:05d}.JPG")
            with open(name, "wb") as f:
                f.write(os.urandom(PICTURE_BYTES))
            names.append(name)
        cat = ["cat"] + names

        downloads = []

        def ours():
            start = time.perf_counter()
            out = subprocess.run([binary, library, card], check=True, capture_output=True, text=True, env=env).stdout
            whole = time.perf_counter() - start
            connect, download, size, pictures = out.split()
            if int(size) != PICTURES * PICTURE_BYTES or int(pictures) != PICTURES:
                sys.exit(f"downloaded {size} bytes in {pictures} pictures")
            downloads.append(float(download))
            return whole - float(connect)

        def theirs():
            start = time.perf_counter()
            subprocess.run(cat, check=True, stdout=subprocess.DEVNULL)
            return time.perf_counter() - start

        mb = PICTURES * PICTURE_BYTES / 1e6
        with load_report():
            paired = pairs(ours, theirs, count)
            print(f"{PICTURES} pictures of {PICTURE_BYTES / 1e6:.0f} MB ({mb:.0f} MB), page cache, whole processes")
            report("ours, less connecting", "cat", paired, goal=1.5)
            # Only whole processes are compared: the in-process figure has no start-up.
            inside = statistics.median(downloads[1:])
            print(f"  ours, count and downloads in process (median): {inside * 1000:.1f} ms  {mb / inside:.0f} MB/s")


if __name__ == "__main__":
    main()
