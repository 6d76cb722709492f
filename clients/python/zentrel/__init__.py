"""Send live statistics to Zentrel from Python.

    import zentrel
    zentrel.send("train", loss=0.31, lr=3e-4)
    with zentrel.Client("robot", pulse_rate=50_000, position=(40, 60)) as z:
        z.send(speed=1.5, torque=[0.1, 0.2, 0.3])

Standard library only; numpy arrays (anything with __array__) are taken
whole. The wire format is in zentrel.encoder, zentrel.decoder and
zentrel.wireformat.
"""

__version__ = "0.0.0"

from .client import Client
from .decoder import decode_frame, unflatten
from .encoder import flatten, frame
from .errors import Disconnected, MalformedMessage, NotRunning, ZentrelError
from .frame_reader import FrameReader
from .launcher import start
from .message import Message
from .runtime import SIGNATURE, socket_path
from .shared import close, send

__all__ = [
    "Client",
    "Disconnected",
    "FrameReader",
    "MalformedMessage",
    "Message",
    "NotRunning",
    "SIGNATURE",
    "ZentrelError",
    "close",
    "decode_frame",
    "flatten",
    "frame",
    "send",
    "socket_path",
    "start",
    "unflatten",
]
