"""What the benchmark scripts share: their command line, paired timing and the
load average, a private home for the programs they run, a scratch folder, and
the local service peer running around the timed work. The scripts put bench/ on
their path and import it."""
import contextlib
import os
import re
import shutil
import signal
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "servicepeer"))
import peerprocess  # noqa: E402


PAIRS = 10


def arguments():
    """The build folder and the number of pairs: `script [build folder] [pairs, at least 10]`."""
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    pairs = max(PAIRS, int(sys.argv[2])) if len(sys.argv) > 2 else PAIRS
    return build, pairs


class Paired:
    """Ours and the peer's figures (medians) and the pair ratios ours / peer:
    their median (ratio) and their lowest and highest (low, high)."""

    def __init__(self, ours, peer):
        ratios = [a / b for a, b in zip(ours, peer)]
        self.pairs = len(ratios)
        self.ours, self.peer = statistics.median(ours), statistics.median(peer)
        self.ratio, self.low, self.high = statistics.median(ratios), min(ratios), max(ratios)


def pairs(ours, peer, count=PAIRS):
    """Runs ours and the peer alternately, one warm-up each, then count pairs.
    Each is a function that does one run and returns its figure (seconds, or
    whatever both sides measure alike). A shared machine's load moves single
    figures a lot but both runs of a pair alike, so the median pair ratio holds."""
    return rounds(ours, [peer], count)[0]


def rounds(ours, peers, count=PAIRS):
    """pairs() against several peers at once: each round runs ours, then every
    peer in turn; one Paired per peer, each against ours of the same round."""
    ours(), [peer() for peer in peers]
    a, b = [], [[] for _ in peers]
    for _ in range(count):
        a.append(ours())
        for figures, peer in zip(b, peers):
            figures.append(peer())
    return [Paired(a, figures) for figures in b]


def timed(run):
    """A function that does run() and returns its wall time in seconds."""
    def figure():
        start = time.perf_counter()
        run()
        return time.perf_counter() - start
    return figure


def run_quietly(command, **options):
    """Runs a command, its output discarded; a failure ends the benchmark."""
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **options)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")


def report(what, peer, paired, goal=None, unit="s", higher_is_better=False, limit=None):
    """One line: both medians, the median ratio with its spread, and whether the
    goal is met. With higher_is_better the figures are rates and the ratio is
    ours / peer of the rates (the inverse of the time ratio)."""
    if higher_is_better:
        ratio, low, high = 1 / paired.ratio, 1 / paired.high, 1 / paired.low
    else:
        ratio, low, high = paired.ratio, paired.low, paired.high
    line = (f"{what:<34} ours {paired.ours:9.3f} {unit}   {peer:<26} {paired.peer:9.3f} {unit}"
            f"   ratio {ratio:.2f} ({low:.2f}-{high:.2f})")
    if goal is not None:
        met = ratio >= goal if higher_is_better else ratio <= goal
        met = met and (limit is None or paired.ours < limit)
        sign = ">=" if higher_is_better else "<="
        extra = f" and < {limit} {unit}" if limit is not None else ""
        line += f"  goal {sign} {goal}{extra}: {'met' if met else 'NOT met'}"
    print(line, flush=True)


def peak_resident_mb(command, **options):
    """Runs command once (under /usr/bin/time, so that none of this script's
    own memory is counted); its peak resident memory in MB."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **options)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")
    return int(result.stderr.decode().split()[-1]) / 1024


def process_peak_mb(pid):
    """The peak resident memory so far of a running process, in MB (0 when it is gone)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0


def load_average():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


@contextlib.contextmanager
def load_report():
    """Prints the load average and the pairing method before the block, and the
    load average again after it."""
    print(f"load average before: {load_average()}; figures are medians of {PAIRS} or more pairs run alternately "
          "after one warm-up each; ratio ours / peer, its spread the lowest-highest pair ratio", flush=True)
    try:
        yield
    finally:
        print(f"load average after: {load_average()}", flush=True)


def require(build, programs=(), tools=()):
    """Stops with a clear message when a program of the build or a peer tool is missing."""
    for program in programs:
        path = os.path.join(build, "bin", program)
        if not os.path.exists(path):
            sys.exit(f"{path} is missing; build the {program} target first")
    for tool in tools:
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (scripts/install-deps --bench)")


def private_environment(home, **extra):
    """This environment with HOME and the XDG folders under home, so that the
    programs a benchmark runs leave the user's settings and caches alone."""
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"), **extra)


def pattern_ppm(path, width, height):
    """A binary PPM of width x height: a smooth pattern with fine detail, so
    that decoding works on every block."""
    row = bytearray()
    for x in range(width):
        row += bytes(((x * 7) & 255, (x // 3) & 255, (x * x // 97) & 255))
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        for y in range(height):
            shift = 3 * ((y * 5) % width)
            out.write(row[shift:] + row[:shift])


def make_pictures(folder, count, width, height, quality=90):
    """count JPEGs of width x height named pic000.jpg... in folder (one made by
    cjpeg from pattern_ppm, the others copies of it); their sorted paths."""
    os.makedirs(folder, exist_ok=True)
    ppm = os.path.join(folder, "source.ppm")
    pattern_ppm(ppm, width, height)
    first = os.path.join(folder, "pic000.jpg")
    with open(first, "wb") as out:
        subprocess.run(["cjpeg", "-quality", str(quality), ppm], check=True, stdout=out)
    os.remove(ppm)
    for i in range(1, count):
        shutil.copyfile(first, os.path.join(folder, f"pic{i:03d}.jpg"))
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


@contextlib.contextmanager
def work_folder(prefix):
    """A scratch folder, removed with all it holds when the block ends."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def service_peer(state):
    """The local service peer with its state in the folder state, running while
    the block runs. Yields its ports file: "https", "ftp" and "http" as numbers,
    "ca" the file of the authority its certificate comes from."""
    peer, ports = peerprocess.start_peer(state)
    try:
        yield {key: value if key == "ca" else int(value) for key, value in ports.items()}
    finally:
        peer.send_signal(signal.SIGTERM)
        peer.wait()


def start_roll(base, ca, pictures):
    """Asks the service at base (https, its authority in the file ca) for a fresh
    roll of that many pictures: its FTP address, user and password."""
    context = ssl.create_default_context(cafile=ca)
    guid = str(uuid.uuid4()).upper()
    reply = urllib.request.urlopen(f"{base}/StartOfRoll.asp?Guid={guid}&Images={pictures}", context=context).read()
    field = lambda name: re.search(rf"<{name}>([^<]*)<".encode(), reply).group(1).decode()
    return field("FTPAddress"), field("User"), field("Password")
