"""Flattening messages and framing them (docs/wire-format.md, sections 2 and 3)."""

import struct

from . import wireformat as wf

_FRAMED_HEADER = struct.Struct("<I" + wf.HEADER.format[1:])


def message_header(what: int, field_count: int) -> bytes:
    return wf.HEADER.pack(wf.MAGIC, wf.VERSION, 0, 0, what, field_count)


def framed_header(length: int, what: int, field_count: int) -> bytes:
    """A frame's length prefix and the header of its message of `length` bytes."""
    return _FRAMED_HEADER.pack(length, wf.MAGIC, wf.VERSION, 0, 0, what, field_count)


def field_header(type_code: int, name: bytes, count: int, item_size: int = 0) -> bytes:
    """A field's header and name; `item_size` is given for a fixed-size field."""
    if item_size:
        header = wf.FIXED_FIELD_HEADER.pack(
            type_code, wf.FIXED_SIZE_FLAG, 0, len(name), count, item_size
        )
        return header + name
    return wf.FIELD_HEADER.pack(type_code, 0, 0, len(name), count) + name


def flatten(message) -> bytes:
    """The flattened message; ValueError when it exceeds the size limit."""
    parts = [message_header(message.what, len(message.fields))]
    for field in message:
        parts.append(field_header(field.type, field.name, field.count, field.item_size))
        if field.fixed:
            parts.extend(field.blocks())
        else:
            for value in field.blocks():
                parts += (wf.U32.pack(len(value)), value)
    flat = b"".join(parts)
    if len(flat) > wf.MAX_MESSAGE_SIZE:
        raise ValueError(f"the message takes {len(flat)} bytes, more than {wf.MAX_MESSAGE_SIZE}")
    return flat


def frame(message) -> bytes:
    """One frame: the length prefix and the flattened message."""
    flat = flatten(message)
    return wf.U32.pack(len(flat)) + flat
