#!/usr/bin/env python3
"""The shell's file work on 1000 files of 1 MB (made by the bench), all whole
processes on the same files, in pairs (benchkit.pairs):
- copying them into a new folder: files_tool copy (our file operation; the
  tool links no Qt) against
  `cp` with the same 1000 paths; goal at most 1.1;
- moving them to the Trash: files_tool trash against `gio trash` with the same
  paths (each run on fresh hard links to the files, the Trash emptied before;
  neither is timed); goal at most 1.0.
Then, in process (folder_tool): the first expansion of a folder of 5000 subfolders (listing
them with their attributes and making one tree item each with its icon, in an
offscreen QTreeWidget; median of 11), goal under 200 ms, with
`find -mindepth 1 -maxdepth 2 -type d` on that folder timed beside it as a
whole process (median of 11; no ratio: not the same work). And the CPU time of
a process idling with a folder watch running for 10 s; goal under 1 % of a core.

    bench/browse/files_bench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake --build build/release --target files_tool folder_tool
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, load_report, pairs, private_environment, report, require, run_quietly, work_folder  # noqa: E402

COUNT = 1000
SIZE = 1 << 20
FOLDERS = 5000


def make_files(folder):
    os.makedirs(folder)
    block = os.urandom(SIZE)
    names = []
    for i in range(COUNT):
        name = os.path.join(folder, f"IMG_{i:04d}.JPG")
        with open(name, "wb") as f:
            # Each file its own bytes, so no file system can share them.
            f.write(i.to_bytes(4, "little") + block[4:])
        names.append(name)
    return names


def median_process_time(command, runs, env):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run_quietly(command, env=env)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    build, count = arguments()
    require(build, ["files_tool", "folder_tool"], ["cp", "gio", "find"])
    tool = os.path.join(build, "bin", "files_tool")
    folder_tool = os.path.join(build, "bin", "folder_tool")
    with work_folder("filesbench-") as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = private_environment(home, QT_QPA_PLATFORM="offscreen")
        trash = os.path.join(home, "data", "Trash")
        source = os.path.join(work, "source")
        files = make_files(source)
        copied = os.path.join(work, "copied")
        linked = os.path.join(work, "linked")

        def copy_with(command):
            def figure():
                shutil.rmtree(copied, ignore_errors=True)
                os.makedirs(copied)
                start = time.perf_counter()
                run_quietly(command, env=env)
                return time.perf_counter() - start
            return figure

        def trash_with(command):
            def figure():
                shutil.rmtree(trash, ignore_errors=True)
                shutil.rmtree(linked, ignore_errors=True)
                os.makedirs(linked)
                for path in files:
                    os.link(path, os.path.join(linked, os.path.basename(path)))
                start = time.perf_counter()
                run_quietly(command, env=env)
                took = time.perf_counter() - start
                if os.listdir(linked):
                    sys.exit(f"{command[0]} left files behind")
                return took
            return figure

        linked_paths = [os.path.join(linked, os.path.basename(p)) for p in files]
        with load_report():
            paired = pairs(copy_with([tool, "copy", source, copied]), copy_with(["cp", "--", *files, copied]), count)
            report("copy 1000 x 1 MB into a folder", "cp", paired, goal=1.1)
            paired = pairs(trash_with([tool, "trash", linked]), trash_with(["gio", "trash", "--", *linked_paths]), count)
            report("1000 files to the Trash", "gio trash", paired, goal=1.0)

            many = os.path.join(work, "many")
            for i in range(FOLDERS):
                os.makedirs(os.path.join(many, f"Roll {i:04d}", "sub" if i % 10 == 0 else ""), exist_ok=True)
            out = subprocess.run([folder_tool, "expand", many, "11"], check=True, env=env, capture_output=True, text=True)
            listed, ms = out.stdout.split()
            find = median_process_time(["find", many, "-mindepth", "1", "-maxdepth", "2", "-type", "d"], 11, env)
            met = "met" if float(ms) < 200 else "NOT met"
            print(f"first expansion of {listed} subfolders (in process, with tree items) {float(ms):9.3f} ms   "
                  f"find -mindepth 1 -maxdepth 2 -type d (whole process) {find * 1000:9.3f} ms   "
                  f"goal < 200 ms: {met}", flush=True)

            out = subprocess.run([folder_tool, "watch", source, "10"], check=True, env=env, capture_output=True, text=True)
            cpu, changes = out.stdout.split()
            met = "met" if float(cpu) < 1 else "NOT met"
            print(f"idle with a folder watch for 10 s (whole process)  {float(cpu):.3f} % of a core, {changes} changes"
                  f"   goal < 1 %: {met}", flush=True)


if __name__ == "__main__":
    main()
