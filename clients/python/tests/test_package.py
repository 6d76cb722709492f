"""The package as a user installs it."""

import re
import shutil
import subprocess
from pathlib import Path

import zentrel

_SHOW_INSTALLED = """
import importlib.metadata, zentrel
print(zentrel.__version__, importlib.metadata.version("zentrel"), zentrel.__file__)
"""
PACKAGE = Path(__file__).resolve().parents[1]
SOURCE = PACKAGE.parents[1]


def test_the_version_is_the_projects():
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    project = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", cmake)
    assert project is not None
    assert zentrel.__version__ == project.group(1)


def test_pip_installs_it_offline_into_a_virtual_environment(tmp_path):
    # Built from a copy: pip builds in the source folder.
    source = tmp_path / "source"
    shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns("tests", "__pycache__"))
    environment = tmp_path / "venv"
    subprocess.run(
        ["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(environment)],
        check=True,
        timeout=120,
    )
    python = str(environment / "bin" / "python")
    subprocess.run(
        [python, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index", str(source)],
        check=True,
        timeout=120,
        cwd=tmp_path,
    )
    shown = subprocess.run(
        [python, "-c", _SHOW_INSTALLED],
        capture_output=True,
        text=True,
        check=True,
        timeout=60,
        cwd=tmp_path,
    ).stdout.split()
    assert shown[:2] == [zentrel.__version__] * 2
    assert shown[2].startswith(str(environment))
