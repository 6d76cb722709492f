"""StatEncoder: the frames of 'stat' messages for one window id. Every
numeric field becomes a float field; a message that would exceed the size
limit is split into several, in order, so that any number of samples fits."""

import struct
from typing import Any, Dict, Iterable, List, NamedTuple, Tuple

from . import wireformat as wf
from .encoder import field_header, framed_header
from .floats import float32_samples
from .message import encode_name, encode_string
from .protocol import ID, PULSE_RATE, STAT, WINDOW_POSITION

_NAME_CACHE_LIMIT = 4096
_FIELD_HEADER = wf.FIXED_FIELD_HEADER
_PACK_ONE = struct.Struct("<f").pack


class Frame(list):
    """One message's byte blocks, and the number of values it carries."""

    __slots__ = ("values",)

    def __init__(self, blocks: List[Any], values: int):
        super().__init__(blocks)
        self.values = values


class Samples(NamedTuple):
    """One fixed-size field's values, ready for the wire."""

    name: bytes
    type: int
    item_size: int
    data: Any  # bytes-like, count * item_size bytes
    count: int

    def size(self, count: int) -> int:
        """The wire size of the field holding `count` of the values."""
        return _FIELD_HEADER.size + len(self.name) + count * self.item_size


def check_field_name(name: Any) -> bytes:
    if not isinstance(name, str):
        raise TypeError(f"field name {name!r} is not a str")
    if not name:
        raise ValueError("a field name is empty")
    if name in (ID, WINDOW_POSITION):
        raise ValueError(f"field {name!r} is not a float field: the Client sets it")
    return encode_name(name)


class StatEncoder:
    def __init__(self, window_id: str, limit: int = wf.MAX_MESSAGE_SIZE):
        value = encode_string(window_id, "window id")
        name = ID.encode()
        self._id_field = field_header(wf.STRING, name, 1) + wf.U32.pack(len(value)) + value
        self._room = limit - wf.HEADER_SIZE - len(self._id_field)
        if self._room <= 0:
            raise ValueError(f"a message of {limit} bytes cannot hold the window id")
        # Checked names: their wire bytes, the field header and name of one
        # sample under them, and the whole frame of a message of that one
        # sample but for its value.
        self._names = {}
        self._single_heads = {}
        self._one_sample_prefixes = {}

    def samples(self, name: Any, value: Any) -> Samples:
        """A float field's samples; TypeError or ValueError naming the field."""
        encoded = self._names.get(name) if type(name) is str else None
        if encoded is None:
            encoded = check_field_name(name)
            if len(self._names) >= _NAME_CACHE_LIMIT:
                self._names.clear()
                self._single_heads.clear()
                self._one_sample_prefixes.clear()
            self._names[name] = encoded
            head = field_header(wf.FLOAT, encoded, 1, 4)
            self._single_heads[name] = head
            if len(head) + 4 <= self._room:
                length = wf.HEADER_SIZE + len(self._id_field) + len(head) + 4
                self._one_sample_prefixes[name] = (
                    framed_header(length, STAT, 2) + self._id_field + head
                )
        data, count = float32_samples(name, value)
        return Samples(encoded, wf.FLOAT, 4, data, count)

    def one_sample_frame(self, name: Any, value: Any):
        """The frame of a message of one number under a name seen before,
        as one bytes object; None for anything else."""
        prefix = self._one_sample_prefixes.get(name)
        kind = type(value)
        if prefix is None or (kind is not float and kind is not int):
            return None
        try:
            return prefix + _PACK_ONE(value)
        except (OverflowError, struct.error):
            return None

    def encode(self, fields: Dict[str, Any]) -> List[List[Any]]:
        """The frames for keyword fields, as frames() would build them."""
        frame = self._single_samples_frame(fields)
        if frame is not None:
            return [frame]
        return self.frames([self.samples(name, value) for name, value in fields.items()])

    def _single_samples_frame(self, fields: Dict[str, Any]):
        """The common case, quickly: a number under each known name. None
        for anything else."""
        blocks = [b"", self._id_field]
        length = wf.HEADER_SIZE + len(self._id_field)
        heads = self._single_heads
        for name, value in fields.items():
            head = heads.get(name)
            kind = type(value)
            if head is None or (kind is not float and kind is not int):
                return None
            try:
                blocks += (head, _PACK_ONE(value))
            except (OverflowError, struct.error):
                return None
            length += len(head) + 4
        if length - wf.HEADER_SIZE - len(self._id_field) > self._room:
            return None
        blocks[0] = framed_header(length, STAT, len(fields) + 1)
        return Frame(blocks, len(fields))

    def frames(self, fields: Iterable[Samples]) -> List[List[Any]]:
        """The frames carrying these fields, each a list of byte blocks."""
        fields = [field for field in fields if field.count]
        frame = self._frame(fields)
        return [frame] if frame is not None else self._split(fields)

    def _split(self, fields: List[Samples]) -> List[List[Any]]:
        frames: List[List[Any]] = []
        pieces: List[Samples] = []
        room = self._room
        for field in fields:
            start = 0
            while start < field.count:
                fits = (room - field.size(0)) // field.item_size
                if fits <= 0 and not pieces:
                    raise ValueError(f"a message cannot hold field {field.name!r}")
                if fits <= 0:
                    frames.append(self._frame(pieces))
                    pieces, room = [], self._room
                    continue
                end = min(field.count, start + fits)
                pieces.append(_piece(field, start, end))
                room -= field.size(end - start)
                start = end
        frames.append(self._frame(pieces))
        return frames

    def _frame(self, fields: List[Samples]):
        """One frame of these fields, or None when they do not fit in one."""
        blocks = [b"", self._id_field]
        size = 0
        for field in fields:
            header = field_header(field.type, field.name, field.count, field.item_size)
            blocks += (header, field.data)
            size += field.size(field.count)
        if size > self._room:
            return None
        length = wf.HEADER_SIZE + len(self._id_field) + size
        blocks[0] = framed_header(length, STAT, len(fields) + 1)
        return Frame(blocks, sum(field.count for field in fields))


def _piece(field: Samples, start: int, end: int) -> Samples:
    """The values start..end of a field, without copying them."""
    if start == 0 and end == field.count:
        return field
    view = memoryview(field.data).cast("B")[start * field.item_size : end * field.item_size]
    return field._replace(data=view, count=end - start)


def point_samples(name: str, point: Any) -> Samples:
    """A point field of one (x, y) pair."""
    try:
        x, y = point
    except (TypeError, ValueError):
        raise TypeError(f"{name}: {point!r} is not an (x, y) pair") from None
    data, _ = float32_samples(name, (x, y))
    return Samples(name.encode(), wf.POINT, 8, data, 1)


def window_samples(pulse_rate: Any, position: Any) -> Tuple[Samples, ...]:
    """The fields that steer a window: "pulse_rate" and "window_position"."""
    extra = []
    if pulse_rate is not None:
        data, count = float32_samples(PULSE_RATE, pulse_rate)
        if count != 1:
            raise TypeError(f"pulse_rate: {pulse_rate!r} is not one number")
        extra.append(Samples(PULSE_RATE.encode(), wf.FLOAT, 4, data, 1))
    if position is not None:
        extra.append(point_samples(WINDOW_POSITION, position))
    return tuple(extra)
