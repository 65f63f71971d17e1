#!/usr/bin/python3
"""A StatusNotifierWatcher for the test's session bus: what a panel runs so that tray items can
register. It owns org.kde.StatusNotifierWatcher, says a host is there, and appends each
registration to a JSON-lines file:

    sni_watcher.py RECORD_FILE

Each line: {"service": the name or path the item gave, "sender": its unique bus name,
"time": ...}. It runs until it is terminated.
"""

import json
import signal
import sys
import time

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"


def main() -> int:
    record = open(sys.argv[1], "a", buffering=1)
    items: list[str] = []
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def on_call(conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            items.append(service if not service.startswith("/") else sender + service)
            record.write(json.dumps({"service": service, "sender": sender, "time": time.time()}) + "\n")
            conn.emit_signal(None, PATH, NAME, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (items[-1],)))
        invocation.return_value(None)

    def on_get(conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    bus.register_object(PATH, info, on_call, on_get, None)

    def acquired(*_):
        record.write(json.dumps({"watcher": "ready", "time": time.time()}) + "\n")

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
