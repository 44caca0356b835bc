#!/usr/bin/env python3
"""mainroad_bench: one print order of 24 pictures of 12 MP (4000 x 3000 JPEGs
made by the bench) from "Add to Order" until the local service peer holds
every picture, against the same work done by the usual tools.

Ours: `mainroad_tool`, Quelvar's program with a scripted user (bin/quelvar's
application object, windows and idle loop), started on a private bus with a
fresh private home whose settings name the peer, "Last Folder" the pictures
and the customer's addresses and card; it starts Uplinker itself. Its user
waits for the disk browser's thumbnails, selects all, clicks "Add to Order"
(the clock starts), clicks Send, goes through the wizard and the price; the
order folder is written (each picture read, cropped to the whole picture and
written as NVQ at quality 75) and Uplinker, told over the bus, sends the roll
(StartOfRoll, the header, every picture by FTP and its confirmation). The
clock stops when the peer's request log holds the 24th stored picture.
Quelvar's start, the thumbnails and Uplinker's start come before the clock.

Peer: `djpeg file | cjpeg -quality 75` for each of the same 24 files in one
shell, then one `curl --ftp-port - -T` of the 24 results to the same FTP
server in a roll started beforehand (untimed). Both sides send in active
mode (see bench/upload/uploadbench.py on curl in passive mode).

Paired rounds (benchkit.pairs); goal: at most 1.2 of the peer's time. The
peak resident memory of Quelvar and Uplinker is read from /proc while both
still run, once the peer holds the pictures, in every round (the highest is
shown)."""
import json
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import benchkit  # noqa: E402

PICTURES = 24
WIDTH, HEIGHT = 4000, 3000
CARD = "4111111111111111"
# How long one round of ours may take, start-up included.
DEADLINE = 900
# Quelvar's order folder under the private home (the default "Order Folder").
ORDERS = os.path.join("data", "Zentova", "Quelvar", "Order Folder")
STORED_NVQ = re.compile(rb"^STOR \d+/\d+_\d+\.NVQ ", re.MULTILINE)


def settings(build, home, values):
    """Writes Quelvar's settings in home's store through zvsettings."""
    tool = os.path.join(build, "bin", "zvsettings")
    env = benchkit.private_environment(home)
    for name, value in values.items():
        kind = "dword" if isinstance(value, int) else "string"
        benchkit.run_quietly([tool, "set", name, kind, str(value)], env=env)


def private_bus():
    """A session bus of the bench's own: the process and its address."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
    return bus, bus.stdout.readline().decode().strip()


def end_process(pid):
    """Ends a process that is not our child (Quelvar started it) and waits until it is gone."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(1000):
        if not os.path.exists(f"/proc/{pid}"):
            return
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)


class ToolLines:
    """The tool's "what value" lines, read with a deadline: Uplinker, started by
    Quelvar, holds the pipe too, so its end says nothing of the tool's."""

    def __init__(self, stream, said):
        self.fd = stream.fileno()
        self.said = said
        self.pending = b""

    def until(self, word, deadline):
        """Reads lines into said until word is among them; false at the deadline or the pipe's end."""
        while word not in self.said:
            if b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                what, value = line.decode().split()
                self.said[what] = float(value)
                continue
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return False
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return False
            self.pending += chunk
        return True


def requests_since(log, offset):
    """What the peer's request log gained after offset bytes."""
    try:
        with open(log, "rb") as f:
            f.seek(offset)
            return f.read()
    except FileNotFoundError:
        return b""


def order_folder_stands(home):
    """Whether Send's rename has put an order folder in Quelvar's order folder
    (seen here rather than from the tool, whose Send returns only after the
    thanks box and the order pane's refresh)."""
    try:
        return any(name.startswith("ORDER.") for name in os.listdir(os.path.join(home, ORDERS)))
    except FileNotFoundError:
        return False


def main():
    build, count = benchkit.arguments()
    benchkit.require(build, ["mainroad_tool", "uplinker", "zvsettings"], ["djpeg", "cjpeg", "curl", "dbus-daemon"])
    tool = os.path.join(build, "bin", "mainroad_tool")
    with benchkit.work_folder("mainroad_bench.") as work, \
            benchkit.service_peer(os.path.join(work, "peer")) as ports:
        state = os.path.join(work, "peer")
        with open(os.path.join(state, "switches.json"), "w", encoding="utf-8") as f:
            json.dump({"passive": "0"}, f)
        base = f"https://127.0.0.1:{ports['https']}/uploader"
        log = os.path.join(state, "requests.log")
        store = os.path.join(state, "store", "ftp")
        pictures = benchkit.make_pictures(os.path.join(work, "pictures"), PICTURES, WIDTH, HEIGHT)

        # The home every round of ours starts from: the settings a customer
        # who ordered before has, the first order's promotion over.
        template = os.path.join(work, "template")
        os.makedirs(os.path.join(template, "data", "Zentova", "Quelvar"))
        os.makedirs(os.path.join(template, "runtime"), mode=0o700)
        open(os.path.join(template, "data", "Zentova", "Quelvar", "nvquploader"), "w").close()
        settings(build, template, {
            "Service Address": base, "Service Authority": ports["ca"], "Upload Delay": 0, "Upload Dial Mode": 0,
            "Show Pricing at Startup": 0, "Last Folder": os.path.dirname(pictures[0]),
            "BillTo FirstName": "Ada", "BillTo LastName": "Quill", "BillTo Address1": "1 Main St",
            "BillTo City": "Seattle", "BillTo State": "WA", "BillTo Zip": "98101", "BillTo Country": "USA",
            "BillTo EMail": "ada@example.com", "ShipTo FirstName": "Ada", "ShipTo LastName": "Quill",
            "ShipTo Address1": "1 Main St", "ShipTo City": "Seattle", "ShipTo State": "WA", "ShipTo Zip": "98101",
            "ShipTo Country": "USA", "Payment CC#": CARD, "Payment CCMonth": 12,
            "Payment CCYear": time.localtime().tm_year + 2 - 1999})

        bus, address = private_bus()
        homes = iter(range(1, 10000))
        whole, sends, waits, rolls, peaks = [], [], [], [], {"Quelvar": 0, "Uplinker": 0}
        running = []  # what a failed round leaves to end

        def clear_store():
            for name in os.listdir(store) if os.path.isdir(store) else []:
                shutil.rmtree(os.path.join(store, name), ignore_errors=True)

        def ours():
            home = os.path.join(work, f"home{next(homes)}")
            shutil.copytree(template, home)
            env = benchkit.private_environment(home, DBUS_SESSION_BUS_ADDRESS=address, QT_QPA_PLATFORM="offscreen",
                                               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
            seen = os.path.getsize(log) if os.path.exists(log) else 0
            launched = time.monotonic()
            quelvar = subprocess.Popen([tool, str(PICTURES)], env=env, stdout=subprocess.PIPE)
            running[:] = [quelvar.pid]
            said = {}
            lines = ToolLines(quelvar.stdout, said)
            if not lines.until("add", launched + DEADLINE):
                sys.exit("mainroad_tool did not reach Add to Order")
            if "uplinker" not in said:
                sys.exit("Quelvar did not start Uplinker")
            uplinker = int(said["uplinker"])
            running.append(uplinker)
            roll_started = arrived = None
            while len(STORED_NVQ.findall(requests := requests_since(log, seen))) < PICTURES:
                if arrived is None and order_folder_stands(home):
                    arrived = time.monotonic()
                if roll_started is None and b"StartOfRoll.asp" in requests:
                    roll_started = time.monotonic()
                if time.monotonic() - launched > DEADLINE:
                    sys.exit("the peer did not get every picture in time")
                time.sleep(0.005)
            held = time.monotonic()
            peaks["Quelvar"] = max(peaks["Quelvar"], benchkit.process_peak_mb(quelvar.pid))
            peaks["Uplinker"] = max(peaks["Uplinker"], benchkit.process_peak_mb(uplinker))
            if not lines.until("done", launched + DEADLINE):
                sys.exit("mainroad_tool did not see its order sent")
            try:
                if quelvar.wait(timeout=60) != 0:
                    sys.exit(f"mainroad_tool failed ({quelvar.returncode})")
            except subprocess.TimeoutExpired:
                sys.exit("mainroad_tool did not end after its order was sent")
            end_process(uplinker)
            running.clear()
            shutil.rmtree(home, ignore_errors=True)
            clear_store()
            whole.append(held - launched)
            arrived = arrived or said["sent"]
            sends.append(arrived - said["add"])
            waits.append((roll_started or held) - arrived)
            rolls.append(held - (roll_started or held))
            return held - said["add"]

        out = os.path.join(work, "peer-out")
        os.makedirs(out)
        results = [os.path.join(out, os.path.basename(p)) for p in pictures]
        convert = "; ".join(f"djpeg '{p}' | cjpeg -quality 75 > '{r}'" for p, r in zip(pictures, results))
        conversions, curls = [], []

        def peer():
            ftp, user, password = benchkit.start_roll(base, ports["ca"], PICTURES)
            start = time.monotonic()
            benchkit.run_quietly(["sh", "-ec", convert])
            converted = time.monotonic()
            benchkit.run_quietly(["curl", "-sS", "--ftp-port", "-", "--user", f"{user}:{password}",
                                  "-T", "{" + ",".join(results) + "}", f"{ftp}/"])
            done = time.monotonic()
            clear_store()
            conversions.append(converted - start)
            curls.append(done - converted)
            return done - start

        try:
            with benchkit.load_report():
                paired = benchkit.pairs(ours, peer, count)
                print(f"{PICTURES} pictures of {WIDTH} x {HEIGHT}; ours from the click on Add to Order to the peer "
                      "holding the last picture, Quelvar and Uplinker whole processes; the peer's from the first "
                      "djpeg to curl's end")
                benchkit.report("Add to Order to the service", "djpeg | cjpeg, curl -T", paired, goal=1.2)
                print(f"  ours: the order folder written {statistics.median(sends):.3f} s; from its arrival Uplinker "
                      f"waited {statistics.median(waits):.3f} s (each {min(waits):.3f}-{max(waits):.3f} s) before it "
                      f"asked for a roll, and the roll took {statistics.median(rolls):.3f} s from its StartOfRoll to "
                      f"the last picture held; from Quelvar's launch {statistics.median(whole):.3f} s (start-up, "
                      "thumbnails and Uplinker's start included)")
                print(f"  peer: the conversions {statistics.median(conversions):.3f} s, curl "
                      f"{statistics.median(curls):.3f} s")
                print(f"  peak resident memory (highest of the rounds): Quelvar {peaks['Quelvar']:.0f} MB, "
                      f"Uplinker {peaks['Uplinker']:.0f} MB")
        finally:
            for pid in running:
                end_process(pid)
            bus.terminate()
            bus.wait()


if __name__ == "__main__":
    main()
