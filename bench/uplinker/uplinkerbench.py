#!/usr/bin/env python3
"""Times two things Uplinker does, each as a whole process against a peer tool
doing the same work as a whole process, and prints the ratios (ours / theirs):

1. the log report over a log of 100,000 entries: read, list filled, columns
   sized to fit, painted once, offscreen (logreport_fill), against
   `column -t` aligning the same entries as TAB-separated text into columns
   (goal: ratio at most 1.0 and under 1 s);
2. a help-page update of 200 files of 50 KB from the local service peer:
   manifest, pages, files written and moved in (helppage_update), against one
   `curl` fetching the same manifest and files over one kept-alive connection
   into a folder (goal: ratio at most 1.2).

    bench/uplinker/uplinkerbench.py [build folder, default build/release] [rounds, default 5]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target logreport_fill helppage_update zvsettings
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
from benchkit import service_peer  # noqa: E402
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


def best(rounds, run):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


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


def log_report(build, work, rounds):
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

    def column():
        with open(text) as source:
            subprocess.run(["column", "-t", "-s", "\t"], stdin=source, stdout=subprocess.DEVNULL, check=True)

    ours()  # warm the file cache
    t_ours, t_column = best(rounds, ours), best(rounds, column)
    print(f"log report, {ENTRIES} entries, best of {rounds} (whole processes)")
    print(f"  logreport_fill (read, fill, size, paint): {t_ours:7.3f} s")
    print(f"  column -t on the same entries as text  : {t_column:7.3f} s")
    print(f"  ratio (ours / column)                  : {t_ours / t_column:7.3f}  (goal <= 1.0 and < 1 s)")


def help_update(build, work, rounds):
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

        ours()
        curl()
        t_ours, t_curl = best(rounds, ours), best(rounds, curl)
    print(f"help-page update, {PAGES} files of {PAGE_BYTES // 1000} KB, best of {rounds} (whole processes)")
    print(f"  helppage_update (fetch, write, move in)   : {t_ours:7.3f} s")
    print(f"  curl, one connection, into a folder       : {t_curl:7.3f} s")
    print(f"  ratio (ours / curl)                        : {t_ours / t_curl:7.3f}  (goal <= 1.2)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for tool in ("column", "curl"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (scripts/install-deps --bench)")
    for program in ("logreport_fill", "helppage_update", "zvsettings"):
        if not os.path.exists(os.path.join(build, "bin", program)):
            sys.exit(f"{program} is missing in {build}/bin; build it first")
    work = tempfile.mkdtemp(prefix="uplinkerbench-")
    try:
        log_report(build, work, rounds)
        help_update(build, work, rounds)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
