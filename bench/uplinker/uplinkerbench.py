#!/usr/bin/env python3
"""Times two things Uplinker does, each as a whole process against a peer
doing the same work as a whole process, in pairs (benchkit.pairs), and prints
the medians and the median ratios (ours / theirs):

1. the log report over a log of 100,000 entries: read, list filled, columns
   sized to fit, painted once, offscreen (logreport_fill), against a small Qt
   program of ours (logtext_view) that reads the same entries as TAB-separated
   text into a QTreeView, sizes its columns to their contents and paints once
   (goal: ratio at most 1.0 and under 1 s);
2. a help-page update of 200 files of 50 KB from the local service peer:
   manifest, pages, files written and moved in (helppage_update), against one
   `curl` fetching the same manifest and files over one kept-alive connection
   into a folder (goal: ratio at most 1.2).

    bench/uplinker/uplinkerbench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target logreport_fill logtext_view helppage_update zvsettings
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchkit import arguments, load_report, pairs, report, require, service_peer, timed  # noqa: E402
ENTRIES = 100_000
PAGES = 200
PAGE_BYTES = 50_000

TEXTS = [
    "Begin order upload process",
    "Starting upload for order ORDER.20240110.{n:04d}.  Order ID = {roll}",
    "Attempt 1 to connect failed.  Will retry.",
    "End upload of order ORDER.20240110.{n:04d}",
    "Unable to upload order ORDER.20240110.{n:04d}",
    "Error: <StartOfRollResponse>  Code = 12  Status = Roll refused by the service",
    "Downloading updates",
    "End order upload process",
]


def environment(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", QT_QPA_PLATFORM="offscreen",
               TZ="UTC", LC_ALL="C")
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    return env


def write_log(path, text_path):
    """The same entries as Uplinker's log and as TAB text, as the report shows them."""
    rng = random.Random(7)
    records, lines = [b"gLTZ", struct.pack("<I", 2)], []
    when = 1704880800
    for i in range(ENTRIES):
        when += rng.randint(0, 90)
        level = rng.choice((0, 0, 0, 1, 2))
        text = rng.choice(TEXTS).format(n=i % 10000, roll=1000 + i)
        data = text.encode() + b"\0"
        records.append(struct.pack("<IIII", when, 0, len(data), level) + data)
        stamp = time.gmtime(when)
        lines.append(f"{level}\t{time.strftime('%m/%d/%y', stamp)}\t{time.strftime('%I:%M:%S %p', stamp)}\t{text}\n")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"".join(records))
    with open(text_path, "w") as f:
        f.write("".join(lines))


def log_report(build, work, count):
    home = os.path.join(work, "logreport")
    env = environment(home)
    text = os.path.join(work, "log.txt")
    write_log(os.path.join(env["XDG_DATA_HOME"], "Zentova/Quelvar/Uplinker.log"), text)
    program = os.path.join(build, "bin/logreport_fill")
    # A direct connection: no warnings about missing dial-up credentials join the log.
    subprocess.run([os.path.join(build, "bin/zvsettings"), "set", "Upload Dial Mode", "dword", "0"], env=env,
                   check=True)

    def ours():
        # A run that waits on something no one can answer headless fails here rather than hangs.
        try:
            run = subprocess.run([program], env=env, capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            sys.exit("logreport_fill did not end within 120 s")
        if run.returncode != 0:
            sys.exit(f"logreport_fill failed ({run.returncode}): {run.stderr.strip()}")
        out = run.stdout
        if int(out.split()[0]) != ENTRIES:
            sys.exit(f"the log report shows {out.strip()} rows")

    viewer = os.path.join(build, "bin/logtext_view")

    def peer():
        out = subprocess.run([viewer, text], env=env, capture_output=True, text=True, timeout=120, check=True).stdout
        if int(out.split()[0]) != ENTRIES:
            sys.exit(f"logtext_view shows {out.strip()} rows")

    paired = pairs(timed(ours), timed(peer), count)
    print(f"log report, {ENTRIES} entries, whole processes: read, fill, size the columns, paint once")
    report("logreport_fill", "logtext_view (Qt, text)", paired, goal=1.0, limit=1.0)


def help_update(build, work, count):
    home = os.path.join(work, "help")
    env = environment(home)
    state = os.path.join(work, "peer")
    served = os.path.join(state, "help")
    os.makedirs(served)
    manifest = []
    for n in range(PAGES):
        name = f"page{n:03d}.htm"
        with open(os.path.join(served, name), "wb") as f:
            f.write(os.urandom(PAGE_BYTES))
        manifest.append(f"{name}\t20240102\t03:04:05\t{PAGE_BYTES}\r\n")
    with open(os.path.join(served, "manifest.txt"), "w") as f:
        f.write("".join(manifest))
    with service_peer(state) as ports:
        port, ca = ports["https"], ports["ca"]
        settings = os.path.join(build, "bin/zvsettings")
        base = f"https://127.0.0.1:{port}"
        subprocess.run([settings, "set", "Service Address", "string", f"{base}/uploader"], env=env, check=True)
        subprocess.run([settings, "set", "Service Authority", "string", ca], env=env, check=True)
        pages = os.path.join(env["XDG_DATA_HOME"], "Zentova/Quelvar/HTM Files")
        program = os.path.join(build, "bin/helppage_update")

        def ours():
            shutil.rmtree(pages, ignore_errors=True)
            subprocess.run([program], env=env, check=True)
            if len(os.listdir(pages)) != PAGES + 1:
                sys.exit("the update did not bring every page")

        target = os.path.join(work, "curled")
        config = os.path.join(work, "curl.conf")
        with open(config, "w") as f:
            for name in ["manifest.txt"] + [f"page{n:03d}.htm" for n in range(PAGES)]:
                f.write(f'url = "{base}/ZTUploader/ver21/{name}"\noutput = "{target}/{name}"\n')

        def curl():
            shutil.rmtree(target, ignore_errors=True)
            os.makedirs(target)
            subprocess.run(["curl", "-sS", "--fail", "--cacert", ca, "-K", config], check=True)

        paired = pairs(timed(ours), timed(curl), count)
    print(f"help-page update, {PAGES} files of {PAGE_BYTES // 1000} KB, whole processes")
    report("helppage_update", "curl, one connection", paired, goal=1.2)


def main():
    build, count = arguments()
    require(build, programs=["logreport_fill", "logtext_view", "helppage_update", "zvsettings"], tools=["curl"])
    work = tempfile.mkdtemp(prefix="uplinkerbench-")
    try:
        with load_report():
            log_report(build, work, count)
            help_update(build, work, count)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
