#!/usr/bin/python3
"""The Python client's throughput into a running viewer: one-float messages
per second from one process, and samples per second for numpy arrays of a
million floats. Starts the viewer itself (headless, in a private runtime
directory) and stops it.

    /usr/bin/python3 bench/python_client.py [build/zentrel]

A run ends once every byte has been handed to the viewer's socket; the
socket holds little, so the viewer has read nearly all of it by then.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "clients" / "python"))

import zentrel  # noqa: E402

MESSAGES = 500_000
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


def rate(count: int, run) -> float:
    """The best of a few runs, in units per second."""
    best = 0.0
    for repeat in range(REPEATS):
        started = time.perf_counter()
        run(repeat)
        best = max(best, count / (time.perf_counter() - started))
    return best


def client_messages(repeat: int) -> None:
    with zentrel.Client(f"messages {repeat}") as z:
        for i in range(MESSAGES):
            z.send(value=i)


def shared_messages(repeat: int) -> None:
    window = f"shared {repeat}"
    for i in range(MESSAGES):
        zentrel.send(window, value=i)
    zentrel.close()


def arrays(numpy, dtype):
    data = numpy.arange(ARRAY_SIZE, dtype=dtype)

    def run(repeat: int) -> None:
        with zentrel.Client(f"arrays {dtype} {repeat}") as z:
            for _ in range(ARRAYS):
                z.send(trace=data)

    return run


def main() -> int:
    program = sys.argv[1] if len(sys.argv) > 1 else "build/zentrel"
    runtime = tempfile.mkdtemp(prefix="zentrel-bench-")
    viewer = start_viewer(program, runtime)
    try:
        print(f"Client.send, one float:   {rate(MESSAGES, client_messages):12,.0f} messages/s")
        print(f"zentrel.send, one float:  {rate(MESSAGES, shared_messages):12,.0f} messages/s")
        try:
            import numpy
        except ImportError:
            print("numpy is not installed: no array figures")
            return 0
        for dtype in ("float32", "float64"):
            samples = rate(ARRAYS * ARRAY_SIZE, arrays(numpy, dtype))
            print(f"arrays of 1e6 {dtype}:   {samples / 1e6:12,.0f} M samples/s")
    finally:
        viewer.terminate()
        viewer.wait(30)
        shutil.rmtree(runtime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
