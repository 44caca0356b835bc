"""What the two printing benchmarks share: JPEG pictures made for them
(benchkit.make_pictures), our printing tool run as a whole process, and
GraphicsMagick run on one thread as ours is."""
import contextlib
import os
import subprocess
import sys
from types import SimpleNamespace

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from benchkit import arguments, make_pictures, private_environment, require, work_folder  # noqa: E402


def environments(work):
    """Ours offscreen with a private home; GraphicsMagick on one thread."""
    ours = private_environment(os.path.join(work, "home"), QT_QPA_PLATFORM="offscreen")
    gm = dict(os.environ, OMP_NUM_THREADS="1")
    return ours, gm


def run_tool(binary, env, *args):
    """One run of sheet_print_tool: resident kB at start, peak kB, printing seconds, items."""
    out = subprocess.run([binary, *args], check=True, capture_output=True, text=True, env=env).stdout.split()
    return int(out[0]), int(out[1]), float(out[2]), int(out[3])


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    return next(int(line.split()[1]) for line in info.splitlines() if line.startswith("Pages:"))


@contextlib.contextmanager
def printing_bench(prefix, count, width, height):
    """The command line's build folder and pairs, the tools checked, and a scratch
    folder holding count pictures of width x height: binary, pictures, work,
    ours_env, gm_env and pairs."""
    build, pairs = arguments()
    require(build, programs=["sheet_print_tool"], tools=["cjpeg", "djpeg", "gm", "pdfinfo"])
    with work_folder(prefix) as work:
        pictures = make_pictures(os.path.join(work, "pictures"), count, width, height)
        ours_env, gm_env = environments(work)
        yield SimpleNamespace(binary=os.path.join(build, "bin/sheet_print_tool"), pictures=pictures, work=work,
                              folder=os.path.dirname(pictures[0]), ours_env=ours_env, gm_env=gm_env, pairs=pairs)
