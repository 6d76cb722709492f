"""The client's copies of the protocol's words are the header's."""

import re
from pathlib import Path

from zentrel import protocol

HEADER = Path(__file__).resolve().parents[3] / "protocol" / "StatProtocol.h"


def header_constants():
    text = HEADER.read_text()
    strings = dict(re.findall(r'constexpr char (k\w+)\[\] = "([^"]*)";', text))
    numbers = dict(re.findall(r"constexpr uint32_t (k\w+) = (0x[0-9a-fA-F]+);", text))
    return strings, {name: int(value, 16) for name, value in numbers.items()}


def test_the_clients_words_are_the_headers():
    strings, numbers = header_constants()
    assert strings == {
        "kViewerSignature": protocol.SIGNATURE,
        "kIdField": protocol.ID,
        "kPulseRateField": protocol.PULSE_RATE,
        "kWindowPositionField": protocol.WINDOW_POSITION,
        "kSampleTimeField": protocol.SAMPLE_TIME,
    }
    assert numbers == {"kStatCode": protocol.STAT}
