"""EncoderCache: the StatEncoder of each window id a sender addresses, kept
for the next message to it, a bounded number of them."""

from typing import Any, Dict

from .stat_encoder import StatEncoder

LIMIT = 256


class EncoderCache:
    def __init__(self):
        self._encoders: Dict[str, StatEncoder] = {}

    def get(self, window_id: Any) -> StatEncoder:
        """The encoder for `window_id`; TypeError or ValueError for an id
        that cannot be one."""
        encoder = self._encoders.get(window_id) if isinstance(window_id, str) else None
        if encoder is None:
            encoder = StatEncoder(window_id)
            if len(self._encoders) >= LIMIT:
                self._encoders.clear()
            self._encoders[window_id] = encoder
        return encoder
