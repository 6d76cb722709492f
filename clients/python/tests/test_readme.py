"""The README's Python example runs as written against a viewer."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[3]


def readme_example() -> str:
    text = (SOURCE / "README.md").read_text()
    section = re.search(r"#+ From Python\n(.*?)(\n#+ |\Z)", text, re.S)
    assert section, "no Python section in the README"
    return re.search(r"```python\n(.*?)```", section.group(1), re.S).group(1)


def test_the_readme_example_runs_as_written(viewer):
    pytest.importorskip("numpy")
    environment = dict(os.environ, PYTHONPATH=str(SOURCE / "clients" / "python"))
    example = [sys.executable, "-c", readme_example()]
    subprocess.run(example, env=environment, check=True, timeout=60)
    windows = viewer.wait_for_counts(
        {"train": {"loss": 1, "lr": 1}, "robot": {"speed": 10_000, "torque": 30_000, "trace": 1}}
    )
    robot = windows["robot"]
    assert (robot.position, robot.pulse_rate) == ("40,60", 50_000)
    assert robot.probes["trace"].count == 20_000
