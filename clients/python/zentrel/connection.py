"""Connection: one stream socket to the viewer, written in large pieces.

Frames are gathered in a buffer that is written out when it holds 64 KiB, a
millisecond after its first frame (by the flusher thread), on flush() and
close(), and at exit. Writes block while the viewer is behind, so a fast
sender is slowed down and nothing is dropped. A connection used in a forked
child opens a socket of its own there.

A small frame is appended without the lock (append()): appending to a
bytearray is one step that no other thread can interleave with, and the
lock's holders take only the bytes that were there when they looked (a
copy, then deleting that many from the front), so a frame appended meanwhile
stays for the next write."""

import atexit
import os
import socket
import struct
import sys
import threading
import weakref
from typing import Any, Iterable, List, Optional

from .errors import Disconnected, NotRunning
from .flusher import Flusher
from .runtime import SIGNATURE, socket_path

FLUSH_SIZE = 64 * 1024
_PEER_CREDENTIALS = struct.Struct("3i")  # pid, uid, gid

_flusher = Flusher()
_live: "weakref.WeakSet[Connection]" = weakref.WeakSet()


def open_socket(signature: str = SIGNATURE) -> socket.socket:
    """A connected socket to the application: NotRunning when none listens,
    PermissionError when the directory or the peer is not the user's own."""
    path = socket_path(signature)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect(path)
        credentials = sock.getsockopt(
            socket.SOL_SOCKET, socket.SO_PEERCRED, _PEER_CREDENTIALS.size
        )
    except (FileNotFoundError, ConnectionRefusedError):
        sock.close()
        raise NotRunning(f"nothing listens on {path}") from None
    except BaseException:
        sock.close()
        raise
    if _PEER_CREDENTIALS.unpack(credentials)[1] != os.geteuid():
        sock.close()
        raise PermissionError(f"{path}: the viewer runs as another user")
    return sock


class Connection:
    def __init__(self, signature: str = SIGNATURE):
        self._signature = signature
        self._lock = threading.Lock()
        self._buffer = bytearray()
        self._scheduled = False
        self._error = None
        self._told = False  # whether the caller has seen the error
        self._unwritten = 0  # values of the frames not wholly written yet
        self._closed = False
        self._socket = open_socket(signature)
        self._ready = True  # open, unbroken, with a socket: append() may go ahead
        _live.add(self)

    def append(self, frame: bytes) -> None:
        """Queues one frame of less than 64 KiB in a single bytes object;
        raises Disconnected once the viewer has gone."""
        if not self._ready:
            with self._lock:
                self._check_usable()
        buffer = self._buffer
        buffer += frame
        self._unwritten += 1
        if len(buffer) >= FLUSH_SIZE:
            with self._lock:
                self._write_buffer()
        elif not self._scheduled:
            with self._lock:
                self._schedule()

    def write(self, frames: Iterable[List[Any]]) -> None:
        """Queues frames (each a list of byte blocks) in order; raises
        Disconnected once the viewer has gone."""
        with self._lock:
            self._check_usable()
            buffer = self._buffer
            for frame in frames:
                values = getattr(frame, "values", 0)
                self._unwritten += values
                for block in frame:
                    if len(block) < FLUSH_SIZE:
                        buffer += block
                    else:
                        # A large block goes out as it is, after what was
                        # buffered before it; its frame is not out yet.
                        self._write_buffer()
                        self._unwritten = max(self._unwritten, values)
                        self._send(block)
                if len(buffer) >= FLUSH_SIZE or not buffer:
                    self._write_buffer()
            self._schedule()

    def _schedule(self) -> None:
        # Under the lock. The flusher clears the flag before it takes the
        # buffer, and append() adds before it looks at the flag: a frame that
        # the flusher's write missed always finds the flag clear.
        if self._buffer and not self._scheduled:
            self._scheduled = True
            _flusher.schedule(self)

    def flush(self) -> None:
        """Writes out everything buffered; Disconnected when it cannot."""
        with self._lock:
            self._check_usable()
            self._write_buffer()

    def flush_pending(self) -> Optional[str]:
        """The flusher's call: a failure is kept for the sender's next call
        and returned."""
        with self._lock:
            self._scheduled = False
            if self._closed or self._error is not None or self._socket is None:
                return None
            try:
                self._write_buffer()
            except Disconnected as error:
                self._told = False
                return str(error)
            return None

    def close(self) -> None:
        """Writes out what is buffered and closes; Disconnected when the
        viewer went away with messages unwritten that no call reported."""
        with self._lock:
            if self._closed:
                return
            try:
                if self._error is None and self._buffer and self._socket is not None:
                    self._write_buffer()
            finally:
                self._closed = True
                self._ready = False
                self._buffer.clear()
                if self._socket is not None:
                    self._socket.close()
            if self._error is not None and not self._told:
                self._told = True
                raise Disconnected(self._error)

    def _check_usable(self) -> None:
        if self._closed:
            raise ValueError("the connection to Zentrel is closed")
        if self._error is not None:
            self._told = True
            raise Disconnected(self._error)
        if self._socket is None:
            self._socket = open_socket(self._signature)
            self._ready = True

    def _write_buffer(self) -> None:
        buffer = self._buffer
        if buffer:
            data = bytes(buffer)
            del buffer[: len(data)]
            self._send(data)
        if not buffer:
            self._unwritten = 0

    def _send(self, data) -> None:
        try:
            self._socket.sendall(data, socket.MSG_NOSIGNAL)
        except OSError as error:
            self._break(f"the viewer has gone ({error.strerror or error})")
            raise Disconnected(self._error) from None
        except BaseException:
            # Interrupted (KeyboardInterrupt, say) perhaps inside a frame: the
            # stream has no known frame boundary any more.
            self._break("a write to the viewer was interrupted")
            raise

    def _break(self, why: str) -> None:
        self._error = f"{why}; {self._unwritten} values were not written to the viewer's socket"
        self._ready = False
        self._told = True
        self._buffer.clear()

    def _forget_after_fork(self) -> None:
        # The parent's socket and buffer stay the parent's: the child opens
        # its own socket on its next write.
        self._lock = threading.Lock()
        self._buffer = bytearray()
        self._scheduled = False
        self._ready = False
        if self._socket is not None:
            self._socket.close()
            self._socket = None


def _before_fork() -> None:
    # A multiprocessing worker started by fork ends with os._exit, past
    # atexit: its own finalizers write out what it buffered.
    global _hooked_multiprocessing
    util = sys.modules.get("multiprocessing.util")
    if util is not None and not _hooked_multiprocessing:
        _hooked_multiprocessing = True
        util.register_after_fork(_flush_at_exit, _finalize_in_worker)


def _finalize_in_worker(flush) -> None:
    sys.modules["multiprocessing.util"].Finalize(None, flush, exitpriority=0)


def _after_fork_in_child() -> None:
    _flusher.reset_after_fork()
    for connection in list(_live):
        connection._forget_after_fork()


def _flush_at_exit() -> None:
    for connection in list(_live):
        lost = connection.flush_pending()
        if lost is not None:
            print(f"zentrel: messages not sent at exit: {lost}", file=sys.stderr)


_hooked_multiprocessing = False
os.register_at_fork(before=_before_fork, after_in_child=_after_fork_in_child)
atexit.register(_flush_at_exit)
