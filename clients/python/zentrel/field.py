"""One named, typed field of a message and its values in wire form."""

from typing import Any, List

from . import wireformat as wf


class Field:
    """A field's values as the bytes they have on the wire: a fixed-size
    field keeps runs of items, a variable-size field one byte string per
    value (a nested message as its flattened bytes)."""

    __slots__ = ("name", "type", "fixed", "item_size", "count", "_blocks")

    def __init__(self, name: bytes, type_code: int, fixed: bool, item_size: int = 0):
        self.name = name
        self.type = type_code
        self.fixed = fixed
        self.item_size = item_size if fixed else 0
        self.count = 0
        self._blocks: List[Any] = []

    def append_run(self, data, count: int) -> None:
        """Appends `count` fixed-size values packed in `data`."""
        self._blocks.append(data)
        self.count += count

    def append_value(self, data) -> None:
        """Appends one value of a variable-size field."""
        self._blocks.append(data)
        self.count += 1

    def blocks(self) -> List[Any]:
        """The value bytes in order: runs of items, or one block per value."""
        return self._blocks

    def raw_values(self) -> List[bytes]:
        """Every value's own bytes, in index order."""
        if not self.fixed:
            return [bytes(block) for block in self._blocks]
        data = b"".join(self._blocks)
        size = self.item_size
        return [data[i : i + size] for i in range(0, len(data), size)]

    def values(self) -> List[Any]:
        """The values as Python objects: numbers, tuples for points,
        rectangles and colours, str, bytes, or Message."""
        rule = wf.rule_for(self.type)
        raw = self.raw_values()
        if rule.kind is wf.Kind.FIXED:
            unpacked = [rule.layout.unpack(value) for value in raw]
            return unpacked if rule.compound else [value[0] for value in unpacked]
        if rule.kind is wf.Kind.STRING:
            return [value[:-1].decode("utf-8", "surrogateescape") for value in raw]
        if rule.kind is wf.Kind.MESSAGE:
            from .decoder import unflatten

            return [unflatten(value) for value in raw]
        return raw

    def __eq__(self, other) -> bool:
        if not isinstance(other, Field):
            return NotImplemented
        return (self.name, self.type, self.fixed, self.item_size, self.raw_values()) == (
            other.name,
            other.type,
            other.fixed,
            other.item_size,
            other.raw_values(),
        )

    def __repr__(self) -> str:
        rule = wf.rule_for(self.type)
        kind = rule.name if rule else hex(self.type)
        return f"Field({self.name!r}, {kind}, {self.values() if rule else self.raw_values()!r})"
