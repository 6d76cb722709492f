"""Starting the viewer for a client that asks for it."""

import shutil
import subprocess
import time

from .connection import open_socket
from .errors import NotRunning
from .runtime import SIGNATURE

START_TIMEOUT = 5.0
_POLL_INTERVAL = 0.02


def _listening(signature: str) -> bool:
    try:
        open_socket(signature).close()
    except NotRunning:
        return False
    return True


def start(timeout: float = START_TIMEOUT, program: str = "zentrel") -> None:
    """Starts `program` from PATH unless the viewer already runs, and returns
    once it listens; NotRunning when it cannot be found or does not listen
    within `timeout` seconds."""
    if _listening(SIGNATURE):
        return
    path = shutil.which(program)
    if path is None:
        raise NotRunning(f"there is no {program} on PATH to start")
    # A session of its own, detached from the caller's terminal and pipes:
    # the viewer outlives the script that started it.
    viewer = subprocess.Popen(
        [path],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
    )
    deadline = time.monotonic() + timeout
    while not _listening(SIGNATURE):
        if viewer.poll() is not None:
            raise NotRunning(f"{path} ended with status {viewer.returncode}")
        if time.monotonic() >= deadline:
            raise NotRunning(f"{path} did not listen within {timeout:g} s")
        time.sleep(_POLL_INTERVAL)
