"""The client against a running viewer (tests/python/TestViewer.cpp) in a
private runtime directory, read back through the viewer's window dumps."""

import multiprocessing
import os
import signal
import socket
import struct
import threading

import pytest

import zentrel
from kit_helpers import checksum


def float32(value: float) -> float:
    return struct.unpack("<f", struct.pack("<f", value))[0]


def bits_of(values):
    return [struct.unpack("<I", struct.pack("<f", value))[0] for value in values]


def test_samples_arrive_in_order_with_the_windows_settings(viewer):
    with zentrel.Client("robot", pulse_rate=100_000, position=(40, 60)) as z:
        for step in range(10):
            z.send(speed=step / 10, torque=[step, -step, 0.5])
    robot = viewer.wait_for_counts({"robot": {"speed": 10, "torque": 30}})["robot"]
    assert robot.position == "40,60"
    assert robot.pulse_rate == 100_000
    assert list(robot.probes) == ["speed", "torque"]
    assert robot.probes["speed"].values == [float32(step / 10) for step in range(10)]
    assert robot.probes["torque"].values[:6] == [0, 0, 0.5, 1, -1, 0.5]


def test_module_send_and_batches_packed_per_window(viewer):
    zentrel.send("train", loss=0.31, lr=3e-4)
    with zentrel.Client("a") as z:
        z.send_many([{"x": 1}, {"x": [2, 3], "y": 4}, {"id": "b", "x": 5}, {"y": 6}])
    windows = viewer.wait_for_counts({"train": {"loss": 1}, "a": {"x": 3, "y": 2}, "b": {"x": 1}})
    assert windows["train"].probes["lr"].values == [float32(3e-4)]
    assert windows["a"].probes["x"].values == [1, 2, 3]
    assert windows["a"].probes["y"].values == [4, 6]
    assert windows["b"].probes["x"].values == [5]


def test_bad_fields_raise_before_any_byte_is_written(viewer):
    with zentrel.Client("clean") as z:
        z.send(a=1)
        with pytest.raises(TypeError, match="'c'"):
            z.send(b=2, c="x")
        with pytest.raises(TypeError, match="row 1"):
            z.send_many([{"a": 2}, [("a", 3)]])
        with pytest.raises(TypeError, match="'a'"):
            z.send_many([{"a": 2}, {"a": None}])
        z.send(a=3)
    # A partial frame would have cut the connection before the last sample.
    clean = viewer.wait_for_counts({"clean": {"a": 2}})["clean"]
    assert list(clean.probes) == ["a"]
    assert clean.probes["a"].values == [1, 3]


def test_threads_sharing_a_client_keep_their_frames_whole(viewer):
    messages = 2000
    with zentrel.Client("threads") as z:
        senders = [
            threading.Thread(target=lambda n=n: [z.send(**{f"t{n}": i}) for i in range(messages)])
            for n in range(4)
        ]
        for sender in senders:
            sender.start()
        for sender in senders:
            sender.join()
    counts = {f"t{n}": messages for n in range(4)}
    window = viewer.wait_for_counts({"threads": counts})["threads"]
    expected = checksum(bits_of(range(messages)))
    assert {name: probe.checksum for name, probe in window.probes.items()} == {
        name: expected for name in counts
    }


def _send_from_worker(number: int, messages: int) -> None:
    for i in range(messages):
        zentrel.send(f"worker {number}", n=i)


def test_eight_forked_processes_lose_nothing(viewer):
    processes, messages = 8, 10_000
    # The parent's shared connection is open when the workers fork: each
    # opens its own, and writes out what it buffered as it ends.
    zentrel.send("parent", n=0)
    context = multiprocessing.get_context("fork")
    workers = [
        context.Process(target=_send_from_worker, args=(n, messages)) for n in range(processes)
    ]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join(60)
    assert [worker.exitcode for worker in workers] == [0] * processes
    expected = {f"worker {n}": {"n": messages} for n in range(processes)}
    windows = viewer.wait_for_counts(expected)
    total = checksum(bits_of(range(messages)))
    for name in expected:
        assert windows[name].probes["n"].count == messages
        assert windows[name].probes["n"].checksum == total, name


def test_a_client_used_in_a_forked_child_opens_its_own_socket(viewer):
    with zentrel.Client("forked") as z:
        z.send(parent=1)
        child = os.fork()
        if child == 0:
            status = 1
            try:
                z.send(child=2)
                z.close()
                status = 0
            finally:
                os._exit(status)
        z.send(parent=3)
        assert os.waitpid(child, 0)[1] == 0
    probes = viewer.wait_for_counts({"forked": {"parent": 2, "child": 1}})["forked"].probes
    assert probes["parent"].values == [1, 3]
    assert probes["child"].values == [2]


def test_an_array_of_twenty_million_floats_arrives_whole(viewer):
    numpy = pytest.importorskip("numpy")
    samples = 20_000_000
    data = numpy.random.default_rng(7).standard_normal(samples, dtype=numpy.float32)
    with zentrel.Client("big") as z:
        z.send(trace=data)
    trace = viewer.wait_for_counts({"big": {"trace": samples}})["big"].probes["trace"]
    assert trace.count == samples
    assert trace.checksum == checksum(data.view(numpy.uint32))


def test_no_viewer_is_not_running_with_a_way_to_start_it(runtime):
    for attempt in (lambda: zentrel.Client("x"), lambda: zentrel.send("x", a=1)):
        with pytest.raises(zentrel.NotRunning, match=r"zentrel\.start\(\), or pass start=True"):
            attempt()
    # start=True is the Client's; to zentrel.send it is a field, refused
    # with the way that works.
    with pytest.raises(TypeError, match=r"field 'start': True is not a number; .*zentrel\.start\(\)"):
        zentrel.send("x", start=True)
    # A socket file left behind by a viewer that died.
    viewer_socket = zentrel.socket_path()
    with socket.socket(socket.AF_UNIX) as stale:
        stale.bind(viewer_socket)
    with pytest.raises(zentrel.NotRunning, match="nothing listens"):
        zentrel.Client("x")


def test_a_viewer_that_dies_is_disconnected(viewer):
    z = zentrel.Client("doomed")
    z.send(a=1)
    zentrel.send("shared", a=1)
    viewer.wait_for_counts({"doomed": {"a": 1}, "shared": {"a": 1}})
    viewer.kill()
    # It says how many values did not reach the viewer's socket.
    with pytest.raises(zentrel.Disconnected, match=r"; [1-9]\d* values were not written to the viewer's socket$"):
        for _ in range(1000):  # the first writes may still fit in the socket
            z.send(a=2)
            z.flush()
    with pytest.raises(zentrel.Disconnected):
        z.send(a=3)
    z.close()  # already told: no second error
    with pytest.raises(zentrel.Disconnected):
        for _ in range(1000):
            zentrel.send("shared", a=2)
            zentrel.close()
    # The shared connection opens again for the next send: still no viewer.
    with pytest.raises(zentrel.NotRunning):
        zentrel.send("shared", a=3)


def test_a_write_interrupted_inside_a_frame_stops_the_client(runtime):
    numpy = pytest.importorskip("numpy")
    # A listener that never reads: the write blocks once the socket is full.
    with socket.socket(socket.AF_UNIX) as listener:
        listener.bind(zentrel.socket_path())
        listener.listen()
        z = zentrel.Client("stuck")

        def interrupt(signum, frame):
            raise KeyboardInterrupt

        previous = signal.signal(signal.SIGALRM, interrupt)
        try:
            signal.setitimer(signal.ITIMER_REAL, 0.2)
            with pytest.raises(KeyboardInterrupt):
                z.send(trace=numpy.zeros(1_000_000))
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, previous)
        with pytest.raises(zentrel.Disconnected, match="interrupted"):
            z.send(a=1)
        z.close()
