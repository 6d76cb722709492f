"""The kit's wire format, version 1 (docs/wire-format.md): constants, limits
and the one table of field type codes."""

import enum
import struct
from typing import NamedTuple, Optional


def four_cc(text: str) -> int:
    """The u32 of a four-character code: its first character is the most
    significant byte ('stat' is 0x73746174)."""
    return int.from_bytes(text.encode("ascii"), "big")


MAGIC = b"KMSG"
VERSION = 1
HEADER_SIZE = 16  # magic, version, flags, reserved (2), what, field count
FIELD_HEADER_SIZE = 12  # type, flags, reserved, name length, value count
FIXED_SIZE_FLAG = 0x01
FRAME_PREFIX_SIZE = 4

MAX_MESSAGE_SIZE = 64 << 20
MAX_NAME_LENGTH = 0xFFFF
MAX_VALUE_COUNT = 0x7FFFFFFF
MAX_NESTING = 32

HEADER = struct.Struct("<4sBBHII")
FIELD_HEADER = struct.Struct("<IBBHI")
# The header of a fixed-size field, its item size included.
FIXED_FIELD_HEADER = struct.Struct("<IBBHII")
U32 = struct.Struct("<I")



class Kind(enum.Enum):
    FIXED = "fixed"  # every value has the type's size
    RAW = "raw"  # fixed-size or variable-size, as the field was created
    STRING = "string"  # NUL-terminated, no NUL inside
    MESSAGE = "message"  # a flattened message


class TypeRule(NamedTuple):
    name: str
    code: int
    kind: Kind
    size: int  # of one value, for FIXED types
    layout: Optional[struct.Struct]  # one value's bytes, for FIXED types
    compound: bool = False  # a value of several numbers: a tuple in Python


def _fixed(name: str, code: str, layout: str) -> TypeRule:
    packer = struct.Struct("<" + layout)
    return TypeRule(name, four_cc(code), Kind.FIXED, packer.size, packer, layout[0].isdigit())


_RULES = (
    _fixed("bool", "BOOL", "?"),
    _fixed("char", "CHAR", "c"),
    _fixed("int8", "BYTE", "b"),
    _fixed("uint8", "UBYT", "B"),
    _fixed("int16", "SHRT", "h"),
    _fixed("uint16", "USHT", "H"),
    _fixed("int32", "LONG", "i"),
    _fixed("uint32", "ULNG", "I"),
    _fixed("float", "FLOT", "f"),
    _fixed("colour", "RGBC", "4B"),
    _fixed("int64", "LLNG", "q"),
    _fixed("uint64", "ULLG", "Q"),
    _fixed("double", "DBLE", "d"),
    _fixed("point", "BPNT", "2f"),
    _fixed("rectangle", "RECT", "4f"),
    TypeRule("raw", four_cc("RAWT"), Kind.RAW, 0, None),
    TypeRule("string", four_cc("CSTR"), Kind.STRING, 0, None),
    TypeRule("message", four_cc("MSGG"), Kind.MESSAGE, 0, None),
)

RULES = {rule.code: rule for rule in _RULES}
BY_NAME = {rule.name: rule for rule in _RULES}

BOOL = BY_NAME["bool"].code
FLOAT = BY_NAME["float"].code
POINT = BY_NAME["point"].code
RAW = BY_NAME["raw"].code
STRING = BY_NAME["string"].code
MESSAGE = BY_NAME["message"].code


def rule_for(code: int) -> Optional[TypeRule]:
    """The rule of a type code, or None for a code that never appears on the
    wire (the pointer and wildcard codes among them)."""
    return RULES.get(code)
