"""The desktop's settings portal for one session: a small server (this file, run as its own process)
that owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings at
/org/freedesktop/portal/desktop, as xdg-desktop-portal does, with one setting of its own,
`org.freedesktop.appearance` `color-scheme` (0 no preference, 1 dark, 2 light). It records every call
it is given to a JSON-lines file.

    portal = SettingsPortal(session, color_scheme=1).start()    # before the program
    portal.calls()                    # [{"method": "ReadOne", "namespace": ..., "key": ...}, ...]
    portal.set_color_scheme(2)        # the desktop changes it: SettingChanged on the bus

`version=1` is a portal of the first version, which has Read but not ReadOne (an older desktop);
Read's answer wraps the value in one more variant, as xdg-desktop-portal's does. The test changes
the setting through a method of the server's own (`org.voomi.test.SettingsPortal.Set`), so that the
signal comes from the portal's owner, as the program expects.
"""

from __future__ import annotations

import json
import signal
import sys
from pathlib import Path
from typing import Callable

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
CONTROL = "org.voomi.test.SettingsPortal"
APPEARANCE = "org.freedesktop.appearance"
KEY = "color-scheme"

READ_ONE = """
    <method name="ReadOne">
      <arg name="namespace" type="s" direction="in"/><arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>"""
XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg name="namespaces" type="as" direction="in"/>
      <arg name="value" type="a{sa{sv}}" direction="out"/>
    </method>
    <method name="Read">
      <arg name="namespace" type="s" direction="in"/><arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>%s
    <signal name="SettingChanged">
      <arg name="namespace" type="s"/><arg name="key" type="s"/><arg name="value" type="v"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.voomi.test.SettingsPortal">
    <method name="Set"><arg name="color_scheme" type="u" direction="in"/></method>
  </interface>
</node>
"""


def serve(record_path: str, version: int, color_scheme: int) -> int:
    from gi.repository import Gio, GLib

    record = open(record_path, "a", buffering=1)
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    node = Gio.DBusNodeInfo.new_for_xml(XML % (READ_ONE if version >= 2 else ""))
    state = {"color-scheme": color_scheme}

    def not_found(invocation):
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")

    def on_settings_call(conn, sender, path, iface, method, params, invocation):
        args = params.unpack()
        entry = {"method": method}
        if method in ("Read", "ReadOne"):
            entry.update(namespace=args[0], key=args[1])
        record.write(json.dumps(entry) + "\n")
        value = GLib.Variant("u", state["color-scheme"])
        if method == "ReadAll":
            wanted = args[0]
            found = {APPEARANCE: {KEY: value}} if not wanted or APPEARANCE in wanted else {}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (found,)))
        elif (args[0], args[1]) != (APPEARANCE, KEY):
            not_found(invocation)
        elif method == "ReadOne":
            invocation.return_value(GLib.Variant("(v)", (value,)))
        else:  # Read: the value inside one more variant
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))

    def get_property(conn, sender, path, iface, name):
        return GLib.Variant("u", version)

    def on_control_call(conn, sender, path, iface, method, params, invocation):
        (state["color-scheme"],) = params.unpack()
        record.write(json.dumps({"set": state["color-scheme"]}) + "\n")
        bus.emit_signal(None, PATH, SETTINGS, "SettingChanged",
                        GLib.Variant("(ssv)", (APPEARANCE, KEY, GLib.Variant("u", state["color-scheme"]))))
        invocation.return_value(None)

    bus.register_object(PATH, node.lookup_interface(SETTINGS), on_settings_call, get_property, None)
    bus.register_object(PATH, node.lookup_interface(CONTROL), on_control_call, None, None)

    def acquired(*_):
        record.write(json.dumps({"server": "ready"}) + "\n")

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


class SettingsPortal:
    def __init__(self, session, color_scheme: int = 0, version: int = 2) -> None:
        self.session = session
        self.color_scheme = color_scheme
        self.version = version
        self.log = session.tmp / "settings-portal.jsonl"

    def start(self, timeout: float = 20) -> "SettingsPortal":
        from .session import start_bus_recorder

        start_bus_recorder(self.session, Path(__file__).resolve(), self.log, str(self.version),
                           str(self.color_scheme), name="settings-portal", bus_name=NAME, timeout=timeout)
        return self

    def _records(self) -> list[dict]:
        from .session import whole_json_lines

        return whole_json_lines(self.log)

    def calls(self) -> list[dict]:
        """The calls of org.freedesktop.portal.Settings, in the order received."""
        return [r for r in self._records() if "method" in r]

    def wait_for_calls(self, predicate: Callable[[list[dict]], bool], timeout: float, what: str) -> list[dict]:
        from .session import wait_until

        return wait_until(lambda: (lambda c: c if predicate(c) else None)(self.calls()), timeout, what)

    def set_color_scheme(self, value: int) -> None:
        """The desktop's colour scheme changes: the portal stores it and says so (SettingChanged)."""
        r = self.session.run("gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
                             "--method", CONTROL + ".Set", "uint32 %d" % value)
        if r.returncode != 0:
            raise RuntimeError("the portal did not take the setting: %s" % r.stderr.strip())


if __name__ == "__main__":
    sys.exit(serve(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
