"""The tray as a panel sees it: a StatusNotifierWatcher on the session's bus (sni_watcher.py, its
own process) records the items that register, and a client connection reads an item's properties
and icon, reads its D-Bus menu (com.canonical.dbusmenu) and acts on it as a panel would.

    watcher = TrayWatcher(session).start()
    item = watcher.wait_for_item()          # the bus name the program registered
    props = watcher.properties(item)        # {"Id": "voomi-tray", "IconPixmap": [...], ...}
    menu = watcher.menu(item)               # [{"id": 3, "label": ..., "type": ..., ...}, ...]
    watcher.click(item, menu[2]["id"])      # Event(id, "clicked", ...)
    watcher.call(item, "ContextMenu")       # or Activate, SecondaryActivate
"""

from __future__ import annotations

import json
import sys
import time
from pathlib import Path
from typing import Callable

from gi.repository import Gio, GLib

from .session import DesktopSession, wait_until

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
SCRIPT = Path(__file__).with_name("sni_watcher.py")


class TrayWatcher:
    def __init__(self, session: DesktopSession) -> None:
        self.session = session
        self.log = session.tmp / "sni-watcher.jsonl"
        self.process = None
        self._bus: Gio.DBusConnection | None = None

    # --- the watcher process ------------------------------------------------------------------
    def start(self, timeout: float = 20) -> "TrayWatcher":
        ready = self._count(lambda r: r.get("watcher") == "ready")
        self.process = self.session.launch(sys.executable, str(SCRIPT), str(self.log), name="sni-watcher")
        wait_until(lambda: self._count(lambda r: r.get("watcher") == "ready") > ready, timeout,
                   "the StatusNotifierWatcher to own its name")
        return self

    def stop(self) -> None:
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process = None

    def records(self) -> list[dict]:
        if not self.log.exists():
            return []
        lines = self.log.read_text().split("\n")[:-1]  # after the last newline: not whole yet
        return [json.loads(line) for line in lines if line.strip()]

    def _count(self, predicate: Callable[[dict], bool]) -> int:
        return sum(1 for r in self.records() if predicate(r))

    def registrations(self) -> list[dict]:
        return [r for r in self.records() if "service" in r]

    def wait_for_item(self, after: int = 0, timeout: float = 30) -> str:
        """The service name of the first registration after the first `after` ones."""
        found = wait_until(lambda: self.registrations()[after:], timeout, "a tray item to register")
        return found[0]["service"]

    # --- a panel's calls ----------------------------------------------------------------------
    @property
    def bus(self) -> Gio.DBusConnection:
        if self._bus is None:
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.session.env["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
        return self._bus

    def _call(self, name: str, path: str, iface: str, method: str, args: GLib.Variant | None,
              reply: str | None = None):
        result = self.bus.call_sync(name, path, iface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, 10000, None)
        return result.unpack() if result is not None else None

    def properties(self, item: str) -> dict:
        return self._call(item, "/StatusNotifierItem", PROPS, "GetAll", GLib.Variant("(s)", (ITEM,)),
                          "(a{sv})")[0]

    def call(self, item: str, method: str, x: int = 10, y: int = 10) -> None:
        self._call(item, "/StatusNotifierItem", ITEM, method, GLib.Variant("(ii)", (x, y)))

    def menu_path(self, item: str) -> str:
        return self.properties(item)["Menu"]

    def layout(self, item: str) -> tuple[int, tuple]:
        """(revision, root node) as GetLayout gives them: node = (id, properties, children)."""
        revision, root = self._call(item, self.menu_path(item), MENU, "GetLayout",
                                    GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return revision, root

    def menu(self, item: str) -> list[dict]:
        """The top level of the menu, each entry {"id", "type", "label", "enabled", "visible",
        "shortcut", "children"} with the protocol's defaults filled in."""
        _, root = self.layout(item)
        return [_entry(child) for child in root[2]]

    def click(self, item: str, ident: int) -> None:
        self._call(item, self.menu_path(item), MENU, "Event",
                   GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("i", 0), int(time.time()) & 0xFFFFFFFF)))


def _entry(node) -> dict:
    ident, props, children = node
    return {
        "id": ident,
        "type": props.get("type", "standard"),
        "label": props.get("label", ""),
        "enabled": props.get("enabled", True),
        "visible": props.get("visible", True),
        "shortcut": props.get("shortcut"),
        "children": [_entry(c) for c in children],
    }


__all__ = ["TrayWatcher"]
