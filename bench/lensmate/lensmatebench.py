#!/usr/bin/env python3
"""Downloads every picture of a simulated camera holding 100 pictures of 3 MB,
once through the camera control (liblensmate.so loaded by class id, driven
through Invoke: GetTotalImagesInCamera, then GetNativePhoto for each picture
with a progress object, each into a new memory file) and once by `cat` of the
same files to /dev/null, alternately, and prints the best of each and their
ratio of the whole processes (ours / cat's; the goal is at most 1.5).

Figures:
- cat: the whole `cat` process reading the 100 files (start-up included).
- ours, whole process: the whole `lensmate_fetch` process (start-up, loading
  and registering the library, creating the control, connecting, counting,
  downloading) less the connection, which is mostly the camera's fixed wait
  before a session (1000 ms at speed 1), timed inside the process.
- ours, downloads: inside the process, from the connected camera to the last
  picture in memory (count and 100 downloads).
Files are read from the page cache in both (one untimed round first).

    bench/lensmate/lensmatebench.py [build folder, default build/release] [rounds, default 5]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target lensmate_fetch
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, private_environment, require, work_folder  # noqa: E402

PICTURES = 100
PICTURE_BYTES = 3 * 1000 * 1000


def main():
    build, rounds = arguments(5)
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

        def ours():
            start = time.perf_counter()
            out = subprocess.run([binary, library, card], check=True, capture_output=True, text=True, env=env).stdout
            whole = time.perf_counter() - start
            connect, downloads, size, count = out.split()
            if int(size) != PICTURES * PICTURE_BYTES or int(count) != PICTURES:
                sys.exit(f"downloaded {size} bytes in {count} pictures")
            return whole - float(connect), float(downloads)

        def theirs():
            start = time.perf_counter()
            subprocess.run(cat, check=True, stdout=subprocess.DEVNULL)
            return time.perf_counter() - start

        ours()
        theirs()
        best_whole = best_downloads = best_cat = float("inf")
        spread_cat, spread_whole = [], []
        for _ in range(rounds):
            whole, downloads = ours()
            best_whole, best_downloads = min(best_whole, whole), min(best_downloads, downloads)
            spread_whole.append(whole)
            t = theirs()
            best_cat = min(best_cat, t)
            spread_cat.append(t)
        mb = PICTURES * PICTURE_BYTES / 1e6
        print(f"{PICTURES} pictures of {PICTURE_BYTES / 1e6:.0f} MB ({mb:.0f} MB), page cache, best of {rounds}")
        print(f"cat (whole process)                       {best_cat * 1000:8.1f} ms  {mb / best_cat:7.0f} MB/s"
              f"  (spread {min(spread_cat) * 1000:.0f}-{max(spread_cat) * 1000:.0f} ms)")
        print(f"ours (whole process, less connecting)     {best_whole * 1000:8.1f} ms  {mb / best_whole:7.0f} MB/s"
              f"  (spread {min(spread_whole) * 1000:.0f}-{max(spread_whole) * 1000:.0f} ms)")
        print(f"ours (count and downloads, in process)    {best_downloads * 1000:8.1f} ms  {mb / best_downloads:7.0f} MB/s")
        # Only whole processes are compared: the in-process figure has no start-up.
        print(f"ratio ours / cat, whole processes: {best_whole / best_cat:.2f} (goal: at most 1.5)")


if __name__ == "__main__":
    main()
