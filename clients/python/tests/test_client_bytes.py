"""What a Client puts on the socket, read back frame by frame by a plain
listener in its place."""

import socket
import time
import threading

import pytest

import zentrel
from kit_helpers import DEADLINE


class Listener:
    """Accepts one connection on the viewer's socket and keeps its bytes."""

    def __init__(self):
        self._socket = socket.socket(socket.AF_UNIX)
        self._socket.bind(zentrel.socket_path())
        self._socket.listen()
        self._socket.settimeout(DEADLINE)
        self._received = bytearray()
        self._reader = threading.Thread(target=self._read)
        self._reader.start()

    def _read(self):
        connection, _ = self._socket.accept()
        with connection:
            while chunk := connection.recv(1 << 16):
                self._received += chunk

    def messages(self):
        """Every message, once the client has closed."""
        self._reader.join(DEADLINE)
        self._socket.close()
        reader = zentrel.FrameReader()
        reader.feed(self._received)
        messages = []
        while (message := reader.next()) is not None:
            messages.append(message)
        assert reader.buffered() == 0
        return messages


def fields(message):
    return [(field.name.decode(), field.values()) for field in message]


def test_window_settings_go_once_and_batches_pack_per_window(runtime):
    listener = Listener()
    with zentrel.Client("w", pulse_rate=100_000, position=(4, 6)) as z:
        z.send_many([{"x": 1}, {"id": "other", "x": 2}, {"x": [3, 4], "y": 5}])
        z.send(x=6)
        z.send(pulse_rate=200_000)
    assert [fields(message) for message in listener.messages()] == [
        [
            ("id", ["w"]),
            ("pulse_rate", [100_000]),
            ("window_position", [(4, 6)]),
            ("x", [1, 3, 4]),
            ("y", [5]),
        ],
        [("id", ["other"]), ("x", [2])],
        [("id", ["w"]), ("x", [6])],
        [("id", ["w"]), ("pulse_rate", [200_000])],
    ]


def test_a_pulse_rate_of_the_first_message_wins_over_the_clients(runtime):
    listener = Listener()
    with zentrel.Client("w", pulse_rate=100_000) as z:
        z.send(pulse_rate=70_000, x=1)
    assert [fields(message) for message in listener.messages()] == [
        [("id", ["w"]), ("pulse_rate", [70_000]), ("x", [1])]
    ]


def test_refused_fields_leave_no_byte_on_the_socket(runtime):
    listener = Listener()
    with zentrel.Client("w", pulse_rate=100_000) as z:
        for bad in ({"a": 1, "b": None}, {"a": [1, "2"]}, {"": 1}):
            with pytest.raises((TypeError, ValueError)):
                z.send(**bad)
        with pytest.raises(TypeError):
            z.send_many([{"a": 1}, {"id": 7, "a": 2}])
        z.send(a=3)
    # Not even the window's settings went with a refused message.
    assert [fields(message) for message in listener.messages()] == [
        [("id", ["w"]), ("pulse_rate", [100_000]), ("a", [3])]
    ]


def test_a_number_under_a_known_name_goes_as_the_general_encoder_makes_it(runtime):
    listener = Listener()
    values = [1, -2.5, 2**40, 1e300, -1e300, float("nan"), 3]
    with zentrel.Client("w") as z:
        for value in values:
            z.send(a=value)  # the first makes the name known, the rest go the short way
        for bad in (True, "4", None):
            with pytest.raises(TypeError):
                z.send(a=bad)
    got = [message.values("a")[0] for message in listener.messages()]
    expected = [1, -2.5, 2**40, float("inf"), float("-inf"), float("nan"), 3]
    assert [repr(value) for value in got] == [repr(float(value)) for value in expected]


def test_frames_appended_while_the_flusher_writes_are_neither_lost_nor_repeated(runtime):
    # Senders pause now and then, so the flusher's writes fall among their
    # appends; every message must arrive once, each thread's in order.
    listener = Listener()
    threads, messages = 4, 20000
    with zentrel.Client("w") as z:

        def run(n):
            for i in range(messages):
                z.send(**{f"t{n}": i})
                if i % 23 == 0:
                    time.sleep(0.001)

        workers = [threading.Thread(target=run, args=(n,)) for n in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join(DEADLINE)
    seen = {}
    for message in listener.messages():
        (name, values), = fields(message)[1:]
        seen.setdefault(name, []).extend(values)
    assert seen == {f"t{n}": list(range(messages)) for n in range(threads)}
