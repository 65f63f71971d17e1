#!/usr/bin/python3
"""A stand-in desktop session manager on the session bus (org.gnome.SessionManager, the interface
through which GTK programs take part in the session). Run it inside a DesktopSession:

    manager = SessionManager(session); manager.start()
    manager.wait_for_client()      # a program registered itself
    manager.end_session()          # QueryEndSession, then EndSession, to every registered client

As a script it prints one line per event ("registered <app id>", "response <ok>") and ends the
session when it receives SIGUSR1.
"""

from __future__ import annotations

import select
import signal
import subprocess
import time

NAME = "org.gnome.SessionManager"
PATH = "/org/gnome/SessionManager"
CLIENT_INTERFACE = "org.gnome.SessionManager.ClientPrivate"


class SessionManager:
    """Runs this file as a helper process of `session` and reads what it reports."""

    def __init__(self, session) -> None:
        self.session = session
        self.process: subprocess.Popen | None = None
        self.lines: list[str] = []

    def start(self) -> None:
        self.process = self.session._spawn("session-manager", ["/usr/bin/python3", "-u", __file__],
                                           helper=True, stdout=subprocess.PIPE)
        self._read_until(lambda line: line == "ready", 20, "the session manager to own its name")

    def _read_until(self, predicate, timeout: float, what: str) -> str:
        deadline = time.monotonic() + timeout
        for line in self.lines:
            if predicate(line):
                return line
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], deadline - time.monotonic())
            if not ready:
                break
            raw = self.process.stdout.readline()
            if not raw:
                break
            line = raw.decode().strip()
            self.lines.append(line)
            if predicate(line):
                return line
        raise TimeoutError("timed out waiting for %s (it said: %s)" % (what, self.lines))

    def wait_for_client(self, timeout: float = 30) -> str:
        return self._read_until(lambda line: line.startswith("registered "), timeout,
                                "a program to register with the session manager")

    def end_session(self) -> None:
        self.process.send_signal(signal.SIGUSR1)


def serve() -> None:
    import dbus
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    clients: list["Client"] = []

    class Client(dbus.service.Object):
        def __init__(self, path: str) -> None:
            super().__init__(bus, path)

        @dbus.service.method(CLIENT_INTERFACE, in_signature="bs", out_signature="")
        def EndSessionResponse(self, ok, reason):
            print("response %s" % bool(ok), flush=True)

        @dbus.service.signal(CLIENT_INTERFACE, signature="u")
        def QueryEndSession(self, flags):
            pass

        @dbus.service.signal(CLIENT_INTERFACE, signature="u")
        def EndSession(self, flags):
            pass

    class Manager(dbus.service.Object):
        @dbus.service.method(NAME, in_signature="ss", out_signature="o")
        def RegisterClient(self, app_id, startup_id):
            client = Client("%s/Client%d" % (PATH, len(clients) + 1))
            clients.append(client)
            print("registered %s" % app_id, flush=True)
            return client._object_path

        @dbus.service.method(NAME, in_signature="o", out_signature="")
        def UnregisterClient(self, path):
            print("unregistered %s" % path, flush=True)

        @dbus.service.method(NAME, in_signature="susu", out_signature="u")
        def Inhibit(self, app_id, xid, reason, flags):
            return 1

        @dbus.service.method(NAME, in_signature="u", out_signature="")
        def Uninhibit(self, cookie):
            pass

        @dbus.service.method(NAME, in_signature="u", out_signature="b")
        def IsInhibited(self, flags):
            return False

    name = dbus.service.BusName(NAME, bus)  # noqa: F841 (kept for the life of the loop)
    Manager(bus, PATH)

    def end() -> bool:
        for client in clients:
            client.QueryEndSession(0)
            client.EndSession(0)
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, end)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit())
    loop = GLib.MainLoop()
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    serve()
