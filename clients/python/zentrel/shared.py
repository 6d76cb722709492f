"""zentrel.send: one message on a connection shared by the whole process,
opened on first use, again after a fork, and again after the viewer went
away and came back."""

import os
import threading
from typing import Any, Optional

from .connection import Connection
from .encoder_cache import EncoderCache
from .errors import Disconnected

_lock = threading.Lock()
_connection: Optional[Connection] = None
_encoders = EncoderCache()


def _shared_connection() -> Connection:
    global _connection
    connection = _connection
    if connection is not None:
        return connection
    with _lock:
        if _connection is None:
            _connection = Connection()
        return _connection


def _forget(connection: Connection) -> None:
    global _connection
    with _lock:
        if _connection is connection:
            _connection = None


def send(id: str, /, **fields: Any) -> None:
    """Sends one message to window `id`: every keyword a float field of one
    sample (a number) or several (a sequence or an array)."""
    encoder = _encoders.get(id)
    frame = None
    if len(fields) == 1:
        for name, value in fields.items():
            frame = encoder.one_sample_frame(name, value)
    frames = encoder.encode(fields) if frame is None else None
    connection = _shared_connection()
    try:
        if frames is None:
            connection.append(frame)
        else:
            connection.write(frames)
    except Disconnected:
        _forget(connection)  # the next send reconnects
        raise


def close() -> None:
    """Writes out and closes the shared connection; the next send opens a
    new one."""
    global _connection
    with _lock:
        connection, _connection = _connection, None
    if connection is not None:
        connection.close()


def _after_fork_in_child() -> None:
    global _lock
    _lock = threading.Lock()


os.register_at_fork(after_in_child=_after_fork_in_child)
