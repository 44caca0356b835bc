#!/usr/bin/env python3
"""Uploads 200 MB of pictures to the local service peer over loopback, as a
roll by our upload engine (upload_roll) and by `curl --ftp-port - -T` to the
same FTP server, in pairs (benchkit.pairs), and prints the medians of both and
the median ratio of throughputs (curl's time / ours; the goal is >= 0.7). Both
are timed from here as whole processes, start-up included. A second pair times
our FTP transfers alone (also a whole process), without the roll's requests and
its durable resume state, against curl, to show where the difference lies.

Both sides send in active mode (the peer's "passive" switch is 0, so the roll
is told PassiveMode 0). In passive mode the curl tool stalls: when the peer's
EPSV reply arrives before curl starts waiting for it, curl waits out its whole
one-second poll before connecting the data channel (seen with --trace-time:
up to 16 stalls of 1.0 s per 40 files), so its time measured the stalls, not
curl. Our session polls in milliseconds and does not stall either way.

    bench/upload/uploadbench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target upload_roll
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import benchkit  # noqa: E402
from benchkit import arguments, load_report, pairs, report, require, service_peer, work_folder  # noqa: E402

PICTURES = 40
PICTURE_BYTES = 5 * 1024 * 1024  # 40 x 5 MiB = 200 MiB


def make_order(folder, source):
    os.makedirs(folder)
    with open(os.path.join(folder, "order.dat"), "wb") as f:
        f.write(os.urandom(4000))
    for n in range(1, PICTURES + 1):
        # Hard links: the engine deletes the pictures it sent, the source stays.
        os.link(os.path.join(source, f"PIC{n:02d}.NVQ"), os.path.join(folder, f"PIC{n:02d}.NVQ"))


def ours(binary, folder, base, ca):
    start = time.perf_counter()
    subprocess.run([binary, folder, base, ca], check=True, capture_output=True)
    return time.perf_counter() - start


def pictures(source):
    return [os.path.join(source, f"PIC{n:02d}.NVQ") for n in range(1, PICTURES + 1)]


def curls(source, base, ca):
    address, user, password = benchkit.start_roll(base, ca, PICTURES)
    start = time.perf_counter()
    subprocess.run(["curl", "-sS", "--ftp-port", "-", "--user", f"{user}:{password}",
                    "-T", "{" + ",".join(pictures(source)) + "}", f"{address}/"], check=True)
    return time.perf_counter() - start


def our_ftp(binary, source, base, ca):
    address, user, password = benchkit.start_roll(base, ca, PICTURES)
    start = time.perf_counter()
    subprocess.run([binary, "--ftp", address, user, password] + pictures(source), check=True, capture_output=True)
    return time.perf_counter() - start


def main():
    build, count = arguments()
    require(build, programs=["upload_roll"], tools=["curl"])
    binary = os.path.join(build, "bin/upload_roll")
    with work_folder("uploadbench-") as work, service_peer(os.path.join(work, "peer")) as ports:
        ca = ports["ca"]
        with open(os.path.join(work, "peer", "switches.json"), "w", encoding="utf-8") as f:
            json.dump({"passive": "0"}, f)
        base = f"https://127.0.0.1:{ports['https']}/uploader"
        source = os.path.join(work, "pictures")
        os.makedirs(source)
        for n in range(1, PICTURES + 1):
            with open(os.path.join(source, f"PIC{n:02d}.NVQ"), "wb") as f:
                f.write(os.urandom(PICTURE_BYTES))
        total = PICTURES * PICTURE_BYTES / 1e6
        store = os.path.join(work, "peer", "store", "ftp")
        rolls = iter(range(1, 10000))

        def roll():
            folder = os.path.join(work, "orders", f"ORDER.20240110.{next(rolls):04d}")
            make_order(folder, source)
            return ours(binary, folder, base, ca)

        def curl():
            seconds = curls(source, base, ca)
            # Keep the disk use to one pair's worth.
            for name in os.listdir(store):
                shutil.rmtree(os.path.join(store, name), ignore_errors=True)
            return seconds

        with load_report():
            whole = pairs(roll, curl, count)
            ftp = pairs(lambda: our_ftp(binary, source, base, ca), curl, count)
            print(f"{PICTURES} pictures, {total:.0f} MB; whole processes, start-up included; ratio of throughputs")
            report("upload engine, whole roll", "curl --ftp-port - -T", whole, goal=0.7, higher_is_better=True)
            report("our FTP transfers alone", "curl --ftp-port - -T", ftp, higher_is_better=True)
            print(f"  throughput: roll {total / whole.ours:.1f} MB/s, our FTP {total / ftp.ours:.1f} MB/s, "
                  f"curl {total / whole.peer:.1f} MB/s")


if __name__ == "__main__":
    main()
