"""Turning a field's value into little-endian float32 samples: a number, a
sequence of numbers, or an array-like (anything with __array__, converted in
one call without a Python loop)."""

import array
import numbers
import struct
import sys
from typing import Any, Tuple

_PACK_ONE = struct.Struct("<f").pack
_NOT_NUMBERS = (str, bytes, bytearray, memoryview)


def _is_number(value: Any) -> bool:
    kind = type(value)
    if kind is float or kind is int:
        return True
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _describe(value: Any) -> str:
    text = repr(value)
    return text if len(text) <= 40 else text[:37] + "..."


def _pack_one(name: str, value) -> bytes:
    try:
        return _PACK_ONE(value)
    except (OverflowError, struct.error):
        # Beyond float32's range: infinity, as a C++ float conversion gives
        # (an int beyond even a double's range is refused there).
        return _pack_many(name, [value])


def _pack_many(name: str, values) -> bytes:
    try:
        packed = array.array("f", values)
    except OverflowError:
        raise ValueError(f"field {name!r}: a value is too large for a float") from None
    if sys.byteorder == "big":
        packed.byteswap()
    return packed.tobytes()


def _from_array(name: str, value: Any) -> Tuple[Any, int]:
    data = value.__array__()
    if data.ndim > 1:
        raise ValueError(f"field {name!r}: an array of {data.ndim} dimensions; give a flat one")
    if data.dtype.kind not in "iuf":
        raise TypeError(f"field {name!r}: an array of {data.dtype} is not numbers")
    samples = data.astype("<f4", copy=False).reshape(-1)
    if not samples.flags.c_contiguous:
        samples = samples.copy()
    return memoryview(samples).cast("B"), samples.size


def _from_sequence(name: str, value: Any) -> Tuple[bytes, int]:
    try:
        items = list(value)
    except TypeError:
        raise TypeError(f"field {name!r}: {_describe(value)} is not a number") from None
    for item in items:
        if not _is_number(item):
            raise TypeError(
                f"field {name!r}: {_describe(item)} in {_describe(value)} is not a number"
            )
    return _pack_many(name, items), len(items)


def float32_samples(name: str, value: Any) -> Tuple[Any, int]:
    """The samples' little-endian float32 bytes and their count; TypeError or
    ValueError, naming the field, for a value that holds anything but numbers."""
    if _is_number(value):
        return _pack_one(name, value), 1
    if isinstance(value, bool) and name == "start":
        raise TypeError(
            f"field 'start': {value!r} is not a number; to start the viewer, call"
            " zentrel.start() first (or pass start=True to zentrel.Client)"
        )
    if value is None or isinstance(value, (bool,) + _NOT_NUMBERS):
        raise TypeError(f"field {name!r}: {_describe(value)} is not a number")
    if hasattr(value, "__array__"):
        return _from_array(name, value)
    return _from_sequence(name, value)
