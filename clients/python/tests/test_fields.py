"""What the client makes of the fields it is given: float32 samples from
numbers, sequences and arrays, refusals that name the field, and messages
split at the size limit."""

import array
import fractions
import math
import struct

import pytest

import zentrel
from zentrel.stat_encoder import StatEncoder, window_samples


def decoded(frames):
    return [zentrel.decode_frame(b"".join(frame))[0] for frame in frames]


def samples_of(value):
    encoder = StatEncoder("w")
    (message,) = decoded(encoder.frames([encoder.samples("x", value)]))
    return message.values("x")


@pytest.mark.parametrize(
    "value, expected",
    [
        (1, [1.0]),
        (0.1, [struct.unpack("<f", struct.pack("<f", 0.1))[0]]),
        (1e40, [math.inf]),
        (-(10**39), [-math.inf]),
        (fractions.Fraction(1, 4), [0.25]),
        ((1, 2.5), [1.0, 2.5]),
        (range(3), [0.0, 1.0, 2.0]),
        (array.array("d", [0.5, 8]), [0.5, 8.0]),
        ((x / 2 for x in range(2)), [0.0, 0.5]),
    ],
)
def test_numbers_and_sequences_become_float32_samples(value, expected):
    assert samples_of(value) == expected


def test_arrays_are_taken_whole_in_any_numeric_dtype():
    numpy = pytest.importorskip("numpy")
    for dtype in ("<f4", ">f8", "int16", "uint64"):
        data = numpy.arange(5, dtype=dtype)
        assert samples_of(data) == [0.0, 1.0, 2.0, 3.0, 4.0], dtype
    strided = numpy.arange(10, dtype=numpy.float32)[::3]
    assert samples_of(strided) == [0.0, 3.0, 6.0, 9.0]
    assert samples_of(numpy.float32(2.5)) == [2.5]
    assert samples_of(numpy.array(7.0)) == [7.0]


class _ArrayLike:
    """Any object that hands out an array."""

    def __init__(self, data):
        self.data = data

    def __array__(self, dtype=None):
        return self.data


@pytest.mark.parametrize(
    "fields, error, says",
    [
        ({"flag": True}, TypeError, "'flag'"),
        ({"name": "3"}, TypeError, "'name'"),
        ({"none": None}, TypeError, "'none'"),
        ({"raw": b"ab"}, TypeError, "'raw'"),
        ({"nested": [1, [2]]}, TypeError, "'nested'"),
        ({"bools": [1.0, False]}, TypeError, "'bools'"),
        ({"complex": 1j}, TypeError, "'complex'"),
        ({"huge": 10**400}, ValueError, "'huge'"),
        ({"id": 1}, ValueError, "'id'"),
        ({"window_position": 1}, ValueError, "'window_position'"),
        ({"": 1}, ValueError, "empty"),
        ({"a\0b": 1}, ValueError, "NUL"),
        ({"n" * 65536: 1}, ValueError, "longer"),
    ],
)
def test_bad_fields_raise_naming_the_field(fields, error, says):
    encoder = StatEncoder("w")
    with pytest.raises(error, match=says):
        [encoder.samples(name, value) for name, value in fields.items()]


def test_bad_arrays_raise_naming_the_field():
    numpy = pytest.importorskip("numpy")
    encoder = StatEncoder("w")
    cases = [
        (numpy.zeros((2, 2)), ValueError),
        (numpy.array([True]), TypeError),
        (numpy.array(["1"]), TypeError),
        (numpy.array([1j]), TypeError),
        (_ArrayLike(numpy.array([None])), TypeError),
    ]
    for value, error in cases:
        with pytest.raises(error, match="'trace'"):
            encoder.samples("trace", value)


def test_names_that_are_not_text_and_bad_ids_and_window_fields_are_refused():
    encoder = StatEncoder("w")
    with pytest.raises(TypeError, match="not a str"):
        encoder.samples(b"x", 1)
    with pytest.raises(TypeError):
        StatEncoder(7)
    with pytest.raises(ValueError, match="NUL"):
        StatEncoder("a\0")
    for pulse_rate, position in ((True, None), ([1, 2], None), (None, (1,)), (None, (1, "2"))):
        with pytest.raises(TypeError):
            window_samples(pulse_rate, position)


def test_empty_sequences_add_no_field():
    encoder = StatEncoder("w")
    (message,) = decoded(encoder.frames([encoder.samples("x", []), encoder.samples("y", 1)]))
    assert [field.name for field in message] == [b"id", b"y"]


def test_a_message_above_the_limit_is_split_in_order():
    limit = 200
    encoder = StatEncoder("split", limit=limit)
    values = [float(i) for i in range(100)]
    fields = [encoder.samples("a", 1), encoder.samples("long", values), encoder.samples("b", 2)]
    frames = encoder.frames(fields)
    messages = decoded(frames)
    assert len(messages) > 2
    assert all(len(b"".join(frame)) - 4 <= limit for frame in frames)
    assert all(message.values("id") == ["split"] for message in messages)

    def joined(name):
        return [v for message in messages if message.field(name) for v in message.values(name)]

    assert joined("a") == [1.0] and joined("b") == [2.0]
    assert joined("long") == values
    # Fields keep their order: "a" in the first message, "b" in the last.
    assert messages[0].field("a") and messages[-1].field("b")


def test_a_message_too_small_for_one_sample_is_refused():
    with pytest.raises(ValueError):
        StatEncoder("id", limit=20)
    encoder = StatEncoder("id", limit=40)
    with pytest.raises(ValueError, match="cannot hold"):
        encoder.frames([encoder.samples("a rather long name", [1, 2])])


def test_the_quick_path_for_single_numbers_builds_the_same_frames():
    encoder, reference = StatEncoder("w"), StatEncoder("w")
    for fields in ({"a": 1, "b": 2.5}, {"a": 1, "b": 2.5}, {"b": 1e40, "a": -1}, {}, {"a": [1, 2]}):
        general = reference.frames([reference.samples(n, v) for n, v in fields.items()])
        assert [b"".join(f) for f in encoder.encode(fields)] == [b"".join(f) for f in general]
    with pytest.raises(TypeError, match="'a'"):
        encoder.encode({"a": True})
