"""Launch feedback as a desktop's launcher sees it: the startup-notification messages
(_NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO, freedesktop startup-notification protocol) that
programs broadcast on the root window, for instance "remove: ID=..." once a launched program has
shown itself.

    with StartupMessages(session.display) as messages:
        session.launch(binary, env={"DESKTOP_STARTUP_ID": "id"})
        messages.wait_for("remove", "id")
"""

from __future__ import annotations

import ctypes
from ctypes import byref, c_int, c_long, c_void_p

from .session import wait_until
from .x11 import Window, _lib, _XEvent

_CLIENT_MESSAGE = 33
_PROPERTY_CHANGE_MASK = 1 << 22

_lib.XSelectInput.restype = c_int
_lib.XSelectInput.argtypes = [c_void_p, Window, c_long]
_lib.XPending.restype = c_int
_lib.XPending.argtypes = [c_void_p]
_lib.XNextEvent.restype = c_int
_lib.XNextEvent.argtypes = [c_void_p, ctypes.POINTER(_XEvent)]


def parse(message: str) -> tuple[str, dict[str, str]]:
    """'remove: ID="a b"' -> ("remove", {"ID": "a b"})."""
    kind, _, rest = message.partition(":")
    fields: dict[str, str] = {}
    i, n = 0, len(rest)
    while i < n:
        while i < n and rest[i] == " ":
            i += 1
        key_end = rest.find("=", i)
        if key_end < 0:
            break
        key, i, value, quoted = rest[i:key_end], key_end + 1, [], False
        while i < n and (quoted or rest[i] != " "):
            c = rest[i]
            if c == '"':
                quoted = not quoted
            elif c == "\\" and i + 1 < n:
                i += 1
                value.append(rest[i])
            else:
                value.append(c)
            i += 1
        fields[key] = "".join(value)
    return kind, fields


class StartupMessages:
    """Collects the startup-notification messages broadcast on a display from now on."""

    def __init__(self, display: str) -> None:
        self._dpy = _lib.XOpenDisplay(display.encode())
        if not self._dpy:
            raise OSError("cannot open X display %s" % display)
        _lib.XSelectInput(self._dpy, _lib.XDefaultRootWindow(self._dpy), _PROPERTY_CHANGE_MASK)
        self._begin = _lib.XInternAtom(self._dpy, b"_NET_STARTUP_INFO_BEGIN", 0)
        self._more = _lib.XInternAtom(self._dpy, b"_NET_STARTUP_INFO", 0)
        _lib.XSync(self._dpy, 0)
        self._partial: dict[int, bytes] = {}  # sending window -> bytes so far
        self.messages: list[tuple[str, dict[str, str]]] = []

    def close(self) -> None:
        if self._dpy:
            _lib.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self) -> "StartupMessages":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def poll(self) -> list[tuple[str, dict[str, str]]]:
        """Every message completed so far, oldest first."""
        event = _XEvent()
        while _lib.XPending(self._dpy):
            _lib.XNextEvent(self._dpy, byref(event))
            if event.type != _CLIENT_MESSAGE:
                continue
            message = event.xclient
            if message.message_type not in (self._begin, self._more):
                continue
            sender = message.window
            if message.message_type == self._begin:
                self._partial[sender] = b""
            elif sender not in self._partial:
                continue  # the rest of a message that began before we listened
            chunk = ctypes.string_at(ctypes.addressof(message.data), 20)
            data = self._partial[sender] + chunk
            if b"\0" in data:
                del self._partial[sender]
                self.messages.append(parse(data.split(b"\0", 1)[0].decode("utf-8", "replace")))
            else:
                self._partial[sender] = data
        return list(self.messages)

    def wait_for(self, kind: str, startup_id: str, timeout: float = 30) -> dict[str, str]:
        """The fields of the first message of `kind` for `startup_id`."""
        def found() -> dict[str, str] | None:
            for k, fields in self.poll():
                if k == kind and fields.get("ID") == startup_id:
                    return fields
            return None
        return wait_until(found, timeout, "a %r startup message for %s" % (kind, startup_id))
