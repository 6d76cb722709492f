"""Builds flattened messages byte by byte, so that tests can write valid and
deliberately broken input without going through the encoder (the twin of
tests/kit/app/FlatBytes.h)."""

import struct

from zentrel import wireformat as wf


class FlatBytes:
    def __init__(self):
        self.bytes = b""

    def u8(self, value: int) -> "FlatBytes":
        self.bytes += struct.pack("<B", value)
        return self

    def u16(self, value: int) -> "FlatBytes":
        self.bytes += struct.pack("<H", value)
        return self

    def u32(self, value: int) -> "FlatBytes":
        self.bytes += struct.pack("<I", value)
        return self

    def raw(self, data: bytes) -> "FlatBytes":
        self.bytes += data
        return self

    def header(self, what: int, field_count: int) -> "FlatBytes":
        return self.raw(b"KMSG").u8(1).u8(0).u16(0).u32(what).u32(field_count)

    def field(self, type_code, fixed: bool, name: bytes, count: int, item_size: int = 0):
        """A field header; item_size is written only for a fixed-size field."""
        code = wf.four_cc(type_code) if isinstance(type_code, str) else type_code
        self.u32(code).u8(1 if fixed else 0).u8(0).u16(len(name)).u32(count)
        if fixed:
            self.u32(item_size)
        return self.raw(name)

    def value(self, data: bytes) -> "FlatBytes":
        """One value of a variable-size field: its length, then its bytes."""
        return self.u32(len(data)).raw(data)


def framed(message: bytes) -> bytes:
    return struct.pack("<I", len(message)) + message
