"""What the benchmark scripts share: their command line, a private home for the
programs they run, a scratch folder, and the local service peer running around
the timed work. The scripts put bench/ on their path and import it."""
import contextlib
import os
import shutil
import signal
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "servicepeer"))
import peerprocess  # noqa: E402


def arguments(default_rounds):
    """The build folder and the number of rounds: `script [build folder] [rounds]`."""
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else default_rounds
    return build, rounds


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
