"""Client: one connection to the viewer for one window."""

from collections.abc import Mapping
from typing import Any, Dict, Iterable, List, Optional, Tuple

from . import wireformat as wf
from .connection import Connection
from .encoder_cache import EncoderCache
from .launcher import start as start_viewer
from .stat_encoder import Samples, window_samples


class Client:
    """Sends the samples of window `id`. `pulse_rate` (microseconds between
    redraws) and `position` ((x, y) of the window's left-top corner) go with
    the first message; `start` starts the viewer if it does not run."""

    def __init__(
        self,
        id: str,
        *,
        pulse_rate: Optional[float] = None,
        position: Optional[Tuple[float, float]] = None,
        start: bool = False,
    ):
        self._id = id
        self._encoders = EncoderCache()
        self._encoder = self._encoders.get(id)
        self._window = window_samples(pulse_rate, position)
        if start:
            start_viewer()
        self._connection = Connection()
        # Bound once: the one-number message is the hot path.
        self._one_sample_frame = self._encoder.one_sample_frame
        self._append = self._connection.append

    def send(self, **fields: Any) -> None:
        """One message: every keyword a float field of one sample (a number)
        or several (a sequence or an array)."""
        if len(fields) == 1 and not self._window:
            for name, value in fields.items():
                frame = self._one_sample_frame(name, value)
                if frame is not None:
                    self._append(frame)
                    return
        if self._window:
            samples = [self._encoder.samples(name, value) for name, value in fields.items()]
            frames = self._encoder.frames(self._with_window(samples))
        else:
            frames = self._encoder.encode(fields)
        self._connection.write(frames)

    def send_many(self, rows: Iterable[Mapping]) -> None:
        """A batch of rows, each a dict of fields as send() takes them, packed
        into one message per window: a row's "id" names another window than
        this client's. Nothing is sent when any row is refused."""
        frames: List[List[Any]] = []
        for window_id, fields in self._group(rows).items():
            encoder = self._encoders.get(window_id)
            samples = [_joined(name, parts) for name, parts in fields.items()]
            if window_id == self._id:
                samples = self._with_window(samples)
            frames.extend(encoder.frames(samples))
        self._connection.write(frames)

    def flush(self) -> None:
        """Writes out what is buffered now rather than within a millisecond."""
        self._connection.flush()

    def close(self) -> None:
        self._connection.close()

    def __enter__(self) -> "Client":
        return self

    def __exit__(self, kind, error, trace) -> None:
        if kind is None:
            self.close()
            return
        try:
            self.close()
        except Exception:
            pass  # the error in flight says more

    def _group(self, rows: Iterable[Mapping]) -> Dict[str, Dict[bytes, List[Samples]]]:
        groups: Dict[str, Dict[bytes, List[Samples]]] = {}
        for number, row in enumerate(rows):
            if not isinstance(row, Mapping):
                raise TypeError(f"row {number} is {type(row).__name__}, not a dict")
            fields = dict(row)
            window_id = fields.pop("id", self._id)
            encoder = self._encoders.get(window_id)
            group = groups.setdefault(window_id, {})
            for name, value in fields.items():
                samples = encoder.samples(name, value)
                group.setdefault(samples.name, []).append(samples)
        return groups

    def _with_window(self, samples: List[Samples]) -> List[Samples]:
        """The window's own fields join the first message, unless it gives
        a field of that name itself."""
        if not self._window:
            return samples
        names = {field.name for field in samples}
        window = [field for field in self._window if field.name not in names]
        self._window = ()
        return window + samples


def _joined(name: bytes, parts: List[Samples]) -> Samples:
    if len(parts) == 1:
        return parts[0]
    data = b"".join(part.data for part in parts)
    return Samples(name, wf.FLOAT, 4, data, sum(part.count for part in parts))
