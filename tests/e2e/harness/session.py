"""DesktopSession: a throwaway desktop for one test.

In a fresh temporary directory it sets up its own home and XDG folders, an Xvfb display, the
openbox window manager (or, for a Wayland session, the weston compositor in that display), a D-Bus
session bus and default handlers for http, https, mailto and tel that record the addresses they are
given. It launches programs into that desktop and looks at
them through X11, screenshots and the accessibility tree. Leaving the `with` block stops every
process the session started (and whatever those started in turn) and removes the directory, unless
VOOMI_E2E_KEEP=1 is set.
"""

from __future__ import annotations

import ctypes
import json
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
from pathlib import Path
from typing import Callable, Iterable, TypeVar

from PIL import Image, ImageGrab

from . import screen
from .x11 import X11, Geometry

T = TypeVar("T")

SCREEN = (1920, 1080, 24)
RECORDED_SCHEMES = ("http", "https", "mailto", "tel")
RECORDER_DESKTOP_ID = "voomi-e2e-opener.desktop"
MARKER = "VOOMI_E2E_SESSION"
_PR_SET_CHILD_SUBREAPER = 36

# The settings of WebKit that rendering under Xvfb needs (none so far: it renders and screenshots
# reliably with its defaults here). Kept in one place so a test run can add some.
WEBKIT_ENV: dict[str, str] = {}


def whole_json_lines(path: Path) -> list[dict]:
    """The records of a JSON-lines log that another process may still be writing: every line up to
    the last newline (the part after it is not whole yet); none while the log does not exist."""
    if not path.exists():
        return []
    lines = path.read_text(encoding="utf-8").split("\n")[:-1]
    return [json.loads(line) for line in lines if line.strip()]


def start_bus_recorder(session: "DesktopSession", script: Path, log: Path, *args: str, name: str, bus_name: str,
                       timeout: float) -> None:
    """Starts a recorder that runs as a process of its own (`script` run with the log's path and
    `args`) and writes JSON lines to `log`, {"server": "ready"} once it owns `bus_name`; returns
    then."""
    session.launch(sys.executable, str(script), str(log), *args, name=name)
    wait_until(lambda: any(r.get("server") == "ready" for r in whole_json_lines(log)), timeout,
               "%s to be owned" % bus_name)


def wait_until(predicate: Callable[[], T], timeout: float, what: str, interval: float = 0.1) -> T:
    """Calls predicate until it returns something truthy and returns that; raises TimeoutError
    naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _become_subreaper() -> None:
    # Daemons that fork away (dbus activation, the web processes) are re-parented to this process
    # instead of init, so teardown can still find and stop them.
    try:
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def _proc_table() -> dict[int, tuple[int, str]]:
    """pid -> (parent pid, state letter) for every process."""
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read().decode("utf-8", "replace")
        except OSError:
            continue
        rest = stat[stat.rfind(")") + 2:].split()
        if len(rest) >= 2:
            out[int(entry)] = (int(rest[1]), rest[0])
    return out


def _has_marker(pid: int, marker: bytes) -> bool:
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return marker in f.read().split(b"\0")
    except OSError:
        return False


class DesktopSession:
    _live: set["DesktopSession"] = set()  # sessions of this process between start and stop

    def __init__(self, name: str = "session", keep: bool | None = None,
                 screen_size: tuple[int, int, int] = SCREEN,
                 extra_env: dict[str, str] | None = None, wayland: bool = False) -> None:
        self.name = name
        self.wayland = wayland
        self.keep = os.environ.get("VOOMI_E2E_KEEP") == "1" if keep is None else keep
        self.screen_size = screen_size
        self.extra_env = dict(extra_env or {})
        self.tmp: Path | None = None
        self.env: dict[str, str] = {}
        self.display = ""
        self.x11: X11 | None = None
        self._helpers: list[tuple[str, subprocess.Popen]] = []   # Xvfb, dbus, openbox
        self._launched: list[tuple[str, subprocess.Popen]] = []  # programs under test
        self._logs: list = []
        self._shot_count = 0

    # --- lifetime ---------------------------------------------------------------------------------
    def __enter__(self) -> "DesktopSession":
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc: object) -> None:
        self.stop()

    def start(self) -> None:
        _become_subreaper()
        DesktopSession._live.add(self)
        self.tmp = Path(tempfile.mkdtemp(prefix="voomi-e2e-"))
        t = self.tmp
        dirs = {
            "HOME": t / "home",
            "XDG_CONFIG_HOME": t / "home/.config",
            "XDG_DATA_HOME": t / "home/.local/share",
            "XDG_CACHE_HOME": t / "home/.cache",
            "XDG_STATE_HOME": t / "home/.local/state",
            "XDG_RUNTIME_DIR": t / "runtime",
            "TMPDIR": t / "tmp",
        }
        for d in list(dirs.values()) + [t / "logs", t / "shots", t / "bin"]:
            d.mkdir(parents=True, exist_ok=True)
        os.chmod(dirs["XDG_RUNTIME_DIR"], 0o700)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_SESSION_TYPE": "wayland" if self.wayland else "x11",
            "GDK_BACKEND": "wayland" if self.wayland else "x11",
            MARKER: str(t),
            **{k: str(v) for k, v in dirs.items()},
            **WEBKIT_ENV,
            **self.extra_env,
        }
        self._install_recorder()
        for attempt in range(3):
            try:
                self._start_xvfb()
                break
            except (RuntimeError, TimeoutError):
                # Another X server that is just starting or ending can take the display number
                # Xvfb picked; a second try picks again.
                name, xvfb = self._helpers.pop()
                self._terminate(xvfb)
                if attempt == 2:
                    raise
                time.sleep(0.2 + random.random())
        self._start_dbus()
        if self.wayland:
            self._start_wayland_compositor()
        else:
            self._start_window_manager()

    def stop(self) -> None:
        """Stops everything, in reverse order of need, and never raises."""
        if self.x11 is not None:
            self.x11.close()
            self.x11 = None
        for name, p in reversed(self._launched):
            self._terminate(p)
        for name, p in reversed(self._helpers):
            self._terminate(p)
        self._launched.clear()
        self._helpers.clear()
        if self.tmp is not None:
            self._sweep_strays()
        for f in self._logs:
            f.close()
        self._logs.clear()
        if self.tmp is not None and not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)
        elif self.tmp is not None:
            sys.stderr.write("kept the session directory %s\n" % self.tmp)
        self.tmp = None
        DesktopSession._live.discard(self)

    def _terminate(self, p: subprocess.Popen, grace: float = 5.0) -> None:
        if p.stdout is not None:
            p.stdout.close()
        if p.poll() is not None:
            return
        descendants = self._descendants(p.pid)
        for pid in [p.pid] + descendants:
            self._signal(pid, signal.SIGTERM)
        try:
            p.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self._signal(p.pid, signal.SIGKILL)
            p.wait(timeout=5)

    @staticmethod
    def _signal(pid: int, sig: int) -> None:
        try:
            os.kill(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    @staticmethod
    def _descendants(pid: int) -> list[int]:
        table = _proc_table()
        out, todo = [], [pid]
        while todo:
            parent = todo.pop()
            for child, (ppid, _) in table.items():
                if ppid == parent and child not in out:
                    out.append(child)
                    todo.append(child)
        return out

    def _sweep_strays(self) -> None:
        """Ends what is left of this session: the processes carrying its marker in their
        environment (everything started in it inherits that); then collects the exit status of
        the orphans re-parented to this process."""
        marker = ("%s=%s" % (MARKER, self.tmp)).encode()
        me = os.getpid()
        for _, sig in ((0, signal.SIGTERM), (1, signal.SIGKILL)):
            table = _proc_table()
            strays = [pid for pid, (ppid, state) in table.items()
                      if pid != me and state != "Z" and _has_marker(pid, marker)]
            if not strays:
                break
            for pid in strays:
                self._signal(pid, sig)
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and any(
                    _proc_table().get(pid, (0, "Z"))[1] != "Z" for pid in strays):
                self._reap()
                time.sleep(0.05)
        self._reap()

    @staticmethod
    def _reap() -> None:
        # Zombies of orphans re-parented to this process; those of a live session's Popen are
        # left for it to wait for.
        me = os.getpid()
        waited = {p.pid for session in DesktopSession._live
                  for _, p in session._helpers + session._launched}
        for pid, (ppid, state) in _proc_table().items():
            if ppid == me and state == "Z" and pid not in waited:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass

    # --- setup ------------------------------------------------------------------------------------
    def _log(self, name: str):
        path = self.tmp / "logs" / ("%s.log" % name)
        n = 1
        while path.exists():
            n += 1
            path = self.tmp / "logs" / ("%s-%d.log" % (name, n))
        f = open(path, "wb")
        self._logs.append(f)
        return f

    def _spawn(self, name: str, argv: list[str], helper: bool, **kw) -> subprocess.Popen:
        log = self._log(name)
        stdout = kw.pop("stdout", log)
        p = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                             stderr=log, start_new_session=True, cwd=self.env["HOME"], **kw)
        (self._helpers if helper else self._launched).append((name, p))
        return p

    def _start_xvfb(self) -> None:
        r, w = os.pipe()
        try:
            width, height, depth = self.screen_size
            self._spawn("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0",
                                 "%dx%dx%d" % (width, height, depth), "-nolisten", "tcp",
                                 "-noreset"], helper=True, pass_fds=(w,))
            os.close(w)
            w = -1
            # Read up to the newline: Xvfb writes the number and the newline separately and
            # gives up if the pipe is closed between the two.
            data, deadline = b"", time.monotonic() + 20
            while not data.endswith(b"\n"):
                ready, _, _ = select.select([r], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(r, 64) if ready else b""
                if not chunk:
                    raise RuntimeError("Xvfb did not report a display: %s" % self.log_text("xvfb"))
                data += chunk
            number = data.decode().strip()
            if not number.isdigit():
                raise RuntimeError("Xvfb reported %r" % number)
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        xvfb = self._helpers[-1][1]

        def connect() -> X11 | None:
            if xvfb.poll() is not None:
                raise RuntimeError("Xvfb on %s ended: %s" % (self.display, self.log_text("xvfb")))
            try:
                return X11(self.display)
            except OSError:
                return None
        self.x11 = wait_until(connect, 30, "Xvfb to accept connections on %s" % self.display)

    def _start_dbus(self) -> None:
        config = self.tmp / "dbus-session.conf"
        socket_path = Path(self.env["XDG_RUNTIME_DIR"]) / "bus"
        config.write_text(textwrap.dedent("""\
            <!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
             "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
            <busconfig>
              <type>session</type>
              <keep_umask/>
              <listen>unix:path=%s</listen>
              <auth>EXTERNAL</auth>
              <standard_session_servicedirs/>
              <policy context="default">
                <allow send_destination="*" eavesdrop="true"/>
                <allow eavesdrop="true"/>
                <allow own="*"/>
              </policy>
            </busconfig>
            """ % socket_path))
        p = self._spawn("dbus", ["dbus-daemon", "--config-file=%s" % config, "--nofork",
                                 "--print-address=1"], helper=True, stdout=subprocess.PIPE)
        ready, _, _ = select.select([p.stdout], [], [], 20)
        address = p.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise RuntimeError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_window_manager(self) -> None:
        self._spawn("openbox", ["openbox", "--sm-disable"], helper=True)
        # openbox names itself on the root window before it has published its desktops; the
        # session is ready once both are there (wm_round_trip counts on the desktops).
        wait_until(lambda: self.x11.window_manager_name() and self.x11.number_of_desktops() >= 1, 20,
                   "the window manager")

    def _start_wayland_compositor(self) -> None:
        """weston on its X11 backend, as one window filling the private X server: a Wayland desktop
        whose seat is that server's keyboard and pointer, so xdotool's keys reach its programs.
        (weston's headless backend has no seat at all, and GTK prints a Gdk-CRITICAL about the
        missing seat for every window there.) Programs see only the Wayland display."""
        socket = "wayland-voomi-e2e"
        width, height, _ = self.screen_size
        self._spawn("weston", ["weston", "--backend=x11-backend.so", "--socket=" + socket,
                               "--width=%d" % width, "--height=%d" % height, "--no-config",
                               "--idle-time=0"], helper=True)
        weston = self._helpers[-1][1]
        path = Path(self.env["XDG_RUNTIME_DIR"]) / socket

        def ready() -> bool:
            if weston.poll() is not None:
                raise RuntimeError("weston ended: %s" % self.log_text("weston"))
            return path.is_socket()
        wait_until(ready, 30, "the Wayland compositor")
        self.env["WAYLAND_DISPLAY"] = socket
        del self.env["DISPLAY"]

    def _install_recorder(self) -> None:
        """Default handlers for the recorded schemes: a script that appends each address to
        opened.jsonl. The program itself stays the handler of voomi: addresses."""
        recorder = self.tmp / "bin" / "record-open"
        self.recorder = recorder
        self.opened_log = self.tmp / "opened.jsonl"
        # One write of whole lines to a file opened for appending, so that two recorders that run
        # at once never mix their lines, and a reader sees whole records or none.
        recorder.write_text(textwrap.dedent("""\
            #!/usr/bin/python3
            import json, os, sys, time
            lines = "".join(json.dumps({"url": url, "time": time.time()}) + "\\n"
                            for url in sys.argv[1:])
            fd = os.open(%r, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            os.write(fd, lines.encode())
            os.close(fd)
            """ % str(self.opened_log)))
        recorder.chmod(0o755)
        apps = Path(self.env["XDG_DATA_HOME"]) / "applications"
        apps.mkdir(parents=True, exist_ok=True)
        mimes = ["x-scheme-handler/%s" % s for s in RECORDED_SCHEMES]
        (apps / RECORDER_DESKTOP_ID).write_text(textwrap.dedent("""\
            [Desktop Entry]
            Type=Application
            Name=Address recorder
            Exec=%s %%U
            NoDisplay=true
            Terminal=false
            MimeType=%s;
            """ % (recorder, ";".join(mimes))))
        entries = "".join("%s=%s\n" % (m, RECORDER_DESKTOP_ID) for m in mimes)
        (Path(self.env["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
            "[Default Applications]\n" + entries + "\n[Added Associations]\n" + entries.replace(
                RECORDER_DESKTOP_ID, RECORDER_DESKTOP_ID + ";"))

    # --- programs ---------------------------------------------------------------------------------
    def launch(self, binary: str | os.PathLike, *args: str, name: str | None = None,
               env: dict[str, str] | None = None) -> subprocess.Popen:
        """Starts a program in the session; its output goes to logs/NAME.log. A second launch of a
        single-instance program returns the short-lived second process."""
        name = name or Path(binary).name
        argv = [str(binary), *args]
        if env:
            saved = self.env
            self.env = {**saved, **env}
            try:
                return self._spawn(name, argv, helper=False)
            finally:
                self.env = saved
        return self._spawn(name, argv, helper=False)

    def stop_bus(self) -> None:
        """Ends the session's D-Bus daemon, as a bus that crashes does: every connection to it
        closes."""
        for name, p in self._helpers:
            if name == "dbus":
                self._terminate(p)

    def run(self, *argv: str, timeout: float = 30) -> subprocess.CompletedProcess:
        """Runs a command to its end inside the session's environment."""
        return subprocess.run(list(argv), env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout,
                              cwd=self.env["HOME"])

    def log_text(self, name: str) -> str:
        path = self.tmp / "logs" / ("%s.log" % name)
        return path.read_text(errors="replace") if path.exists() else ""

    # --- windows ----------------------------------------------------------------------------------
    def find_windows(self, title: str, pid: int | None = None) -> list[int]:
        return [w for w in self.x11.client_windows()
                if self.x11.title(w) == title and (pid is None or self.x11.pid(w) == pid)]

    def wait_for_window(self, title: str = "Voomi", pid: int | None = None,
                        timeout: float = 30, viewable: bool = True) -> int:
        """The window titled `title` (of process `pid` if given), once it is viewable."""
        def found() -> int | None:
            for w in self.find_windows(title, pid):
                if not viewable or self.x11.is_viewable(w):
                    return w
            return None
        return wait_until(found, timeout, "a %swindow titled %r" % (
            "viewable " if viewable else "", title))

    def geometry(self, window: int) -> Geometry:
        g = self.x11.geometry(window)
        if g is None:
            raise LookupError("window 0x%x is gone" % window)
        return g

    def is_viewable(self, window: int) -> bool:
        return self.x11.is_viewable(window)

    def wait_for_geometry(self, window: int, settle: float = 0.6, timeout: float = 30,
                          size: tuple[int, int] | None = None,
                          changed_from: Geometry | None = None) -> Geometry:
        """The window's geometry once it has stopped changing for `settle` seconds, after it has
        first reached `size` or moved away from `changed_from` (if given: what the caller's action
        must cause). On timeout, the last geometry seen, for the caller's assertion to show."""
        def arrived(g: Geometry | None) -> bool:
            return (size is None or (g is not None and g.size == tuple(size))) and \
                (changed_from is None or g != changed_from)
        last, since = None, time.monotonic()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            g = self.geometry(window)
            if g != last:
                last, since = g, time.monotonic()
            elif arrived(g) and time.monotonic() - since >= settle:
                return g
            time.sleep(0.05)
        return last

    def close_window(self, window: int) -> None:
        """What a click on the title bar's close button does (_NET_CLOSE_WINDOW to the WM)."""
        self.x11.request_close(window)

    def close_window_with_shortcut(self, window: int) -> None:
        """The window manager's close shortcut (Alt+F4 in openbox) on the focused window."""
        self.activate(window)
        self.key("alt+F4")

    def resize_window(self, window: int, width: int, height: int,
                      expect: tuple[int, int] | None = None) -> Geometry:
        """Asks the WM to resize the window and returns the geometry it settles at: once it has
        the size `expect`, if given, or else once it has changed at all."""
        before = self.geometry(window)
        self.x11.request_resize(window, width, height)
        if expect is not None:
            return self.wait_for_geometry(window, size=expect)
        return self.wait_for_geometry(window, changed_from=before)

    def activate(self, window: int, timeout: float = 10) -> None:
        self.x11.request_activate(window)
        wait_until(lambda: self.x11.active_window() == window, timeout, "the window to get focus")

    def iconify(self, window: int) -> None:
        self.x11.request_iconify(window)

    def wm_round_trip(self, timeout: float = 30) -> None:
        """Returns once the window manager has handled everything that reached the X server
        before: it handles requests in order, and this one (one more desktop, then one fewer
        again) shows on the root window when it is done. What a program asked of the X server
        before (a window to be shown, say) has then been carried out."""
        n = self.x11.number_of_desktops()
        deadline = time.monotonic() + timeout
        for want in (n + 1, n):
            # The request sets an absolute number, so it can be sent again: a window manager that
            # is still finishing its own start can put its configured number back over the first.
            while True:
                self.x11.request_number_of_desktops(want)
                try:
                    wait_until(lambda: self.x11.number_of_desktops() == want,
                               min(5.0, max(0.1, deadline - time.monotonic())),
                               "the window manager to handle a request")
                    break
                except TimeoutError:
                    if time.monotonic() >= deadline:
                        raise

    # --- input ------------------------------------------------------------------------------------
    def xdotool(self, *args: str) -> None:
        r = subprocess.run(["xdotool", *args], env={**self.env, "DISPLAY": self.display},
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20,
                           cwd=self.env["HOME"])
        if r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def key(self, *keys: str, window: int | None = None) -> None:
        """Presses keys (xdotool names, e.g. "ctrl+q") on the focused window, or on `window`
        after focusing it."""
        if window is not None:
            self.activate(window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text: str) -> None:
        self.xdotool("type", "--clearmodifiers", "--delay", "20", text)

    # --- screenshots ------------------------------------------------------------------------------
    def screenshot(self, name: str = "screen",
                   path: Path | None = None) -> tuple[Image.Image, Path]:
        """The whole screen, saved to `path` or else to shots/NN-NAME.png in the session
        directory (which failures keep)."""
        image = ImageGrab.grab(xdisplay=self.display)
        self._shot_count += 1
        if path is None:
            path = self.tmp / "shots" / ("%02d-%s.png" % (self._shot_count, name))
        image.save(path)
        return image, Path(path)

    def startup_view(self, window: int, name: str = "startup") -> screen.StartupView:
        image, _ = self.screenshot(name)
        return screen.classify(image, self.geometry(window))

    def wait_for_view(self, window: int, state: str, timeout: float = 30) -> screen.StartupView:
        """Takes screenshots until the window shows `state` (screen.OFFLINE, APP, CHECKING)."""
        seen: list[str] = []

        def check() -> screen.StartupView | None:
            image = ImageGrab.grab(xdisplay=self.display)
            view = screen.classify(image, self.geometry(window))
            seen.append(view.state)
            return view if view.state == state else None
        try:
            view = wait_until(check, timeout, "the window to show %r" % state, interval=0.25)
        except TimeoutError as e:
            self.screenshot("not-" + state)
            raise TimeoutError("%s (it showed: %s)" % (e, ", ".join(_runs(seen)))) from None
        self.screenshot(state)
        return view

    # --- accessibility ----------------------------------------------------------------------------
    def accessible_tree(self, pid: int | None = None) -> list[dict]:
        """The AT-SPI tree of the session's applications (of process `pid` if given)."""
        helper = Path(__file__).with_name("a11y_dump.py")
        r = self.run("/usr/bin/python3", str(helper), timeout=30)
        if r.returncode != 0:
            raise RuntimeError("reading the accessibility tree failed: %s" % r.stderr.strip())
        apps = json.loads(r.stdout or "[]")
        return [a for a in apps if pid is None or a.get("pid") == pid]

    # --- opened addresses -------------------------------------------------------------------------
    # What the default handlers were given, in the order they recorded it. A mark (`opened_mark()`,
    # taken before acting) tells the records an action caused from those that were there before:
    #
    #     mark = session.opened_mark()
    #     ...act...
    #     session.wait_for_opened(lambda u: u == expected, after=mark)
    #
    # "Nothing (else) was opened" is seen only after a later action whose address is recorded:
    # `opened_before(sentinel, after=mark)` waits for it and for every handler still running.

    def _records(self) -> list[dict]:
        try:
            data = self.opened_log.read_bytes()
        except FileNotFoundError:
            return []
        out = []
        for line in data.split(b"\n")[:-1]:  # the part after the last newline is not whole yet
            try:
                out.append(json.loads(line))
            except ValueError:
                out.append({"url": None, "time": None})  # keeps the positions of the others
        return out

    def opened_mark(self) -> int:
        """A mark for `after=`: the number of addresses recorded so far."""
        return len(self._records())

    def opened_urls(self, after: int = 0) -> list[str]:
        """The addresses given to the desktop's default handlers, in order (those recorded after
        the mark `after`, if given)."""
        return [r.get("url") for r in self._records()[after:]]

    def wait_for_opened(self, predicate: Callable[[str], bool] = lambda u: True,
                        timeout: float = 30, after: int = 0) -> str:
        """The first address recorded after the mark `after` for which predicate holds; waits for
        it. Without a mark, an address recorded before the action counts too: pass one."""
        def match() -> str | None:
            return next((u for u in self.opened_urls(after) if u is not None and predicate(u)),
                        None)
        try:
            return wait_until(match, timeout, "an opened address")
        except TimeoutError as e:
            raise TimeoutError("%s; opened so far: %s" % (e, self.opened_urls())) from None

    def handlers_running(self) -> list[int]:
        """The recording handlers of this session that have not finished (GIO starts them
        through gio-launch-desktop, which then becomes the recorder)."""
        marker = ("%s=%s" % (MARKER, self.tmp)).encode()
        recorder = str(self.recorder).encode()
        out = []
        for pid in _proc_table():
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            if any(a == recorder or a.endswith(b"/gio-launch-desktop") for a in argv) and \
                    _has_marker(pid, marker):
                out.append(pid)
        return out

    def wait_for_handlers(self, timeout: float = 30) -> None:
        """Waits until every recording handler started so far has written its record."""
        wait_until(lambda: not self.handlers_running(), timeout, "the address handlers to finish")

    def opened_before(self, sentinel: str, after: int, timeout: float = 30) -> list[str]:
        """What was opened after the mark `after`, once `sentinel` (the address of a later action,
        which the caller has started) is recorded and every handler started before it has
        finished; the sentinel itself is left out once."""
        self.wait_for_opened(lambda u: u == sentinel, timeout=timeout, after=after)
        self.wait_for_handlers(timeout)
        opened = self.opened_urls(after)
        opened.remove(sentinel)
        return opened

    # --- failures ---------------------------------------------------------------------------------
    def save_artifacts(self, dest: Path) -> Path:
        """Copies the session's screenshots and logs (and a last screenshot) to dest."""
        if self.tmp is None:
            return dest
        dest.mkdir(parents=True, exist_ok=True)
        try:
            self.screenshot("at-failure")
        except Exception:  # the display may be what failed
            pass
        for f in self._logs:
            f.flush()
        for sub in ("shots", "logs"):
            src = self.tmp / sub
            for item in src.iterdir() if src.exists() else ():
                shutil.copy2(item, dest / item.name)
        if self.opened_log.exists():
            shutil.copy2(self.opened_log, dest / self.opened_log.name)
        return dest


def flatten(nodes: Iterable[dict]) -> list[dict]:
    """Every node of an accessibility tree, depth first."""
    out = []
    todo = list(reversed(list(nodes)))
    while todo:
        n = todo.pop()
        out.append(n)
        todo.extend(reversed(n.get("children", [])))
    return out


def _runs(states: list[str]) -> list[str]:
    out: list[str] = []
    for s in states:
        if not out or out[-1].split(" x")[0] != s:
            out.append(s)
        else:
            base, _, n = out[-1].partition(" x")
            out[-1] = "%s x%d" % (base, int(n or 1) + 1)
    return out
