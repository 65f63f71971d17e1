"""A small X11 client (Xlib through ctypes) for looking at windows and asking the window manager
to act on them the way a desktop does: _NET_CLOSE_WINDOW, _NET_MOVERESIZE_WINDOW,
_NET_ACTIVE_WINDOW and WM_CHANGE_STATE, all sent to the root window for the WM to carry out.
"""

from __future__ import annotations

import ctypes
import ctypes.util
from ctypes import (CFUNCTYPE, POINTER, Structure, Union, byref, c_char, c_char_p, c_int, c_long,
                    c_short, c_ubyte, c_uint, c_ulong, c_void_p)
from dataclasses import dataclass

Window = c_ulong
Atom = c_ulong

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

IS_UNMAPPED, IS_UNVIEWABLE, IS_VIEWABLE = 0, 1, 2
WITHDRAWN_STATE, NORMAL_STATE, ICONIC_STATE = 0, 1, 3
_ANY_PROPERTY_TYPE = 0
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
_SOURCE_PAGER = 2  # EWMH source indication: a pager or other direct user action


class _XWindowAttributes(Structure):
    _fields_ = [
        ("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
        ("border_width", c_int), ("depth", c_int), ("visual", c_void_p), ("root", Window),
        ("class_", c_int), ("bit_gravity", c_int), ("win_gravity", c_int),
        ("backing_store", c_int), ("backing_planes", c_ulong), ("backing_pixel", c_ulong),
        ("save_under", c_int), ("colormap", c_ulong), ("map_installed", c_int),
        ("map_state", c_int), ("all_event_masks", c_long), ("your_event_mask", c_long),
        ("do_not_propagate_mask", c_long), ("override_redirect", c_int), ("screen", c_void_p),
    ]


class _ClientMessageData(Union):
    _fields_ = [("b", c_char * 20), ("s", c_short * 10), ("l", c_long * 5)]


class _XClientMessageEvent(Structure):
    _fields_ = [
        ("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
        ("window", Window), ("message_type", Atom), ("format", c_int),
        ("data", _ClientMessageData),
    ]


class _XEvent(Union):
    _fields_ = [("type", c_int), ("xclient", _XClientMessageEvent), ("pad", c_long * 24)]


class _XErrorEvent(Structure):
    _fields_ = [
        ("type", c_int), ("display", c_void_p), ("resourceid", c_ulong), ("serial", c_ulong),
        ("error_code", c_ubyte), ("request_code", c_ubyte), ("minor_code", c_ubyte),
    ]


_ERROR_HANDLER = CFUNCTYPE(c_int, c_void_p, POINTER(_XErrorEvent))
_errors: list[int] = []


@_ERROR_HANDLER
def _on_error(_display: int, event: "ctypes._Pointer[_XErrorEvent]") -> int:
    # A window may go away between two requests (the program hides or quits); record, don't abort.
    _errors.append(event.contents.error_code)
    return 0


def _sig(name: str, restype: object, *argtypes: object) -> None:
    f = getattr(_lib, name)
    f.restype = restype
    f.argtypes = list(argtypes)


_sig("XOpenDisplay", c_void_p, c_char_p)
_sig("XCloseDisplay", c_int, c_void_p)
_sig("XDefaultRootWindow", Window, c_void_p)
_sig("XInternAtom", Atom, c_void_p, c_char_p, c_int)
_sig("XGetAtomName", c_void_p, c_void_p, Atom)
_sig("XFree", c_int, c_void_p)
_sig("XSync", c_int, c_void_p, c_int)
_sig("XGetWindowProperty", c_int, c_void_p, Window, Atom, c_long, c_long, c_int, Atom,
     POINTER(Atom), POINTER(c_int), POINTER(c_ulong), POINTER(c_ulong), POINTER(c_void_p))
_sig("XGetWindowAttributes", c_int, c_void_p, Window, POINTER(_XWindowAttributes))
_sig("XTranslateCoordinates", c_int, c_void_p, Window, Window, c_int, c_int, POINTER(c_int),
     POINTER(c_int), POINTER(Window))
_sig("XQueryTree", c_int, c_void_p, Window, POINTER(Window), POINTER(Window),
     POINTER(POINTER(Window)), POINTER(c_uint))
_sig("XSendEvent", c_int, c_void_p, Window, c_int, c_long, POINTER(_XEvent))
_sig("XSetErrorHandler", c_void_p, _ERROR_HANDLER)
_lib.XSetErrorHandler(_on_error)


@dataclass(frozen=True)
class Geometry:
    """A window's inner area (without the WM's frame) in root coordinates."""
    x: int
    y: int
    width: int
    height: int

    @property
    def size(self) -> tuple[int, int]:
        return (self.width, self.height)

    @property
    def centre(self) -> tuple[int, int]:
        return (self.x + self.width // 2, self.y + self.height // 2)


@dataclass(frozen=True)
class SizeHints:
    """WM_NORMAL_HINTS: the sizes a client asks its window manager to keep to (None if unset)."""
    min_size: tuple[int, int] | None
    max_size: tuple[int, int] | None
    base_size: tuple[int, int] | None


class X11:
    """One connection to a display. Not thread-safe: use it from one thread."""

    def __init__(self, display: str) -> None:
        self.display_name = display
        self._dpy = _lib.XOpenDisplay(display.encode())
        if not self._dpy:
            raise OSError("cannot open X display %s" % display)
        self.root = _lib.XDefaultRootWindow(self._dpy)
        self._atoms: dict[str, int] = {}

    def close(self) -> None:
        if self._dpy:
            _lib.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self) -> "X11":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # --- atoms and properties -------------------------------------------------------------------
    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = _lib.XInternAtom(self._dpy, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom: int) -> str:
        p = _lib.XGetAtomName(self._dpy, atom)
        if not p:
            return ""
        try:
            return ctypes.string_at(p).decode("utf-8", "replace")
        finally:
            _lib.XFree(p)

    def property(self, window: int, name: str) -> tuple[str, list[int] | bytes] | None:
        """(type name, values) of a property, or None if unset or the window is gone. Format 8
        gives bytes; 16 and 32 give a list of numbers."""
        actual_type, actual_format = Atom(), c_int()
        nitems, after, data = c_ulong(), c_ulong(), c_void_p()
        del _errors[:]
        status = _lib.XGetWindowProperty(self._dpy, window, self.atom(name), 0, 1 << 20, 0,
                                         _ANY_PROPERTY_TYPE, byref(actual_type),
                                         byref(actual_format), byref(nitems), byref(after),
                                         byref(data))
        if status != 0 or _errors or not actual_type.value:
            if data:
                _lib.XFree(data)
            return None
        try:
            n, fmt = nitems.value, actual_format.value
            if fmt == 8:
                values: list[int] | bytes = ctypes.string_at(data, n)
            elif fmt == 16:
                values = list(ctypes.cast(data, POINTER(c_short))[:n])
            else:  # format 32 arrives as C longs
                values = list(ctypes.cast(data, POINTER(c_long))[:n])
            return self.atom_name(actual_type.value), values
        finally:
            _lib.XFree(data)

    def cardinals(self, window: int, name: str) -> list[int]:
        p = self.property(window, name)
        if p is None or isinstance(p[1], bytes):
            return []
        return [v & 0xFFFFFFFF for v in p[1]]

    def text(self, window: int, name: str) -> str | None:
        p = self.property(window, name)
        if p is None or not isinstance(p[1], bytes):
            return None
        return p[1].decode("utf-8" if p[0] == "UTF8_STRING" else "latin-1", "replace")

    # --- windows --------------------------------------------------------------------------------
    def title(self, window: int) -> str | None:
        t = self.text(window, "_NET_WM_NAME")
        return t if t is not None else self.text(window, "WM_NAME")

    def children(self, window: int) -> list[int]:
        root, parent = Window(), Window()
        kids, n = POINTER(Window)(), c_uint()
        del _errors[:]
        if not _lib.XQueryTree(self._dpy, window, byref(root), byref(parent), byref(kids),
                               byref(n)):
            return []
        try:
            return [kids[i] for i in range(n.value)]
        finally:
            if kids:
                _lib.XFree(kids)

    def all_windows(self) -> list[int]:
        out, todo = [], [self.root]
        while todo:
            w = todo.pop()
            for c in self.children(w):
                out.append(c)
                todo.append(c)
        return out

    def client_windows(self) -> list[int]:
        """Every window that is (or was) a client toplevel: it carries WM_CLASS and a title and is
        not override-redirect. Includes withdrawn (hidden) windows, which the WM no longer lists,
        but not the never-shown leader window a toolkit keeps for the whole program."""
        out = []
        for w in self.all_windows():
            attrs = self._attributes(w)
            if attrs is None or attrs.override_redirect:
                continue
            if self.property(w, "WM_CLASS") is None or self.title(w) is None:
                continue
            if self.is_group_leader_only(w):
                continue
            out.append(w)
        return out

    def is_group_leader_only(self, window: int) -> bool:
        """GTK's client leader: its own WM_CLIENT_LEADER, titled like the program, never mapped,
        and without WM_HINTS (which every real toplevel of it carries)."""
        return (self.cardinals(window, "WM_CLIENT_LEADER") == [window]
                and self.property(window, "WM_HINTS") is None)

    def managed_windows(self) -> list[int]:
        """_NET_CLIENT_LIST: the windows the window manager manages now (mapped or iconic)."""
        return self.cardinals(self.root, "_NET_CLIENT_LIST")

    def pid(self, window: int) -> int | None:
        v = self.cardinals(window, "_NET_WM_PID")
        return v[0] if v else None

    def _attributes(self, window: int) -> _XWindowAttributes | None:
        attrs = _XWindowAttributes()
        del _errors[:]
        ok = _lib.XGetWindowAttributes(self._dpy, window, byref(attrs))
        _lib.XSync(self._dpy, 0)
        if not ok or _errors:
            return None
        return attrs

    def exists(self, window: int) -> bool:
        return self._attributes(window) is not None

    def map_state(self, window: int) -> int | None:
        attrs = self._attributes(window)
        return None if attrs is None else attrs.map_state

    def is_viewable(self, window: int) -> bool:
        return self.map_state(window) == IS_VIEWABLE

    def wm_state(self, window: int) -> int:
        """WM_STATE as the window manager set it: NORMAL_STATE, ICONIC_STATE or WITHDRAWN_STATE."""
        v = self.cardinals(window, "WM_STATE")
        return v[0] if v else WITHDRAWN_STATE

    def net_wm_state(self, window: int) -> set[str]:
        return {self.atom_name(a) for a in self.cardinals(window, "_NET_WM_STATE")}

    def geometry(self, window: int) -> Geometry | None:
        attrs = self._attributes(window)
        if attrs is None:
            return None
        x, y, child = c_int(), c_int(), Window()
        del _errors[:]
        _lib.XTranslateCoordinates(self._dpy, window, self.root, 0, 0, byref(x), byref(y),
                                   byref(child))
        if _errors:
            return None
        return Geometry(x.value, y.value, attrs.width, attrs.height)

    def size_hints(self, window: int) -> SizeHints | None:
        v = self.cardinals(window, "WM_NORMAL_HINTS")
        if len(v) < 15:
            return None
        flags = v[0]

        def pair(bit: int, i: int) -> tuple[int, int] | None:
            return (v[i], v[i + 1]) if flags & bit else None
        return SizeHints(min_size=pair(1 << 4, 5), max_size=pair(1 << 5, 7),
                         base_size=pair(1 << 8, 15) if len(v) >= 17 else None)

    def frame_extents(self, window: int) -> tuple[int, int, int, int]:
        """(left, right, top, bottom) of the WM's frame around the window."""
        v = self.cardinals(window, "_NET_FRAME_EXTENTS")
        return (v[0], v[1], v[2], v[3]) if len(v) == 4 else (0, 0, 0, 0)

    def active_window(self) -> int | None:
        v = self.cardinals(self.root, "_NET_ACTIVE_WINDOW")
        return v[0] if v and v[0] else None

    def window_manager_name(self) -> str | None:
        v = self.cardinals(self.root, "_NET_SUPPORTING_WM_CHECK")
        if not v:
            return None
        return self.title(v[0])

    # --- requests to the window manager -----------------------------------------------------------
    def _send_to_root(self, window: int, message: str, data: list[int]) -> None:
        ev = _XEvent()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.send_event = 1
        ev.xclient.window = window
        ev.xclient.message_type = self.atom(message)
        ev.xclient.format = 32
        for i, value in enumerate(data[:5]):
            ev.xclient.data.l[i] = value
        _lib.XSendEvent(self._dpy, self.root, 0,
                        _SUBSTRUCTURE_REDIRECT_MASK | _SUBSTRUCTURE_NOTIFY_MASK, byref(ev))
        _lib.XSync(self._dpy, 0)

    def request_close(self, window: int) -> None:
        """What a click on the frame's close button does: the WM sends WM_DELETE_WINDOW."""
        self._send_to_root(window, "_NET_CLOSE_WINDOW", [0, _SOURCE_PAGER])

    def request_resize(self, window: int, width: int, height: int) -> None:
        """Asks the WM to resize the window's inner area; the WM applies the size hints."""
        flags = (1 << 10) | (1 << 11) | (_SOURCE_PAGER << 12)  # width, height; gravity default
        self._send_to_root(window, "_NET_MOVERESIZE_WINDOW", [flags, 0, 0, width, height])

    def request_move(self, window: int, x: int, y: int) -> None:
        flags = (1 << 8) | (1 << 9) | (_SOURCE_PAGER << 12)
        self._send_to_root(window, "_NET_MOVERESIZE_WINDOW", [flags, x, y, 0, 0])

    def request_activate(self, window: int) -> None:
        self._send_to_root(window, "_NET_ACTIVE_WINDOW", [_SOURCE_PAGER, 0, 0])

    def request_iconify(self, window: int) -> None:
        self._send_to_root(window, "WM_CHANGE_STATE", [ICONIC_STATE])

    def number_of_desktops(self) -> int:
        v = self.cardinals(self.root, "_NET_NUMBER_OF_DESKTOPS")
        return v[0] if v else 0

    def request_number_of_desktops(self, n: int) -> None:
        self._send_to_root(self.root, "_NET_NUMBER_OF_DESKTOPS", [n])
