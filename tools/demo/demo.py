#!/usr/bin/python3
"""The demo: the local variant of Voomi against the local stand-in service, end to end.

Without a display ($DISPLAY unset) it runs in a throwaway desktop (Xvfb, openbox, an Xfce panel,
its own session bus and home) and saves what a user would see:
  1. the program started while the service is down: the offline notice;
  2. its View menu open over it (Alt+V);
  3. the service started and "Try again" clicked: the app page (the stand-in's planner);
  4. the window closed (it keeps running), the panel with the program's tray icon and its tooltip;
  5. the tray menu the panel opens on a click, with the planner's tasks.
It prints the paths of the screenshots and quits everything. Pictures 1, 2 and 5 show only the
program's own parts; they are the package's screenshots (packaging/linux/screenshots/).

With a display it starts the service and runs the program there; the demo ends when the program
does, or when you press Ctrl+C, which stops both. A Voomi (local) already running on that desktop
is handed the launch, and the service stays up until that one quits.

A port that something else already listens on is said at once, in one line, before anything starts:
the program would otherwise talk to whatever answers there.

    tools/demo/demo.py [--binary build/default/voomi-local] [--cert-dir build/default/local-service]
                       [--port 47443] [--out build/default/demo]
"""

from __future__ import annotations

import argparse
import errno
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from harness import DesktopSession, StandInService, flatten, screen, wait_until  # noqa: E402
from harness.menus import shown_node  # noqa: E402
from harness.x11 import Geometry  # noqa: E402

# The local variant's application id: the name its running instance owns on the session bus.
LOCAL_APP_ID = "com.lumbrafox.voomi.local"

# A panel along the top of the screen with a spacer, the status tray and a clock.
PANEL_HEIGHT = 32
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="false"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="size" type="uint" value="%d"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
    <property name="plugin-3" type="string" value="clock"/>
  </property>
</channel>
""" % PANEL_HEIGHT


def parse_args() -> argparse.Namespace:
    build = REPO / "build" / "default"
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", type=Path, default=build / "voomi-local",
                   help="the local variant (default: %(default)s)")
    p.add_argument("--cert-dir", type=Path, default=build / "local-service",
                   help="folder of cert.pem and key.pem (default: %(default)s)")
    p.add_argument("--port", type=int, default=47443,
                   help="the service port compiled into the binary (default: %(default)s)")
    p.add_argument("--out", type=Path, default=build / "demo",
                   help="where the screenshots go (default: %(default)s)")
    return p.parse_args()


def make_service(args: argparse.Namespace) -> StandInService:
    return StandInService(args.cert_dir / "cert.pem", args.cert_dir / "key.pem", port=args.port)


def start_service(args: argparse.Namespace) -> StandInService:
    """The stand-in, listening; a taken port ends the demo with one line."""
    service = make_service(args)
    try:
        return service.start()
    except OSError as e:
        if e.errno != errno.EADDRINUSE:
            raise
        sys.exit("demo: port %d is already in use (another demo, a test run or the stand-in started "
                 "by hand?); stop that, or configure another port: cmake --preset default "
                 "-DVOOMI_LOCAL_SERVICE_PORT=<port>" % args.port)


def check_port(args: argparse.Namespace) -> None:
    """Fails at once when the service could not listen: the headless run starts the service only
    after the offline notice, and the program would meanwhile reach whatever holds the port."""
    start_service(args).stop()


def instance_running() -> bool:
    """Whether a Voomi (local) owns its name on this desktop's session bus."""
    try:
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", (LOCAL_APP_ID,)),
                              GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 5000, None)
        return bool(reply.unpack()[0])
    except Exception:  # no session bus (or no GI): no instance can have been handed the launch
        return False


def window_with_frame(session: DesktopSession, window: int) -> Geometry:
    inner = session.geometry(window)
    left, right, top, bottom = session.x11.frame_extents(window)
    return Geometry(inner.x - left, inner.y - top, inner.width + left + right,
                    inner.height + top + bottom)


def save_window(session: DesktopSession, window: int, path: Path) -> Path:
    image, _ = session.screenshot(path.stem)
    g = window_with_frame(session, window)
    image.crop((g.x, g.y, g.x + g.width, g.y + g.height)).save(path)
    return path


def start_panel(session: DesktopSession):
    """xfce4-panel with its status tray, the StatusNotifierWatcher the program's tray icon joins."""
    if not shutil.which("xfce4-panel"):
        print("(no xfce4-panel: no pictures of the tray)", flush=True)
        return None
    folder = Path(session.env["XDG_CONFIG_HOME"]) / "xfce4" / "xfconf" / "xfce-perchannel-xml"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "xfce4-panel.xml").write_text(PANEL_CONFIG)
    return session.launch("xfce4-panel", name="xfce4-panel")


def tray_button(session: DesktopSession, panel) -> dict | None:
    """The tray item's button on the panel, as the accessibility tree shows it."""
    for node in flatten(session.accessible_tree(panel.pid)):
        if node["role"] == "push button" and node["showing"] and node["extents"]:
            return node
    return None


def save_menu(session: DesktopSession, program, window: int, path: Path) -> Path:
    """The window's View menu, opened with its access key, over what the window shows."""
    session.key("alt+v", window=window)
    wait_until(lambda: shown_node(session, program.pid, "menu item", "Reload"), 20, "the View menu")
    time.sleep(0.5)  # the menu's last frame
    save_window(session, window, path)
    session.xdotool("key", "Escape")
    return path


def shown_popups(session: DesktopSession) -> list[Geometry]:
    """Where the viewable windows directly on the root window are (menus included)."""
    x11 = session.x11
    return [g for w in x11.children(x11.root) if x11.is_viewable(w) and (g := x11.geometry(w))]


def save_tray(session: DesktopSession, panel, out: Path) -> None:
    button = wait_until(lambda: tray_button(session, panel), 30, "the tray icon on the panel")
    x, y, w, h = button["extents"]
    centre = (x + w // 2, y + h // 2)
    width = session.screen_size[0]
    session.xdotool("mousemove", "--sync", str(centre[0]), str(centre[1]))
    time.sleep(1.5)  # the panel's tooltip ("Voomi") comes after a moment of hovering
    image, _ = session.screenshot("panel")
    image.crop((width - 480, 0, width, PANEL_HEIGHT + 60)).save(out / "4-panel.png")
    print(out / "4-panel.png", flush=True)
    before = set(shown_popups(session))
    session.click(*centre)
    menu = wait_until(lambda: [g for g in shown_popups(session) if g not in before and g.y >= PANEL_HEIGHT - 2],
                      20, "the tray menu to open")[0]
    time.sleep(1.5)  # the panel reads the menu and fills it in
    image, _ = session.screenshot("tray-menu")
    margin = 16
    image.crop((max(0, menu.x - margin), 0, width, menu.y + menu.height + margin)).save(out / "5-tray-menu.png")
    print(out / "5-tray-menu.png", flush=True)
    session.xdotool("key", "Escape")


def run_headless(args: argparse.Namespace) -> int:
    check_port(args)
    args.out.mkdir(parents=True, exist_ok=True)
    with DesktopSession(name="demo") as session:
        panel = start_panel(session)
        program = session.launch(args.binary, name="voomi")
        window = session.wait_for_window("Voomi", pid=program.pid)
        offline = session.wait_for_view(window, screen.OFFLINE)
        print(save_window(session, window, args.out / "1-offline.png"), flush=True)
        print(save_menu(session, program, window, args.out / "2-menu.png"), flush=True)

        with start_service(args) as service:
            session.click(*offline.button.centre)
            service.wait_for_report(lambda r: r.get("kind") == "page", timeout=30)
            session.wait_for_view(window, screen.APP)
            time.sleep(0.5)  # let the sub-frame and fonts settle before the picture
            print(save_window(session, window, args.out / "3-app.png"), flush=True)
            if panel is not None:
                service.wait_for_report(lambda r: r.get("kind") == "tray", timeout=30)
                # Closed, the window only hides: the program goes on in the tray.
                session.close_window(window)
                wait_until(lambda: not session.is_viewable(window), 30, "the window to hide")
                save_tray(session, panel, args.out)
    return 0


def run_on_display(args: argparse.Namespace) -> int:
    with start_service(args) as service:
        for host, port in service.addresses:
            print("service on https://%s:%d" % ("[%s]" % host if ":" in host else host, port))
        handed_over = instance_running()
        program = subprocess.Popen([str(args.binary)], stdin=subprocess.DEVNULL)
        if handed_over:
            print("Voomi (local) is already running on %s and takes this launch; the service stays up "
                  "until it quits or Ctrl+C." % os.environ["DISPLAY"], flush=True)
        else:
            print("Voomi is running on %s; quitting it or Ctrl+C stops it and the service."
                  % os.environ["DISPLAY"], flush=True)
        stop = {"asked": False}

        def on_signal(*_: object) -> None:
            stop["asked"] = True
        signal.signal(signal.SIGINT, on_signal)
        signal.signal(signal.SIGTERM, on_signal)
        try:
            # The demo ends with the program. A launch that handed over to an instance already
            # running ends at once: then the service is kept for that instance, until it quits
            # (its name leaves the bus; so does ours a moment after our program ends).
            while not stop["asked"]:
                if program.poll() is not None and (program.returncode != 0 or not instance_running()):
                    break
                time.sleep(0.2)
        finally:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
        return 0 if stop["asked"] else program.returncode


def main() -> int:
    args = parse_args()
    args.binary = args.binary.resolve()
    args.cert_dir = args.cert_dir.resolve()
    args.out = args.out.resolve()
    if not args.binary.is_file():
        sys.exit("no program at %s (build it: cmake --build --preset default)" % args.binary)
    if not (args.cert_dir / "cert.pem").is_file():
        sys.exit("no certificate in %s (the configure step makes it)" % args.cert_dir)
    if os.environ.get("DISPLAY"):
        return run_on_display(args)
    return run_headless(args)


if __name__ == "__main__":
    sys.exit(main())
