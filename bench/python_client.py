#!/usr/bin/python3
"""The Python client's throughput into a running viewer: one-float messages
per second from one process, and samples per second for numpy arrays of a
million floats. Starts the viewer itself (headless, in a private runtime
directory) and stops it.

    /usr/bin/python3 bench/python_client.py [build/zentrel]

Every figure is counted until flush() has returned, that is until every
byte is in the viewer's socket; the socket holds little, so the viewer has
read nearly all of it by then. Each is given as min / median / max of three
runs.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "clients" / "python"))

import zentrel  # noqa: E402

MESSAGES = 1_000_000
ARRAYS = 30
ARRAY_SIZE = 1_000_000
REPEATS = 3


def start_viewer(program: str, runtime: str) -> subprocess.Popen:
    environment = dict(os.environ, KIT_DISPLAY="headless", KIT_RUNTIME_DIR=runtime)
    viewer = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL)
    os.environ["KIT_RUNTIME_DIR"] = runtime
    deadline = time.monotonic() + 10
    while True:
        try:
            zentrel.Client("bench-ready").close()
            return viewer
        except zentrel.NotRunning:
            if time.monotonic() > deadline or viewer.poll() is not None:
                raise
            time.sleep(0.02)


def rates(count: int, run) -> str:
    """min / median / max of a few runs, in units per second; `run` returns
    the seconds it counted."""
    figures = sorted(count / run(repeat) for repeat in range(REPEATS))
    return " / ".join(f"{figure:,.0f}" for figure in (figures[0], statistics.median(figures), figures[-1]))


def client_messages(repeat: int) -> float:
    with zentrel.Client(f"messages {repeat}") as z:
        z.send(value=0)  # the window's first message, outside the count
        z.flush()
        started = time.perf_counter()
        for i in range(MESSAGES):
            z.send(value=i)
        z.flush()
        return time.perf_counter() - started


def shared_messages(repeat: int) -> float:
    window = f"shared {repeat}"
    zentrel.send(window, value=0)
    started = time.perf_counter()
    for i in range(MESSAGES):
        zentrel.send(window, value=i)
    zentrel.close()
    return time.perf_counter() - started


def arrays(numpy, dtype, scale: float):
    data = numpy.arange(ARRAY_SIZE, dtype=dtype)

    def run(repeat: int) -> float:
        with zentrel.Client(f"arrays {dtype} {repeat}") as z:
            z.send(trace=data[:1])
            z.flush()
            started = time.perf_counter()
            for _ in range(ARRAYS):
                z.send(trace=data)
            z.flush()
            return (time.perf_counter() - started) * scale

    return run


def main() -> int:
    program = sys.argv[1] if len(sys.argv) > 1 else "build/zentrel"
    runtime = tempfile.mkdtemp(prefix="zentrel-bench-")
    viewer = start_viewer(program, runtime)
    try:
        print("min / median / max of", REPEATS, "runs")
        print(f"Client.send, one float, until flush():  {rates(MESSAGES, client_messages)} messages/s")
        print(f"zentrel.send, one float, until close(): {rates(MESSAGES, shared_messages)} messages/s")
        try:
            import numpy
        except ImportError:
            print("numpy is not installed: no array figures")
            return 0
        for dtype in ("float32", "float64"):
            figures = rates(ARRAYS * ARRAY_SIZE, arrays(numpy, dtype, 1e6))
            print(f"arrays of 1e6 {dtype}, until flush():  {figures} M samples/s")
    finally:
        viewer.terminate()
        viewer.wait(30)
        shutil.rmtree(runtime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
