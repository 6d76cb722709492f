"""Flusher: one thread per process that writes out what connections have
buffered, a millisecond after their first unwritten frame, so that a lone
message does not wait for the next one."""

import collections
import threading
import time

DELAY = 0.001


class Flusher:
    def __init__(self):
        self._reset()

    def _reset(self) -> None:
        self._ready = threading.Condition(threading.Lock())
        self._due = collections.deque()  # (deadline, connection), oldest first
        self._thread = None

    def schedule(self, connection) -> None:
        """Has `connection.flush_pending()` called after the delay."""
        with self._ready:
            self._due.append((time.monotonic() + DELAY, connection))
            if self._thread is None:
                self._thread = threading.Thread(target=self._run, name="zentrel-flush", daemon=True)
                self._thread.start()
            if len(self._due) == 1:
                self._ready.notify()

    def reset_after_fork(self) -> None:
        """In a forked child: the parent's thread and queue are not ours."""
        self._reset()

    def _run(self) -> None:
        while True:
            connection = self._next_due()
            # Outside the queue's lock: a connection schedules itself while
            # holding its own lock.
            connection.flush_pending()

    def _next_due(self):
        with self._ready:
            while True:
                if not self._due:
                    self._ready.wait()
                    continue
                deadline, connection = self._due[0]
                left = deadline - time.monotonic()
                if left > 0:
                    self._ready.wait(left)
                    continue
                self._due.popleft()
                return connection
