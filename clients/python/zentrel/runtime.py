"""Where an application's socket lives, found exactly as the kit finds it
(kit/private/app/RuntimeDirectory.cpp): the per-user directory
$KIT_RUNTIME_DIR, else $XDG_RUNTIME_DIR/kit, else /tmp/kit-<uid>, and in it
one file per application signature."""

import errno
import os
import stat

from .errors import NotRunning
from .protocol import SIGNATURE

# sizeof(sockaddr_un::sun_path) on Linux, the terminating NUL included.
_SOCKET_PATH_ROOM = 108
_PLAIN = frozenset("abcdefghijklmnopqrstuvwxyz0123456789.-+")


def runtime_directory_path() -> str:
    kit = os.environ.get("KIT_RUNTIME_DIR")
    if kit:
        return kit
    xdg = os.environ.get("XDG_RUNTIME_DIR")
    if xdg:
        return xdg + "/kit"
    return f"/tmp/kit-{os.geteuid()}"


def file_name_for(signature: str) -> str:
    """One path component for a signature: letters lower-cased, anything but
    [a-z0-9.+-] and a leading '.' written as %XX (per byte of UTF-8)."""
    if not signature:
        raise ValueError("empty signature")
    name = []
    for index, byte in enumerate(signature.encode("utf-8", "surrogateescape")):
        char = chr(byte)
        lower = char.lower() if "A" <= char <= "Z" else char
        if lower in _PLAIN and not (index == 0 and lower == "."):
            name.append(lower)
        else:
            name.append(f"%{byte:02X}")
    return "".join(name)


def _checked_directory() -> str:
    path = runtime_directory_path()
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        raise NotRunning(f"there is no {path}") from None
    if stat.S_ISLNK(info.st_mode):
        raise PermissionError(errno.EPERM, "is a symbolic link", path)
    if not stat.S_ISDIR(info.st_mode):
        raise PermissionError(errno.EPERM, "is not a directory", path)
    if info.st_uid != os.geteuid():
        raise PermissionError(errno.EPERM, "is owned by another user", path)
    return path


def socket_path(signature: str = SIGNATURE) -> str:
    """The checked socket path: NotRunning when the directory does not
    exist, PermissionError when it is not the user's own plain directory."""
    name = file_name_for(signature)
    path = _checked_directory() + "/" + name + ".socket"
    if len(os.fsencode(path)) >= _SOCKET_PATH_ROOM:
        raise OSError(errno.ENAMETOOLONG, "path too long for a socket", path)
    return path
