"""GNOME's notification service for one session: a small server (this file, run as its own process)
that owns org.gtk.Notifications, the interface GNOME Shell serves to GApplications, and appends
every notification it is given to a JSON-lines file, as GNOME would receive it.

    server = GtkNotifications(session).start()   # before the program sends anything
    shown = server.wait_for(lambda n: len(n) >= 1, 60, "a notification")
    shown[0]["title"], shown[0]["body"], shown[0]["icon"], shown[0]["default-action"]

Each record: {"app_id", "id", and the notification's fields: "title", "body", "icon" (the
serialised icon: ["bytes", base64 of the bytes] or ["themed", [names]]), "default-action",
"priority", ...}. A click on a notification is what GNOME then does with its default action
"app.NAME": org.freedesktop.Application.ActivateAction(NAME) on the application's bus name
(`activate_default(record)`).
"""

from __future__ import annotations

import base64
import json
import signal
import sys
from pathlib import Path
from typing import Callable

NAME = "org.gtk.Notifications"
PATH = "/org/gtk/Notifications"
XML = """
<node>
  <interface name="org.gtk.Notifications">
    <method name="AddNotification">
      <arg name="app_id" type="s" direction="in"/><arg name="id" type="s" direction="in"/>
      <arg name="notification" type="a{sv}" direction="in"/>
    </method>
    <method name="RemoveNotification">
      <arg name="app_id" type="s" direction="in"/><arg name="id" type="s" direction="in"/>
    </method>
  </interface>
</node>
"""


def _plain(value):
    """A notification's field as JSON: icons and byte strings in readable form."""
    if isinstance(value, (bytes, bytearray)):
        return base64.b64encode(bytes(value)).decode()
    if isinstance(value, (list, tuple)):
        if len(value) == 2 and value[0] == "bytes":
            return ["bytes", base64.b64encode(bytes(value[1])).decode()]
        return [_plain(v) for v in value]
    return value


def serve(record_path: str) -> int:
    from gi.repository import Gio, GLib

    record = open(record_path, "a", buffering=1)
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def on_call(conn, sender, path, iface, method, params, invocation):
        if method == "AddNotification":
            app_id, ident, fields = params.unpack()
            entry = {k: _plain(v) for k, v in fields.items()}
            entry.update(app_id=app_id, id=ident)
            record.write(json.dumps(entry) + "\n")
        invocation.return_value(None)

    bus.register_object(PATH, info, on_call, None, None)

    def acquired(*_):
        record.write(json.dumps({"server": "ready"}) + "\n")

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


class GtkNotifications:
    def __init__(self, session) -> None:
        self.session = session
        self.log = session.tmp / "gtk-notifications.jsonl"

    def start(self, timeout: float = 20) -> "GtkNotifications":
        from .session import start_bus_recorder

        start_bus_recorder(self.session, Path(__file__).resolve(), self.log, name="gtk-notifications",
                           bus_name="org.gtk.Notifications", timeout=timeout)
        return self

    def _records(self) -> list[dict]:
        from .session import whole_json_lines

        return whole_json_lines(self.log)

    def notifications(self) -> list[dict]:
        return [r for r in self._records() if "app_id" in r]

    def wait_for(self, predicate: Callable[[list[dict]], bool], timeout: float, what: str) -> list[dict]:
        from .session import wait_until

        return wait_until(lambda: (lambda n: n if predicate(n) else None)(self.notifications()), timeout, what,
                          interval=0.2)

    def activate_default(self, notification: dict):
        """What GNOME does on a click: the default action "app.NAME" activated on the application."""
        action = notification["default-action"]
        assert action.startswith("app."), action
        app_id = notification["app_id"]
        return self.session.run(
            "gdbus", "call", "--session", "--dest", app_id, "--object-path", "/" + app_id.replace(".", "/"),
            "--method", "org.freedesktop.Application.ActivateAction", action[len("app."):], "[]", "{}")


if __name__ == "__main__":
    sys.exit(serve(sys.argv[1]))
