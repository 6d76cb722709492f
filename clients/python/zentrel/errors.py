"""The exceptions the package raises."""


class ZentrelError(Exception):
    """Base of the errors about the viewer and the connection to it."""


class NotRunning(ZentrelError):
    """No viewer listens on the socket."""

    def __init__(self, where: str):
        super().__init__(
            f"Zentrel is not running ({where}): start it with `zentrel &` or"
            " zentrel.start(), or pass start=True to zentrel.Client"
        )


class Disconnected(ZentrelError):
    """The viewer went away while messages were being sent to it."""


class MalformedMessage(ValueError):
    """Bytes that are not a valid flattened message or frame."""
