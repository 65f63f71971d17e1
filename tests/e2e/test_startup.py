#!/usr/bin/python3
"""The startup page: the offline notice, "Try again", and the hand-over to the web application; and
how the engine is told to paint where there is no GPU."""

import json
import os
import socket
import sys
import threading
import time
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import flatten, inspector, screen  # noqa: E402
from harness.menus import menu_bar_height  # noqa: E402
from harness.session import wait_until  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

OFFLINE_HEADING = "You\u2019re offline"
OFFLINE_TEXT = "Voomi needs the internet to load your tasks."
RETRY_LABEL = "Try again"


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def descendants(pid):
    """The processes started by `pid`, and by those in turn."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            children.setdefault(int(stat[stat.rfind(")") + 2:].split()[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def environment(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        entries = f.read().decode("utf-8", "replace").split("\0")
    return dict(entry.split("=", 1) for entry in entries if "=" in entry)


class ClosingListener:
    """Listens on the port at 127.0.0.1 and ::1, and closes every connection as it comes."""

    def __init__(self, port):
        self.accepted = 0
        self.sockets = []
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            try:
                s = socket.socket(family, socket.SOCK_STREAM)
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                s.bind((host, port))
                s.listen(16)
            except OSError:
                continue  # no ::1 on this machine
            self.sockets.append(s)
        self.threads = [threading.Thread(target=self.serve, args=(s,), daemon=True) for s in self.sockets]

    def serve(self, listening):
        while True:
            try:
                connection, _ = listening.accept()
            except OSError:
                return
            self.accepted += 1
            connection.close()

    def __enter__(self):
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        for s in self.sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()
        for t in self.threads:
            t.join(timeout=5)


class StartupPage(ProgramTest):

    def test_offline_notice_then_try_again_hands_over_to_the_app(self):
        self.wait_for_free_port()
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        # The web view has the window's inner size; the menu bar above it adds to the window.
        size = (1240, 820 + menu_bar_height(session, program.pid))
        self.assertEqual(session.wait_for_geometry(window, size=size).size, size)

        view = session.wait_for_view(window, screen.OFFLINE)
        # The notice waits for the user: the service, up from now on, is asked nothing until the
        # click below (the page has all the time the checks in between take to go wrong).
        service = self.start_service()

        # Icon, heading, paragraph and button stack down the centre column.
        self.assertEqual(len(view.text_lines), 2, "heading and paragraph between icon and button")
        self.assertLess(view.icon.bottom, view.text_lines[0].top)
        self.assertLess(view.text_lines[-1].bottom, view.button.top)

        # What the notice says, as a screen reader reads it.
        nodes = flatten(session.accessible_tree(pid=program.pid))
        shown = {(n["role"], n["name"] or n["text"]) for n in nodes if n["showing"]}
        self.assertIn(("heading", OFFLINE_HEADING), shown)
        self.assertIn(("paragraph", OFFLINE_TEXT), shown)
        self.assertIn(("push button", RETRY_LABEL), shown)
        retry = next(n for n in nodes if n["role"] == "push button" and n["name"] == RETRY_LABEL)
        x, y, w, h = retry["extents"]
        self.assertLessEqual(abs(x + w // 2 - view.button.centre[0]), 4, "button found on screen")
        self.assertLessEqual(abs(y + h // 2 - view.button.centre[1]), 4, "button found on screen")

        self.assertEqual(service.requests(), [], "no check without a click")
        session.click(*view.button.centre)
        page = service.wait_for_report(lambda r: r["kind"] == "page")
        frame = service.wait_for_report(lambda r: r["kind"] == "frame")
        session.wait_for_view(window, screen.APP)

        self.assertEqual(page["href"], self.app_url)
        self.assertEqual(page["history_length"], 1, "the startup page is not in the back history")
        self.assertEqual((page["voomi_url_type"], page["voomi_url"]), ("string", self.app_url))
        self.assertEqual((frame["voomi_url_type"], frame["voomi_url"]), ("undefined", None))

    def test_online_start_goes_to_the_app(self):
        self.assert_starts_on_the_app(status=200)

    def test_server_error_counts_as_reachable(self):
        # The check cannot see the status of its opaque answer, so an error page still hands over.
        self.assert_starts_on_the_app(status=500)

    def test_the_app_page_is_fetched_once(self):
        service = self.start_service()
        session = self.start_session()
        self.launch(session)
        service.wait_for_report(lambda r: r["kind"] == "page")
        methods = [r["method"] for r in service.request_log() if r["path"] == "/app"]
        # The app page is fetched once, by the load. The program opens a connection to the service
        # as the window opens and, when that comes first, loads the app at once; otherwise the
        # startup page's check asks for the headers before.
        self.assertIn(methods, (["GET"], ["HEAD", "GET"]))

    def test_without_a_gpu_the_engine_paints_without_compositing_unless_the_user_chose(self):
        """The web processes run with the engine's compositing and its DMA-BUF renderer off where
        no GPU can render, and the app page shows; an engine variable of the user's own is left as
        the user set it."""
        devices = os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []
        if any(name.startswith("renderD") for name in devices):
            self.skipTest("this machine has a GPU's render node")
        service = self.start_service()
        for chosen, expected in ((None, "1"), ({"WEBKIT_FORCE_COMPOSITING_MODE": "1"}, None)):
            with self.subTest(user_choice=chosen):
                session = self.start_session()
                program = session.launch(OPTIONS.binary, name="voomi", env=chosen)
                window = session.wait_for_window("Voomi", pid=program.pid)
                session.wait_for_view(window, screen.APP)
                web = [pid for pid in descendants(program.pid) if process_name(pid) == "WebKitWebProces"]
                self.assertTrue(web, "a web process")
                for pid in web:
                    told = environment(pid)
                    self.assertEqual((told.get("WEBKIT_DISABLE_COMPOSITING_MODE"),
                                      told.get("WEBKIT_DISABLE_DMABUF_RENDERER")), (expected, expected))
                session.stop()
        service.wait_for_report(lambda r: r["kind"] == "page")

    def test_a_web_process_that_cannot_start_is_not_started_again_and_again(self):
        """Where the engine's web process cannot start at all (here no EGL driver can be found, and
        it aborts at once), the window tries its page and then its notice a few times, says once
        that it gives up, and starts no web process after that: it does not spin starting them. The
        program stays up, its window showing the startup look."""
        self.start_service()
        session = self.start_session()
        program = session.launch(OPTIONS.binary, name="voomi",
                                 env={"__EGL_VENDOR_LIBRARY_FILENAMES": "/nonexistent/egl_vendor.json"})
        window = session.wait_for_window("Voomi", pid=program.pid)
        given_up = "before any page could show; not loading a page again on its own"
        wait_until(lambda: given_up in session.log_text("voomi"), 60, "the window to give up")

        def web_processes():
            return {pid for pid in descendants(program.pid) if process_name(pid) == "WebKitWebProces"}

        before = web_processes()  # the last one may not have been reaped yet
        started = set()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            started |= web_processes() - before
            time.sleep(0.01)
        self.assertEqual(started, set(), "web processes started after the window gave up")
        self.assertEqual(session.log_text("voomi").count(given_up), 1)
        self.assertIsNone(program.poll(), "the program is still running")
        session.wait_for_view(window, screen.CHECKING)

    def test_icon_alone_while_the_check_waits(self):
        self.wait_for_free_port()
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        view = session.wait_for_view(window, screen.OFFLINE)
        service = self.start_service()
        service.hold_app_pages()  # a slow network: the check stays out until released
        session.click(*view.button.centre)
        service.wait_for_request(lambda r: r["path"] == "/app", timeout=30)
        session.wait_for_view(window, screen.CHECKING)
        service.release_app_pages()
        session.wait_for_view(window, screen.APP, timeout=30)
        page = service.wait_for_report(lambda r: r["kind"] == "page")
        self.assertEqual((page["href"], page["history_length"]), (self.app_url, 1))

    def test_a_server_that_takes_the_connection_but_speaks_no_tls_shows_the_notice(self):
        """Something on the service's port accepts each connection and closes it at once: the
        window ends on the offline notice, whichever of the program's checks answered first."""
        self.wait_for_free_port()
        with ClosingListener(OPTIONS.port) as listener:
            session = self.start_session()
            program = self.launch(session)
            window = session.wait_for_window("Voomi", pid=program.pid)
            session.wait_for_view(window, screen.OFFLINE, timeout=30)
            self.assertGreater(listener.accepted, 0, "the port was asked")
            nodes = flatten(session.accessible_tree(pid=program.pid))
            shown = {(n["role"], n["name"] or n["text"]) for n in nodes if n["showing"]}
            self.assertIn(("heading", OFFLINE_HEADING), shown)
            self.assertIn(("push button", RETRY_LABEL), shown)

    def test_a_page_of_the_app_that_cannot_be_reached_shows_the_notice(self):
        """With the service down, a launch by a link and a menu navigation each end on the offline
        notice, not the engine's error page; once the service is back, Reload and "Try again" load
        the page that was asked for. A link to the startup page cannot choose where it goes."""
        self.wait_for_free_port()
        session = self.start_session()
        probe = inspector.Inspector(inspector.free_port())
        program = session.launch(OPTIONS.binary, "voomi://month", name="voomi", env=probe.env)
        window = session.wait_for_window("Voomi", pid=program.pid)
        month, week = self.app_url + "/month", self.app_url + "/week"

        self.assert_notice_for(probe, month)
        session.wait_for_view(window, screen.OFFLINE)
        session.activate(window)
        session.key("ctrl+2")  # View > Week
        self.assert_notice_for(probe, week)
        session.wait_for_view(window, screen.OFFLINE)

        service = self.start_service()
        session.key("ctrl+r")
        self.assertEqual(service.wait_for_report(lambda r: r["kind"] == "page")["href"], week)
        session.wait_for_view(window, screen.APP)

        # The app's own page, reloaded while the service is down, and "Try again" once it is back.
        service.stop()
        session.key("ctrl+r")
        self.assert_notice_for(probe, week)
        view = session.wait_for_view(window, screen.OFFLINE)
        reports = service.report_mark()
        service.start()
        session.click(*view.button.centre)
        self.assertEqual(service.wait_for_report(lambda r: r["kind"] == "page", after=reports)["href"], week)
        session.wait_for_view(window, screen.APP)

        # Anything can link to the startup page; it hands over to the app, never to another page.
        with probe.loaded_page(week) as page:
            reports = service.report_mark()
            page.evaluate("location.href = %s; true" % json.dumps(
                "app://localhost/index.html?to=" + urllib.parse.quote(service.url("/hostile/probe"), safe="")))
        landed = service.wait_for_report(lambda r: r["kind"] in ("page", "probe"), after=reports)
        self.assertEqual((landed["kind"], landed["href"]), ("page", self.app_url))

    def assert_notice_for(self, probe, target):
        """The startup page stands in for `target` and shows the offline notice."""
        prefix = "app://localhost/index.html?to=" + urllib.parse.quote(target, safe="")
        with probe.loaded_page(prefix) as page:
            self.assertEqual(page.wait_until("document.body.className"), "offline")
            self.assertEqual(page.evaluate("document.querySelector('#offline h1').textContent"), OFFLINE_HEADING)

    def assert_starts_on_the_app(self, status):
        service = self.start_service(status=status)
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        page = service.wait_for_report(lambda r: r["kind"] == "page")
        self.assertEqual(page["href"], self.app_url)
        self.assertEqual(page["history_length"], 1)
        session.wait_for_view(window, screen.APP)

if __name__ == "__main__":
    main()
