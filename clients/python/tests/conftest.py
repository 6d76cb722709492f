import os
import shutil
import sys
import tempfile
from pathlib import Path

import pytest

# The package from this source tree, whatever is installed.
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import zentrel  # noqa: E402
from kit_helpers import ViewerProcess  # noqa: E402


@pytest.fixture
def runtime(monkeypatch):
    """A private runtime directory, for this process and the ones it starts;
    short, for socket paths have little room."""
    directory = Path(tempfile.mkdtemp(prefix="zentrel-py-"))
    monkeypatch.setenv("KIT_RUNTIME_DIR", str(directory))
    yield directory
    try:
        zentrel.close()
    except zentrel.Disconnected:
        pass  # a test that stopped its viewer
    shutil.rmtree(directory)


@pytest.fixture
def viewer(runtime):
    started = ViewerProcess(runtime, dict(os.environ))
    yield started
    started.stop()
