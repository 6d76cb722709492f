"""Reading flattened messages and frames, with every check of
docs/wire-format.md section 3.4: malformed input raises MalformedMessage and
nothing is read outside the given bytes."""

from typing import Optional, Tuple

from . import wireformat as wf
from .errors import MalformedMessage
from .field import Field
from .message import Message


class _Reader:
    __slots__ = ("data", "offset")

    def __init__(self, data: memoryview):
        self.data = data
        self.offset = 0

    def remaining(self) -> int:
        return len(self.data) - self.offset

    def take(self, size: int) -> memoryview:
        if size > self.remaining():
            raise MalformedMessage(f"{size} bytes wanted at offset {self.offset}, the data ends")
        block = self.data[self.offset : self.offset + size]
        self.offset += size
        return block

    def unpack(self, layout):
        return layout.unpack(self.take(layout.size))


def _refuse(why: str):
    raise MalformedMessage(why)


def _check_fixed_flag(rule: Optional[wf.TypeRule], fixed: bool, type_code: int) -> None:
    if rule is None:
        _refuse(f"unknown type code {type_code:#010x}")
    if rule.kind is wf.Kind.FIXED and not fixed:
        _refuse(f"{rule.name} field is not fixed-size")
    if rule.kind in (wf.Kind.STRING, wf.Kind.MESSAGE) and fixed:
        _refuse(f"{rule.name} field is fixed-size")


def _read_field(reader: _Reader, depth: int, owner: Message) -> Field:
    type_code, flags, reserved, name_length, count = reader.unpack(wf.FIELD_HEADER)
    fixed = bool(flags & wf.FIXED_SIZE_FLAG)
    rule = wf.rule_for(type_code)
    if flags & ~wf.FIXED_SIZE_FLAG or reserved:
        _refuse("field flags or reserved byte set")
    _check_fixed_flag(rule, fixed, type_code)
    if not 1 <= count <= wf.MAX_VALUE_COUNT:
        _refuse(f"value count {count}")
    item_size = reader.unpack(wf.U32)[0] if fixed else 0
    if fixed and (item_size == 0 or (rule.kind is wf.Kind.FIXED and item_size != rule.size)):
        _refuse(f"item size {item_size} for a {rule.name} field")
    name = bytes(reader.take(name_length))
    if b"\0" in name:
        _refuse("NUL byte in a field name")
    field = Field(name, type_code, fixed, item_size)
    if fixed:
        _read_fixed_values(reader, field, rule, count)
    else:
        for _ in range(count):
            field.append_value(_read_variable_value(reader, rule, depth, owner))
    return field


def _read_fixed_values(reader: _Reader, field: Field, rule: wf.TypeRule, count: int) -> None:
    block = reader.take(count * field.item_size)
    if rule.code == wf.BOOL and block.tobytes().translate(None, b"\0\1"):
        _refuse("bool value other than 0 or 1")
    field.append_run(bytes(block), count)


def _read_variable_value(reader: _Reader, rule: wf.TypeRule, depth: int, owner: Message) -> bytes:
    value = bytes(reader.take(reader.unpack(wf.U32)[0]))
    if rule.kind is wf.Kind.STRING and (not value or value.find(b"\0") != len(value) - 1):
        _refuse("string value without its single terminating NUL")
    if rule.kind is wf.Kind.MESSAGE:
        owner.nesting = max(owner.nesting, unflatten(value, depth + 1).nesting + 1)
    return value


def unflatten(data, depth: int = 0) -> Message:
    """The message flattened in `data` (nested `depth` levels deep)."""
    view = memoryview(data).cast("B")
    if depth > wf.MAX_NESTING:
        _refuse(f"messages nested deeper than {wf.MAX_NESTING}")
    if len(view) > wf.MAX_MESSAGE_SIZE:
        _refuse(f"{len(view)} bytes, more than {wf.MAX_MESSAGE_SIZE}")
    reader = _Reader(view)
    magic, version, flags, reserved, what, field_count = reader.unpack(wf.HEADER)
    if magic != wf.MAGIC or version != wf.VERSION or flags or reserved:
        _refuse("bad message header")
    if field_count > reader.remaining() // wf.FIELD_HEADER_SIZE:
        _refuse(f"{field_count} fields cannot fit in {reader.remaining()} bytes")
    message = Message(what)
    for _ in range(field_count):
        field = _read_field(reader, depth, message)
        if message.field(field.name) is not None:
            _refuse(f"field {field.name!r} appears twice")
        message.adopt(field)
    if reader.remaining():
        _refuse(f"{reader.remaining()} bytes after the last field")
    return message


def frame_length(data) -> Optional[int]:
    """The message length a frame announces, once its four bytes are there
    (None before); a length out of bounds is refused at once."""
    if len(data) < wf.FRAME_PREFIX_SIZE:
        return None
    length = wf.U32.unpack(bytes(data[: wf.FRAME_PREFIX_SIZE]))[0]
    if not wf.HEADER_SIZE <= length <= wf.MAX_MESSAGE_SIZE:
        _refuse(f"frame length {length} out of bounds")
    return length


def decode_frame(data) -> Tuple[Optional[Message], int]:
    """The message of the frame at the start of `data` and the frame's size,
    or (None, 0) when the bytes end inside the frame."""
    length = frame_length(data)
    if length is None or len(data) < wf.FRAME_PREFIX_SIZE + length:
        return None, 0
    end = wf.FRAME_PREFIX_SIZE + length
    return unflatten(memoryview(data)[wf.FRAME_PREFIX_SIZE : end]), end
