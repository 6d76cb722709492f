"""The C++ side of the tests: the kit's frame printer and the test viewer
(tests/python), found through the environment that ctest sets."""

import os
import struct
import subprocess
import time
from pathlib import Path
from typing import Callable, Dict, List, NamedTuple, Optional

import pytest

DEADLINE = 60.0  # seconds any wait for the viewer may take, generously
_PRIME = 1099511628211
_MASK = (1 << 64) - 1


def helper(variable: str) -> str:
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (ctest sets it)")
    return path


def run_printer(mode: str, requests: List[str]) -> List[str]:
    """The kit's answers to requests, one line each (see FramePrinter.cpp)."""
    result = subprocess.run(
        [helper("ZENTREL_FRAME_PRINTER"), mode],
        input="".join(line + "\n" for line in requests),
        capture_output=True,
        text=True,
        timeout=DEADLINE,
        check=True,
    )
    return result.stdout.splitlines()


def checksum(bits) -> int:
    """The test viewer's checksum over float bits in order: from a list of
    ints, or from a numpy uint32 array without a Python loop."""
    if isinstance(bits, list):
        total = 0
        for word in bits:
            total = (total * _PRIME + word) & _MASK
        return total
    import numpy

    # Block by block: h' = h * P^m + sum(bits[i] * P^(m-1-i)), all mod 2^64.
    block = 1 << 20
    powers = numpy.cumprod(numpy.full(block, _PRIME, dtype=numpy.uint64), dtype=numpy.uint64)
    powers = numpy.concatenate(([numpy.uint64(1)], powers[:-1]))[::-1]
    total = 0
    for start in range(0, len(bits), block):
        chunk = bits[start : start + block].astype(numpy.uint64)
        part = numpy.sum(chunk * powers[block - len(chunk) :], dtype=numpy.uint64)
        total = (total * pow(_PRIME, len(chunk), 1 << 64) + int(part)) & _MASK
    return total


def _float32(value: float) -> float:
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Probe(NamedTuple):
    count: int
    checksum: int
    values: List[float]


class Window(NamedTuple):
    position: str
    pulse_rate: int
    probes: Dict[str, Probe]


def parse_dump(text: str) -> Dict[str, Window]:
    windows: Dict[str, Window] = {}
    current: Optional[Window] = None
    for line in text.splitlines():
        kind, *cells = line.split("\t")
        if kind == "window":
            current = windows[cells[0]] = Window(cells[1], int(cells[2]), {})
        else:
            name, count, check, values = cells
            # %.9g names a float32 exactly once rounded to one.
            listed = [_float32(float(value)) for value in values.split(",")] if values else []
            current.probes[name] = Probe(int(count), int(check, 16), listed)
    return windows


class ViewerProcess:
    """The in-process viewer of tests/python, in a runtime directory of the
    test's own."""

    def __init__(self, runtime: Path, environment: Dict[str, str]):
        self.runtime = runtime
        self._dumps = 0
        self.process = subprocess.Popen(
            [helper("ZENTREL_TEST_VIEWER")],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
            env=environment,
        )
        self.socket_path = self._answer("listening ")

    def _answer(self, prefix: str) -> str:
        # The viewer's own output ("received stat-msg without id") may come
        # between the answers.
        for line in self.process.stdout:
            if line.startswith(prefix):
                return line[len(prefix) :].rstrip("\n")
        raise AssertionError(f"the test viewer ended (status {self.process.wait(DEADLINE)})")

    def dump(self) -> Dict[str, Window]:
        self._dumps += 1
        path = self.runtime / f"dump-{self._dumps}"
        self.process.stdin.write(f"dump {path}\n")
        self.process.stdin.flush()
        assert self._answer("dumped") == ""
        return parse_dump(path.read_text())

    def wait_for(self, ready: Callable[[Dict[str, Window]], bool]) -> Dict[str, Window]:
        """The first dump for which `ready` holds, within the deadline."""
        deadline = time.monotonic() + DEADLINE
        while True:
            windows = self.dump()
            if ready(windows):
                return windows
            assert time.monotonic() < deadline, f"the viewer never got there: {windows}"
            time.sleep(0.02)

    def wait_for_counts(self, counts: Dict[str, Dict[str, int]]) -> Dict[str, Window]:
        """Waits until every window holds at least so many samples per probe."""

        def reached(windows):
            return all(
                window in windows
                and all(
                    probes_name in windows[window].probes
                    and windows[window].probes[probes_name].count >= count
                    for probes_name, count in probes.items()
                )
                for window, probes in counts.items()
            )

        return self.wait_for(reached)

    def kill(self) -> None:
        self.process.kill()
        self.process.wait(DEADLINE)

    def stop(self) -> int:
        if self.process.poll() is None:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
        status = self.process.wait(DEADLINE)
        self.process.stdin.close()
        self.process.stdout.close()
        return status
