#!/usr/bin/env python3
"""The disk browser's contact sheet over 1000 pictures of 12 MP (4000 x 3000
JPEGs made by the bench: 1000 names, hard links to one file, so that the page
cache holds it once for both sides), once without and once with a 160 x 120
Exif thumbnail in each, all whole processes on the same files, in rounds
(benchkit.rounds: ours, then each peer):
- ours: sheet_tool show (offscreen, a 1280 x 1024 window, the program's idle
  loop) from launch until every cell is drawn and every thumbnail made, and
  its exit;
- one `vipsthumbnail -s 160 -o OUT/tn_%s.v` over the same 1000 files (raw
  output, no encoding) with VIPS_CONCURRENCY=1 (the like-for-like figure:
  ours uses one thread) and with libvips' default threads.
Goals: without Exif thumbnails at most 1.0 of one-thread vipsthumbnail, with
them at most 0.1. In process (ours alone, medians of the same runs): Open
under 1 s, and first paint (from the start of Open to the end of the grid's
first paint that draws the folder's cells) under 200 ms. Then a sort of the
10,000 items of an open sheet (small JPEGs with many equal sizes, times and
names apart from case) for each of the ten sort kinds, under 50 ms each, and
the CPU used by the sheet idling for 10 s once everything is drawn, under 1 %
of a core. A figure the tool did not give stops the bench; none prints "met".

    bench/browse/sheet_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target sheet_tool
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import (arguments, load_report, make_pictures, pattern_ppm, private_environment, report,  # noqa: E402
                      require, rounds, run_quietly, work_folder)

COUNT = 1000
SORTED = 10000
SORT_KINDS = ["name", "size", "modified", "type", "created"]


def exif_block(thumbnail):
    """An APP1 Exif segment in Intel order: IFD0 with the orientation, IFD1
    naming the JPEG thumbnail that follows the IFDs."""
    def entry(tag, kind, count, value):
        return struct.pack("<HHI", tag, kind, count) + (struct.pack("<H", value) + b"\0\0" if kind == 3
                                                         else struct.pack("<I", value))
    ifd0_at = 8
    ifd1_at = ifd0_at + 2 + 12 + 4
    data_at = ifd1_at + 2 + 3 * 12 + 4
    tiff = b"II*\0" + struct.pack("<I", ifd0_at)
    tiff += struct.pack("<H", 1) + entry(0x0112, 3, 1, 1) + struct.pack("<I", ifd1_at)
    tiff += (struct.pack("<H", 3) + entry(0x0103, 3, 1, 6) + entry(0x0201, 4, 1, data_at) +
             entry(0x0202, 4, 1, len(thumbnail)) + struct.pack("<I", 0))
    body = b"Exif\0\0" + tiff + thumbnail
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def with_exif_thumbnail(source, target, work):
    """target: source with a 160 x 120 Exif thumbnail of the same pattern after its SOI."""
    ppm = os.path.join(work, "thumb.ppm")
    pattern_ppm(ppm, 160, 120)
    thumbnail = subprocess.run(["cjpeg", "-quality", "75", ppm], check=True, capture_output=True).stdout
    with open(source, "rb") as f:
        jpeg = f.read()
    with open(target, "wb") as f:
        f.write(jpeg[:2] + exif_block(thumbnail) + jpeg[2:])


def linked_folder(folder, picture, count):
    """count hard links to picture in a new folder; their sorted paths."""
    os.makedirs(folder)
    paths = [os.path.join(folder, f"IMG_{i:04d}.JPG") for i in range(count)]
    for path in paths:
        os.link(picture, path)
    return paths


def sort_folder(folder, tiny):
    """SORTED small JPEGs: names that differ in case and extension, few sizes
    (padding after the picture) and few modification times, so sorts meet many ties."""
    os.makedirs(folder)
    with open(tiny, "rb") as f:
        picture = f.read()
    rng = random.Random(31)
    extensions = [".jpg", ".JPG", ".jpeg", ".jpe"]
    base = time.time() - 86400
    for i in range(SORTED):
        name = f"{'Img' if i % 2 else 'img'}_{i // 2:05d}{extensions[i % 4]}"
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(picture + b"\0" * (rng.randrange(20) * 100))
        stamp = base + rng.randrange(50) * 60
        os.utime(path, (stamp, stamp))


def main():
    build, count = arguments()
    require(build, ["sheet_tool"], ["vipsthumbnail", "cjpeg"])
    tool = os.path.join(build, "bin", "sheet_tool")
    with work_folder("sheetbench-") as work:
        ours_env = private_environment(os.path.join(work, "home"), QT_QPA_PLATFORM="offscreen")
        source = make_pictures(os.path.join(work, "source"), 1, 4000, 3000)[0]
        exif = os.path.join(work, "source", "exif.jpg")
        with_exif_thumbnail(source, exif, work)
        out = os.path.join(work, "vips")

        def show(folder, idle=0):
            line = subprocess.run([tool, "show", folder] + ([str(idle)] if idle else []), check=True,
                                  capture_output=True, text=True, env=ours_env).stdout.split()
            items, made = int(line[0]), int(line[3])
            if items != COUNT or made != COUNT or len(line) != (6 if idle else 5):
                sys.exit(f"sheet_tool showed {items} items with {made} thumbnails, not {COUNT}, "
                         f"or left a figure out: {' '.join(line)}")
            return [float(x) for x in line[1:]]

        with load_report():
            for label, picture, goal in (("without Exif thumbnails", source, 1.0), ("with Exif thumbnails", exif, 0.1)):
                folder = os.path.join(work, "exif" if picture == exif else "plain")
                files = linked_folder(folder, picture, COUNT)
                inside = []

                def ours():
                    start = time.perf_counter()
                    inside.append(show(folder))
                    return time.perf_counter() - start

                def vips(threads):
                    env = dict(os.environ, **({"VIPS_CONCURRENCY": threads} if threads else {}))

                    def run():
                        shutil.rmtree(out, ignore_errors=True)
                        os.makedirs(out)
                        start = time.perf_counter()
                        run_quietly(["vipsthumbnail", "-s", "160", "-o", os.path.join(out, "tn_%s.v"), *files],
                                    env=env)
                        took = time.perf_counter() - start
                        if len(os.listdir(out)) != COUNT:
                            sys.exit("vipsthumbnail made fewer thumbnails than pictures")
                        return took
                    return run

                one, default = rounds(ours, [vips("1"), vips(None)], count)
                del inside[0]  # the warm-up
                print(f"{COUNT} JPEGs of 4000 x 3000 ({os.path.getsize(picture)} bytes each) {label}; "
                      "whole processes", flush=True)
                report("sheet, all thumbnails", "vipsthumbnail, 1 thread", one, goal=goal)
                report("sheet, all thumbnails", "vipsthumbnail, default", default)
                open_ms = statistics.median(run[0] for run in inside)
                paint_ms = statistics.median(run[1] for run in inside)
                print(f"  in process: Open {open_ms:.1f} ms (goal < 1000 ms: {'met' if open_ms < 1000 else 'NOT met'}), "
                      f"first paint {paint_ms:.1f} ms (goal < 200 ms: {'met' if paint_ms < 200 else 'NOT met'}); "
                      f"last thumbnail {statistics.median(run[3] for run in inside):.3f} s after start", flush=True)
                if picture == exif:
                    cpu = show(folder, 10)[4]
                    print(f"  idle 10 s after every thumbnail is drawn: {cpu:.3f} % of a core "
                          f"(goal < 1 %: {'met' if cpu < 1 else 'NOT met'})", flush=True)
                shutil.rmtree(folder)

            tiny = os.path.join(work, "tiny.jpg")
            shutil.move(make_pictures(os.path.join(work, "tiny"), 1, 64, 48)[0], tiny)
            sort_folder(os.path.join(work, "sort"), tiny)
            line = subprocess.run([tool, "sort", os.path.join(work, "sort")], check=True, capture_output=True,
                                  text=True, env=ours_env).stdout.split()
            kinds = [f"{k}" for k in SORT_KINDS] + [f"{k} reversed" for k in SORT_KINDS]
            # A sort of fewer items, or a kind without a figure, measured nothing.
            if int(line[0]) != SORTED or len(line) != 1 + len(kinds):
                sys.exit(f"sheet_tool sorted {line[0]} items with {len(line) - 1} figures, not {SORTED} "
                         f"items with {len(kinds)}")
            ms = [float(x) for x in line[1:]]
            print(f"sorting {SORTED} items of an open sheet in process (median of 5 each, attributes read "
                  f"included; goal < 50 ms each: {'met' if max(ms) < 50 else 'NOT met'}):", flush=True)
            print("  " + ", ".join(f"{k} {v:.2f} ms" for k, v in zip(kinds, ms)), flush=True)


if __name__ == "__main__":
    main()
