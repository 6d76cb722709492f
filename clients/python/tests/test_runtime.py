"""Finding the viewer's socket exactly as the kit does, and starting the
viewer on request."""

import os
import signal
import socket
import stat
import struct

import pytest

import zentrel
from kit_helpers import ViewerProcess, helper, run_printer
from zentrel.connection import open_socket
from zentrel.runtime import file_name_for, runtime_directory_path

SIGNATURES = [
    "application/x-vnd.tolvek-zentrel",
    "Application/X-VND.Upper",
    ".hidden",
    "a.b-c+d",
    "../../etc/passwd",
    "with space%and percent",
    "grüße",
    "tab\there",
]


def test_file_names_are_the_kits():
    kit = run_printer("filename", [signature.encode().hex() for signature in SIGNATURES])
    assert [file_name_for(signature) for signature in SIGNATURES] == kit
    with pytest.raises(ValueError):
        file_name_for("")


def test_the_runtime_directory_rule(monkeypatch):
    monkeypatch.setenv("KIT_RUNTIME_DIR", "/somewhere/kit")
    monkeypatch.setenv("XDG_RUNTIME_DIR", "/run/user/1")
    assert runtime_directory_path() == "/somewhere/kit"
    monkeypatch.setenv("KIT_RUNTIME_DIR", "")
    assert runtime_directory_path() == "/run/user/1/kit"
    monkeypatch.delenv("KIT_RUNTIME_DIR")
    monkeypatch.setenv("XDG_RUNTIME_DIR", "")
    assert runtime_directory_path() == f"/tmp/kit-{os.geteuid()}"


@pytest.mark.parametrize("rule", ["KIT_RUNTIME_DIR", "XDG_RUNTIME_DIR"])
def test_the_socket_path_is_the_one_the_viewer_listens_on(rule, runtime, monkeypatch):
    monkeypatch.delenv("KIT_RUNTIME_DIR")
    monkeypatch.setenv(rule, str(runtime))
    viewer = ViewerProcess(runtime, dict(os.environ))
    try:
        assert zentrel.socket_path() == viewer.socket_path
        zentrel.send("found", a=1)
        viewer.wait_for_counts({"found": {"a": 1}})
    finally:
        zentrel.close()
        viewer.stop()


def test_a_runtime_directory_that_is_not_the_users_own_is_refused(runtime, monkeypatch):
    target = runtime / "real"
    target.mkdir(mode=0o700)
    (runtime / "link").symlink_to(target)
    (runtime / "file").touch()
    for name in ("link", "file"):
        path = runtime / name
        monkeypatch.setenv("KIT_RUNTIME_DIR", str(path))
        with pytest.raises(PermissionError):
            zentrel.Client("x")
    monkeypatch.setenv("KIT_RUNTIME_DIR", str(runtime / "missing"))
    with pytest.raises(zentrel.NotRunning, match="there is no"):
        zentrel.Client("x")


def _fake_zentrel(directory, body: str):
    program = directory / "zentrel"
    program.write_text("#!/bin/sh\n" + body + "\n")
    program.chmod(stat.S_IRWXU)


def _listener_pid() -> int:
    with open_socket() as sock:
        credentials = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12)
    return struct.unpack("3i", credentials)[0]


def test_start_runs_zentrel_from_path_and_waits_until_it_listens(runtime, monkeypatch):
    real = helper("ZENTREL_PROGRAM")
    bin_directory = runtime / "bin"
    bin_directory.mkdir()
    pid_file = runtime / "pid"
    _fake_zentrel(bin_directory, f'echo $$ > "{pid_file}"\nexec "{real}"')
    monkeypatch.setenv("PATH", f"{bin_directory}:{os.environ['PATH']}")
    monkeypatch.setenv("KIT_DISPLAY", "headless")
    try:
        with zentrel.Client("started", start=True) as z:
            z.send(a=1)
        pid = int(pid_file.read_text())
        assert _listener_pid() == pid
        with zentrel.Client("again", start=True) as z:  # runs already: no second one
            z.send(a=1)
        assert _listener_pid() == pid
    finally:
        if pid_file.exists():
            _stop(int(pid_file.read_text()))


def _stop(pid: int) -> None:
    os.kill(pid, signal.SIGTERM)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass  # reaped already by the subprocess module's own clean-up


@pytest.mark.parametrize(
    "body, says",
    [(None, "no zentrel on PATH"), ("exit 3", "status 3"), ("exec /bin/sleep 2", "did not listen")],
)
def test_start_says_why_the_viewer_did_not_come(body, says, runtime, monkeypatch):
    bin_directory = runtime / "bin"
    bin_directory.mkdir()
    if body is not None:
        _fake_zentrel(bin_directory, body)
    monkeypatch.setenv("PATH", str(bin_directory))
    with pytest.raises(zentrel.NotRunning, match=says):
        zentrel.start(timeout=0.5)
