"""Message: a command code and named, typed fields in the order they were
first added, as the kit's BMessage holds them."""

from typing import Any, Dict, Iterator, List, Optional, Union

from . import wireformat as wf
from .encoder import flatten
from .field import Field


def encode_name(name: Union[str, bytes]) -> bytes:
    """A field name's wire bytes; TypeError or ValueError when it cannot be
    one (not text, a NUL byte, longer than the format allows)."""
    if isinstance(name, str):
        data = name.encode("utf-8", "surrogateescape")
    elif isinstance(name, bytes):
        data = name
    else:
        raise TypeError(f"field name {name!r} is not a str")
    if b"\0" in data:
        raise ValueError(f"field name {name!r} contains a NUL byte")
    if len(data) > wf.MAX_NAME_LENGTH:
        raise ValueError(f"field name {name[:20]!r}... is longer than {wf.MAX_NAME_LENGTH} bytes")
    return data


def encode_string(text: str, label: str) -> bytes:
    """A string value's wire bytes: UTF-8 and the terminating NUL."""
    if not isinstance(text, str):
        raise TypeError(f"{label}: {text!r} is not a str")
    data = text.encode("utf-8", "surrogateescape")
    if b"\0" in data:
        raise ValueError(f"{label}: {text!r} contains a NUL character")
    return data + b"\0"


class Message:
    def __init__(self, what: Union[int, str] = 0):
        self.what = wf.four_cc(what) if isinstance(what, str) else int(what)
        self._fields: Dict[bytes, Field] = {}
        # How deep messages are nested inside this one.
        self.nesting = 0

    @property
    def fields(self) -> List[Field]:
        return list(self._fields.values())

    def __iter__(self) -> Iterator[Field]:
        return iter(self._fields.values())

    def field(self, name: Union[str, bytes]) -> Optional[Field]:
        return self._fields.get(encode_name(name))

    def values(self, name: Union[str, bytes]) -> List[Any]:
        field = self.field(name)
        if field is None:
            raise KeyError(name)
        return field.values()

    def add(self, name: Union[str, bytes], type_name: str, *values, fixed: bool = False) -> None:
        """Adds values of the type named as in wireformat ("float", "point",
        "string"...); `fixed` makes a raw field fixed-size."""
        rule = wf.BY_NAME[type_name]
        for value in values:
            if rule.kind is wf.Kind.FIXED:
                packed = rule.layout.pack(*value) if rule.compound else rule.layout.pack(value)
                self.add_packed(name, rule.code, packed, 1)
            elif rule.kind is wf.Kind.STRING:
                self._variable(name, rule.code).append_value(encode_string(value, repr(name)))
            elif rule.kind is wf.Kind.MESSAGE:
                self._add_message(name, value)
            elif fixed:
                if not value:
                    raise ValueError(f"{name!r}: a fixed-size raw value needs a byte at least")
                self._field(name, rule.code, True, len(value)).append_run(bytes(value), 1)
            else:
                self._variable(name, rule.code).append_value(bytes(value))

    def add_packed(self, name: Union[str, bytes], type_code: int, data, count: int) -> None:
        """Adds `count` values of a fixed-size type already in wire bytes."""
        rule = wf.rule_for(type_code)
        self._field(name, type_code, True, rule.size).append_run(data, count)

    def _add_message(self, name, message: "Message") -> None:
        if message.nesting + 1 > wf.MAX_NESTING:
            raise ValueError(f"{name!r}: messages nest deeper than {wf.MAX_NESTING}")
        self._variable(name, wf.MESSAGE).append_value(flatten(message))
        self.nesting = max(self.nesting, message.nesting + 1)

    def _variable(self, name, type_code: int) -> Field:
        return self._field(name, type_code, False, 0)

    def _field(self, name, type_code: int, fixed: bool, item_size: int) -> Field:
        key = encode_name(name)
        field = self._fields.get(key)
        if field is None:
            field = self._fields[key] = Field(key, type_code, fixed, item_size)
        elif (field.type, field.fixed, field.item_size) != (type_code, fixed, item_size):
            raise TypeError(f"field {name!r} already holds values of another type")
        return field

    def adopt(self, field: Field) -> None:
        """Takes a field built elsewhere (by the decoder) under a new name."""
        self._fields[field.name] = field

    def __eq__(self, other) -> bool:
        if not isinstance(other, Message):
            return NotImplemented
        return self.what == other.what and self.fields == other.fields

    def __repr__(self) -> str:
        code = self.what.to_bytes(4, "big")
        what = repr(code.decode("latin-1")) if code.isalnum() else hex(self.what)
        return f"Message({what}, {self.fields!r})"
