"""The Python encoder and decoder against the kit's own (tests/python/
FramePrinter.cpp): the same bytes for the same messages, the same messages
from the same bytes, and the same refusals."""

import math
import random
import struct

import pytest

import zentrel
from flat_bytes import FlatBytes, framed
from kit_helpers import run_printer
from zentrel import protocol
from zentrel import wireformat as wf
from zentrel.stat_encoder import StatEncoder, window_samples

STAT = protocol.STAT


def _number(value: float) -> str:
    return float(value).hex() if math.isfinite(value) else repr(float(value))


_REQUEST_VALUE = {
    "float": _number,
    "double": _number,
    "int32": str,
    "int64": str,
    "bool": lambda value: "1" if value else "0",
    "point": lambda xy: f"{_number(xy[0])}/{_number(xy[1])}",
    "string": lambda text: text.encode().hex(),
    "raw": lambda data: data.hex(),
}


class GoldenCase:
    """A message described once, built by Python and asked of the kit."""

    def __init__(self, what: int, *fields):
        self.what = what
        self.fields = fields  # (type name, field name, [values])

    def message(self) -> zentrel.Message:
        message = zentrel.Message(self.what)
        for type_name, name, values in self.fields:
            message.add(name, type_name, *values)
        return message

    def request(self) -> str:
        words = [f"{self.what:08x}"]
        for type_name, name, values in self.fields:
            encoded = ",".join(_REQUEST_VALUE[type_name](value) for value in values)
            words.append(f"{type_name}:{name.encode().hex()}:{encoded}")
        return " ".join(words)


def describe(message: zentrel.Message) -> str:
    """A decoded message as the frame printer's decode mode shows it."""
    words = [f"{message.what:08x}"]
    for field in message:
        values = ",".join(value.hex() for value in field.raw_values())
        words.append(f"{field.type:08x}:{field.name.hex()}:{values}")
    return " ".join(words)


def kit_decodes(frames):
    return run_printer("decode", [frame.hex() for frame in frames])


def python_decodes(frame: bytes) -> str:
    try:
        message, consumed = zentrel.decode_frame(frame)
    except zentrel.MalformedMessage:
        return "bad"
    return "incomplete" if message is None else f"ok {consumed} {describe(message)}"


GOLDEN = {
    "worked example": GoldenCase(STAT, ("string", "id", ["cpu"]), ("float", "load", [0.5, 0.25])),
    "no fields": GoldenCase(0xDEADBEEF),
    "floats at the edges of float32": GoldenCase(
        STAT,
        ("float", "x", [0.1, -0.0, 3.4028234663852886e38, 1.401298464324817e-45, 1e-50]),
        ("float", "specials", [math.inf, -math.inf, math.nan]),
    ),
    "points": GoldenCase(STAT, ("point", "window_position", [(40, 60), (-1.5, 0.1)])),
    "strings": GoldenCase(STAT, ("string", "id", ["", "grüße 📈", "a" * 300])),
    "names": GoldenCase(
        STAT, ("float", "", [1.0]), ("float", "Ünïcode name", [2.0]), ("float", "n" * 700, [3.0])
    ),
    "every other type the kit prints": GoldenCase(
        0x1,
        ("double", "d", [0.1, -math.inf]),
        ("int32", "i", [-7, 2**31 - 1]),
        ("int64", "l", [-(2**63), 5]),
        ("bool", "b", [True, False]),
        ("raw", "r", [b"", b"\0\xff"]),
    ),
}


@pytest.fixture(scope="module")
def kit_frames():
    answers = run_printer("encode", [case.request() for case in GOLDEN.values()])
    return {label: bytes.fromhex(answer) for label, answer in zip(GOLDEN, answers)}


@pytest.mark.parametrize("label", GOLDEN)
def test_frames_equal_the_kits_byte_for_byte_and_decode_back(label, kit_frames):
    message = GOLDEN[label].message()
    assert zentrel.frame(message) == kit_frames[label]
    decoded, consumed = zentrel.decode_frame(kit_frames[label])
    assert consumed == len(kit_frames[label])
    assert decoded == message


def test_the_worked_example_of_the_format_document(kit_frames):
    assert kit_frames["worked example"] == bytes.fromhex(
        "42000000" "4b4d5347" "01" "00" "0000" "74617473" "02000000"
        "52545343" "00" "00" "0200" "01000000" "6964" "04000000" "63707500"
        "544f4c46" "01" "00" "0400" "02000000" "04000000" "6c6f6164" "0000003f" "0000803e"
    )
    message, _ = zentrel.decode_frame(kit_frames["worked example"])
    assert message.values("id") == ["cpu"]
    assert message.values("load") == [0.5, 0.25]


def test_stat_messages_of_the_client_equal_the_kits():
    encoder = StatEncoder("robot")
    fields = window_samples(50_000, (40, 60)) + (
        encoder.samples("speed", 1.25),
        encoder.samples("torque", [0.1, 1e40, -3]),
    )
    frames = encoder.frames(fields)
    kit = GoldenCase(
        STAT,
        ("string", "id", ["robot"]),
        ("float", "pulse_rate", [50_000]),
        ("point", "window_position", [(40, 60)]),
        ("float", "speed", [1.25]),
        ("float", "torque", [0.1, math.inf, -3]),
    )
    (answer,) = run_printer("encode", [kit.request()])
    assert [b"".join(frame) for frame in frames] == [bytes.fromhex(answer)]


def test_messages_of_every_type_decode_alike_in_the_kit():
    inner = zentrel.Message("innr")
    inner.add("name", "string", "inner")
    inner.add("flag", "bool", True)
    message = rich_message(inner)
    (answer,) = kit_decodes([zentrel.frame(message)])
    assert answer == python_decodes(zentrel.frame(message))
    assert answer.startswith("ok ")


def rich_message(inner: zentrel.Message) -> zentrel.Message:
    """A field of every kind, nested messages included."""
    message = zentrel.Message("rich")
    message.add("id", "string", "cpu")
    message.add("load", "float", 0.5, 0.25)
    message.add("big", "int64", -1)
    message.add("yes", "bool", True)
    message.add("raw", "raw", b"xyz", fixed=True)
    message.add("blob", "raw", b"")
    message.add("inner", "message", inner, inner)
    message.add("where", "rectangle", (1, 2, 3, 4))
    message.add("colour", "colour", (1, 2, 3, 255))
    message.add("small", "int8", -1)
    message.add("char", "char", b"c")
    return message


def _field(type_code, fixed, name, count, item_size=0):
    return FlatBytes().header(0, 1).field(type_code, fixed, name, count, item_size)


def _float_field(flags, reserved, name_length):
    """A float field "f" of one value, its header written byte by byte."""
    header = FlatBytes().header(0, 1).u32(wf.FLOAT).u8(flags).u8(reserved)
    return header.u16(name_length).u32(1).u32(4).raw(b"f")


def _malformed():
    """The malformed messages of tests/kit/app/MessageDecoderTest.cpp."""
    return {
        "bad magic": FlatBytes().raw(b"KMSX").u8(1).u8(0).u16(0).u32(0).u32(0),
        "unknown version": FlatBytes().raw(b"KMSG").u8(2).u8(0).u16(0).u32(0).u32(0),
        "header flags": FlatBytes().raw(b"KMSG").u8(1).u8(1).u16(0).u32(0).u32(0),
        "header reserved": FlatBytes().raw(b"KMSG").u8(1).u8(0).u16(1).u32(0).u32(0),
        "field count beyond the bytes": FlatBytes().header(0, 0xFFFFFFFF),
        "one field too many": FlatBytes().header(0, 2).field("FLOT", True, b"f", 1, 4).u32(0),
        "value count zero": _field("FLOT", True, b"f", 0, 4),
        "value count above int32": _field("FLOT", True, b"f", 0x80000000, 4),
        "gigabytes of floats": _field("RAWT", True, b"f", 0x7FFFFFFF, 0xFFFFFFFF),
        "float of 8 bytes": _field("FLOT", True, b"f", 1, 8).u32(0).u32(0),
        "float not fixed-size": _field("FLOT", False, b"f", 1).value(b"abcd"),
        "string fixed-size": _field("CSTR", True, b"f", 1, 2).raw(b"a"),
        "fixed raw of size 0": _field("RAWT", True, b"f", 1, 0),
        "field flags": _float_field(flags=3, reserved=0, name_length=1).u32(0),
        "field reserved": _float_field(flags=1, reserved=9, name_length=1).u32(0),
        "name longer than the bytes": _float_field(flags=1, reserved=0, name_length=0xFFFF),
        "NUL in a name": _field("FLOT", True, b"a\0b", 1, 4).u32(0),
        "duplicate names": FlatBytes().header(0, 2).field("FLOT", True, b"f", 1, 4).u32(0)
        .field("CSTR", False, b"f", 1).value(b"a\0"),
        "value length beyond the bytes": _field("CSTR", False, b"f", 1).u32(0xFFFFFFFF).raw(b"abc"),
        "value count beyond the bytes": _field("CSTR", False, b"f", 0x7FFFFFFF).value(b"a\0"),
        "string without NUL": _field("CSTR", False, b"f", 1).value(b"abc"),
        "string with NUL inside": _field("CSTR", False, b"f", 1).value(b"a\0b\0"),
        "empty string value": _field("CSTR", False, b"f", 1).value(b""),
        "bool of 2": _field("BOOL", True, b"f", 1, 1).u8(2),
        "unknown type": _field("WXYZ", False, b"f", 1).value(b"a"),
        "pointer type": _field("PNTR", True, b"f", 1, 8).u32(0).u32(0),
        "any type": _field("ANYT", False, b"f", 1).value(b"a"),
        "nested message that is not one": _field("MSGG", False, b"m", 1).value(b"KMSG"),
    }


def test_malformed_messages_are_refused_like_the_kit_refuses_them():
    cases = {label: framed(bytes_.bytes) for label, bytes_ in _malformed().items()}
    kit = dict(zip(cases, kit_decodes(cases.values())))
    python = {label: python_decodes(frame) for label, frame in cases.items()}
    assert python == kit
    assert set(kit.values()) == {"bad"}


def test_every_truncation_and_a_trailing_byte_are_refused_like_the_kit():
    inner = zentrel.Message("innr")
    inner.add("flag", "bool", True)
    flat = zentrel.flatten(rich_message(inner))
    cases = [framed(flat[:size]) for size in range(len(flat))] + [framed(flat + b"\0")]
    kit = kit_decodes(cases)
    assert [python_decodes(frame) for frame in cases] == kit
    assert set(kit) == {"bad"}


def test_frame_lengths_and_partial_frames_like_the_kit():
    whole = zentrel.frame(GOLDEN["worked example"].message())
    cases = [struct.pack("<I", length) for length in (0, 15, (64 << 20) + 1, 0xFFFFFFFF)]
    cases += [whole[:size] for size in (0, 3, 4, len(whole) - 1)]
    cases += [whole + b"\x07", struct.pack("<I", 64 << 20)]
    kit = kit_decodes(cases)
    assert [python_decodes(frame) for frame in cases] == kit
    assert kit[:4] == ["bad"] * 4
    assert kit[4:8] == ["incomplete"] * 4
    assert kit[8].startswith(f"ok {len(whole)} ") and kit[9] == "incomplete"


def test_nesting_beyond_the_limit_is_refused_like_the_kit():
    flat = FlatBytes().header(wf.four_cc("deep"), 0).bytes
    cases = []
    for _ in range(33):
        outer = FlatBytes().header(wf.four_cc("deep"), 1).field("MSGG", False, b"m", 1)
        flat = outer.value(flat).bytes
        cases.append(framed(flat))
    kit = kit_decodes(cases)
    assert [python_decodes(frame) for frame in cases] == kit
    assert [answer.split()[0] for answer in kit] == ["ok"] * 32 + ["bad"]


def test_messages_above_the_maximum_size_are_refused():
    value = b"x" * (wf.MAX_MESSAGE_SIZE - 16 - 12 - 1 - 4)
    def one_raw(data):
        return FlatBytes().header(0, 1).field("RAWT", False, b"f", 1).value(data).bytes

    flat = one_raw(value)
    assert len(flat) == wf.MAX_MESSAGE_SIZE
    assert zentrel.unflatten(flat).values("f") == [value]
    with pytest.raises(zentrel.MalformedMessage):
        zentrel.unflatten(one_raw(value + b"x"))
    big = zentrel.Message()
    big.add("f", "raw", value)
    big.add("g", "raw", b"")
    with pytest.raises(ValueError, match="more than"):
        zentrel.flatten(big)


def test_the_encoder_refuses_what_the_format_cannot_hold():
    deep = zentrel.Message("deep")
    for _ in range(32):
        outer = zentrel.Message("deep")
        outer.add("m", "message", deep)
        deep = outer
    with pytest.raises(ValueError, match="nest"):
        zentrel.Message().add("m", "message", deep)
    with pytest.raises(ValueError, match="nest"):  # as deep when decoded
        zentrel.Message().add("m", "message", zentrel.unflatten(zentrel.flatten(deep)))
    with pytest.raises(ValueError, match="a byte"):
        zentrel.Message().add("r", "raw", b"", fixed=True)
    message = zentrel.Message()
    for name, error in ((b"a\0b", ValueError), ("n" * 65536, ValueError), (7, TypeError)):
        with pytest.raises(error):
            message.add(name, "float", 1.0)
    message.add("x", "float", 1.0)
    with pytest.raises(TypeError, match="another type"):
        message.add("x", "int32", 1)


def test_the_frame_reader_reassembles_frames_split_anywhere():
    messages = [GOLDEN[label].message() for label in ("worked example", "no fields", "points")]
    stream = b"".join(zentrel.frame(message) for message in messages)
    for split in range(len(stream) + 1):
        reader = zentrel.FrameReader()
        got = []
        for piece in (stream[:split], stream[split:]):
            reader.feed(piece)
            while (message := reader.next()) is not None:
                got.append(message)
        assert got == messages, split
        assert reader.buffered() == 0


def test_the_frame_reader_stops_for_good_at_a_corrupt_frame():
    good = zentrel.frame(GOLDEN["worked example"].message())
    reader = zentrel.FrameReader()
    reader.feed(good + b"\x10\0\0\0XMSG" + bytes(12))
    assert reader.next() is not None
    for _ in range(2):
        with pytest.raises(zentrel.MalformedMessage):
            reader.next()
        reader.feed(good)
    assert reader.buffered() == 0


def test_mutated_frames_get_the_kits_outcome():
    # Seeded, so that every run asks the same questions.
    generator = random.Random(11)
    inner = zentrel.Message("innr")
    inner.add("flag", "bool", True)
    seeds = [zentrel.frame(rich_message(inner))]
    seeds += [zentrel.frame(case.message()) for case in GOLDEN.values()]
    cases = []
    for _ in range(20_000):
        frame = bytearray(generator.choice(seeds))
        for _ in range(generator.randint(1, 4)):
            byte = generator.choice((0, 1, 2, 0xFF, generator.randrange(256)))
            frame[generator.randrange(len(frame))] = byte
        cases.append(bytes(frame))
    kit = kit_decodes(cases)
    assert [python_decodes(frame) for frame in cases] == kit
    assert {answer.split()[0] for answer in kit} == {"ok", "bad", "incomplete"}
