"""FrameReader: reassembles frames from a byte stream that arrives in pieces
of any size. Memory grows only with the bytes fed in, never with a length a
peer announces."""

from typing import Optional

from . import wireformat as wf
from .decoder import frame_length, unflatten
from .errors import MalformedMessage
from .message import Message


class FrameReader:
    def __init__(self):
        self._buffer = bytearray()
        self._error: Optional[MalformedMessage] = None

    def feed(self, data) -> None:
        if self._error is None:
            self._buffer += data

    def next(self) -> Optional[Message]:
        """The next whole message, or None until more bytes arrive;
        MalformedMessage once the stream is corrupt, and from then on."""
        if self._error is not None:
            raise self._error
        try:
            length = frame_length(self._buffer)
            end = wf.FRAME_PREFIX_SIZE + (length or 0)
            if length is None or len(self._buffer) < end:
                return None
            body = bytes(self._buffer[wf.FRAME_PREFIX_SIZE : end])
            del self._buffer[:end]
            return unflatten(body)
        except MalformedMessage as error:
            self._error = error
            self._buffer = bytearray()
            raise

    def buffered(self) -> int:
        """Bytes fed in and not yet taken out as messages."""
        return len(self._buffer)
