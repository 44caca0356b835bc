#!/usr/bin/env python3
"""Uploads a 100 MB file to the local service peer's FTP over loopback, once by
the upload control (UploadFile through libsendwell.so loaded by class id:
authorisation request, RC5 enciphering, active-mode FTP, marker file) and once
by `curl --ftp-port - -T` (active mode, plain bytes) to the same server with an
account of its own, in pairs (benchkit.pairs), and prints the medians and the
median ratio of throughputs (ours / curl's; the goal is >= 0.8), then the
cipher's speed alone. The ratio compares whole processes timed from outside:
ours loads the control and calls UploadFile; curl's is the whole
curl process. The control is registered once beforehand, as installing it
does (`sendwell_upload --register`), not in every timed run. The UploadFile
call alone, timed inside its process, is shown beside it without a ratio, with
the split of our process: start-up until main, QApplication, the control
made, UploadFile, and from its return to the exit seen here. Last, the floor
of any Qt program that shows a window (`sendwell_upload --window-floor`) and
curl's own start-up (`curl --version`), in rounds with curl's upload: curl's
upload less its start-up plus that floor is about the least a Qt host of the
control could take, whatever the control does.

    bench/sendwell/sendwellbench.py [build folder, default build/release] [pairs, default 10]

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
             cmake --build build/release --target sendwell_upload
"""
import base64
import os
import shutil
import statistics
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, load_report, pairs, private_environment, report, require, rounds, service_peer, timed, work_folder  # noqa: E402,E501
# The service peer's own reading of authorisations; benchkit puts its folder on the path.
from uploadauth import MARKER, builtin_record, decipher  # noqa: E402

FILE_BYTES = 100 * 1000 * 1000


def account(http):
    """An FTP account from an authorisation, read as the control reads it."""
    body = urllib.request.urlopen(f"http://127.0.0.1:{http}/scripts/UpAuth.dll?GetAuth?P1=bench@example.com").read()
    text = body.decode("latin-1")
    start = text.index(MARKER) + len(MARKER)
    payload = base64.b64decode(text[start:text.index(MARKER, start)])
    fields = decipher(builtin_record(), payload).decode("latin-1").split("|")
    return fields[1], fields[2], fields[3], fields[4], fields[5]


def main():
    build, count = arguments()
    require(build, programs=["sendwell_upload"], tools=["curl"])
    binary = os.path.join(build, "bin/sendwell_upload")
    library = os.path.join(build, "bin/libsendwell.so")
    with work_folder("sendwellbench-") as work, service_peer(os.path.join(work, "peer")) as ports:
        env = private_environment(work, QT_QPA_PLATFORM="offscreen")
        http = ports["http"]
        path = os.path.join(work, "upload.bin")
        with open(path, "wb") as f:
            for _ in range(FILE_BYTES // 10_000_000):
                f.write(os.urandom(10_000_000))
        store = os.path.join(work, "peer", "store", "ftp")
        subprocess.run([binary, "--register", library], check=True, env=env)
        calls = []

        def ours():
            wall = time.time()
            start = time.perf_counter()
            out = subprocess.run([binary, path, f"127.0.0.1:{http}", "bench@example.com"], check=True,
                                 capture_output=True, text=True, env=env).stdout
            seconds = time.perf_counter() - start
            call, application, created, begun, returned = map(float, out.split())
            # Where the process's time went: start-up until main, QApplication,
            # the control made, UploadFile, and from its return to the exit seen here.
            calls.append((begun - wall, application, created - application, call, wall + seconds - returned))
            return seconds

        def curl():
            base, host, folder, user, password = account(http)
            start = time.perf_counter()
            subprocess.run(["curl", "-sS", "--ftp-port", "-", "--user", f"{user}:{password}", "-T", path,
                            f"ftp://{host}{folder}/{base}.ztu"], check=True)
            seconds = time.perf_counter() - start
            for name in os.listdir(store):  # keep the disk use to one pair's worth
                if name.startswith("sendwell"):
                    shutil.rmtree(os.path.join(store, name), ignore_errors=True)
            return seconds

        mb = FILE_BYTES / 1e6
        with load_report():
            paired = pairs(ours, curl, count)
            print(f"one file of {mb:.0f} MB, active-mode FTP over loopback; whole processes; ratio of throughputs")
            report("authorise, encipher, send, marker", "curl --ftp-port - -T", paired, goal=0.8,
                   higher_is_better=True)
            split = [statistics.median(column) for column in zip(*calls[1:])]
            call = split[3]
            print(f"  throughput: ours {mb / paired.ours:.1f} MB/s, curl {mb / paired.peer:.1f} MB/s; "
                  f"the UploadFile call alone, in process (median): {call:.3f} s, {mb / call:.1f} MB/s")
            print("  ours split (medians): start-up to main {:.3f} s, QApplication {:.3f} s, control created "
                  "{:.3f} s, UploadFile {:.3f} s, return to exit {:.3f} s".format(*split))
            # What no Qt program that shows a window gets below here, beside curl in the same rounds.
            window = timed(lambda: subprocess.run([binary, "--window-floor"], check=True, env=env,
                                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            start = timed(lambda: subprocess.run(["curl", "--version"], check=True, stdout=subprocess.DEVNULL))
            floor, started = rounds(curl, [window, start], count)
            upload, shown, alone = floor.ours, floor.peer, started.peer
            print(f"  the floor, in rounds with curl's upload ({upload:.3f} s): a Qt program that only shows a small "
                  f"window and exits (sendwell_upload --window-floor) {shown:.3f} s; curl's own start-up and exit "
                  f"(curl --version, libcurl loaded) {alone:.3f} s; so a Qt program that shows a window and sends at "
                  f"curl's speed needs about {upload - alone + shown:.3f} s, {upload / (upload - alone + shown):.2f} "
                  "of curl's throughput")
        cipher = subprocess.run([binary, "--cipher", "512"], check=True, capture_output=True, text=True,
                                env=env).stdout.strip()
        print(f"  RC5-32/16 enciphering alone, 64 KiB pieces: {cipher}")


if __name__ == "__main__":
    main()
