#!/usr/bin/python3
"""The harness itself: if these fail, the other end-to-end results say nothing about the program.

The desktop session routes addresses to its recorders, keeps its folders to itself and leaves
nothing behind; the stand-in service answers its routes and collects reports.
"""

import json
import os
import ssl
import stat
import sys
import threading
import unittest
import urllib.error
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import DesktopSession, StandInService, wait_until  # noqa: E402
from harness.session import MARKER, _proc_table, _has_marker  # noqa: E402
from harness.testcase import OPTIONS, main  # noqa: E402


class Session(unittest.TestCase):

    def test_default_handlers_record_each_address(self):
        # GIO's default-handler look-up (what the program uses) must land on the recorder.
        addresses = ["https://example.invalid/a?b=1#c", "http://example.invalid/",
                     "mailto:someone@example.invalid?subject=Hi", "tel:+15550100"]
        with DesktopSession() as session:
            for url in addresses:
                mark = session.opened_mark()
                r = session.run("gio", "open", url)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(session.wait_for_opened(after=mark), url)
            self.assertEqual(session.opened_urls(), addresses)
            self.assertEqual(session.opened_urls(after=2), addresses[2:])
            # What a later address shows: nothing else was opened after the mark.
            mark = session.opened_mark()
            session.run("gio", "open", "https://example.invalid/later")
            self.assertEqual(session.opened_before("https://example.invalid/later", after=mark), [])
            self.assertEqual(session.handlers_running(), [])

    def test_window_manager_round_trip_leaves_the_desktops_as_they_were(self):
        with DesktopSession() as session:
            desktops = session.x11.number_of_desktops()
            self.assertGreaterEqual(desktops, 1)
            session.wm_round_trip()
            session.wm_round_trip()
            self.assertEqual(session.x11.number_of_desktops(), desktops)

    def test_folders_are_private_and_everything_is_gone_afterwards(self):
        with DesktopSession(keep=False) as session:
            tmp = session.tmp
            for var in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                        "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
                self.assertTrue(Path(session.env[var]).is_relative_to(tmp), var)
            runtime = os.stat(session.env["XDG_RUNTIME_DIR"])
            self.assertEqual(stat.S_IMODE(runtime.st_mode), 0o700)
            self.assertIsNotNone(session.x11.window_manager_name())
            # A daemon that leaves its parent behind is still found on the way out.
            session.run("/bin/sh", "-c", "setsid sleep 600 >/dev/null 2>&1 &")
            display_socket = Path("/tmp/.X11-unix/X%s" % session.display[1:])
            self.assertTrue(display_socket.exists())
        self.assertFalse(tmp.exists())
        marker = ("%s=%s" % (MARKER, tmp)).encode()
        left = [pid for pid, (_, state) in _proc_table().items()
                if state != "Z" and _has_marker(pid, marker)]
        self.assertEqual(left, [], "processes of the session still running")
        self.assertTrue(wait_until(lambda: not display_socket.exists(), 10, "Xvfb to end"))


class Service(unittest.TestCase):

    def setUp(self):
        self.service = StandInService(OPTIONS.cert_dir / "cert.pem", OPTIONS.cert_dir / "key.pem",
                                      port=0, bind=["127.0.0.1"], status=500, http_port=0)
        self.service.start()
        self.addCleanup(self.service.stop)
        self.tls = ssl.create_default_context(cafile=str(OPTIONS.cert_dir / "cert.pem"))

    def fetch(self, url, data=None):
        request = urllib.request.Request(url, data=data,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, context=self.tls, timeout=10) as r:
                return r.status, r.read().decode()
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode()

    def test_routes(self):
        url = self.service.url
        cases = [
            ("/app", 500, "Voomi (local)"),          # the configured status, the same page
            ("/app/tasks/7?x=1", 500, "/app/tasks/7"),
            ("/app/frame", 500, 'data-report-kind="frame"'),
            ("/", 200, "Voomi"),
            ("/support", 200, "Voomi support"),
            ("/elsewhere", 404, "Not found"),
        ]
        for path, status, text in cases:
            with self.subTest(path=path):
                got_status, body = self.fetch(url(path))
                self.assertEqual(got_status, status)
                self.assertIn(text, body)
        status, body = self.fetch(self.service.other_origin_url("/any/page"))
        self.assertEqual((status, 'data-report-kind="other"' in body), (200, True))

    def test_reports_and_added_pages(self):
        status, _ = self.fetch(self.service.url("/report"),
                               json.dumps({"kind": "probe", "n": 1}).encode())
        self.assertEqual(status, 204)
        self.assertEqual(self.service.wait_for_report(lambda r: r["kind"] == "probe")["n"], 1)
        status, body = self.fetch(self.service.url("/reports"))
        self.assertEqual([r["kind"] for r in json.loads(body)], ["probe"])
        self.assertEqual(self.fetch(self.service.url("/report"), b"[1]")[0], 400)

        self.service.add_page("/app/custom", "<p>mine</p>", status=201)
        self.service.add_probe("clicker", "voomiReport('clicked');")
        self.assertEqual(self.fetch(self.service.url("/app/custom")), (201, "<p>mine</p>"))
        self.assertIn('<script src="/probe/clicker.js">',
                      self.fetch(self.service.url("/app?probe=clicker"))[1])
        self.assertEqual(self.fetch(self.service.url("/probe/clicker.js")),
                         (200, "voomiReport('clicked');"))
        self.assertIn("/app/custom", self.service.requests())

    def test_marks_and_held_pages(self):
        report = self.service.url("/report")
        self.fetch(report, json.dumps({"kind": "before"}).encode())
        mark, requests = self.service.report_mark(), self.service.request_mark()
        self.assertEqual((mark, requests), (1, 1))
        self.fetch(report, json.dumps({"kind": "after"}).encode())
        self.assertEqual(self.service.wait_for_report(after=mark)["kind"], "after")
        self.assertEqual([r["kind"] for r in self.service.reports(after=mark)], ["after"])
        self.assertEqual(self.service.wait_for_request(after=requests)["method"], "POST")
        with self.assertRaises(TimeoutError):
            self.service.wait_for_report(lambda r: r["kind"] == "before", timeout=0.5, after=mark)
        self.service.clear()  # marks still count from the start
        self.assertEqual(self.service.report_mark(), 2)
        self.fetch(report, json.dumps({"kind": "cleared"}).encode())
        self.assertEqual([r["kind"] for r in self.service.reports(after=2)], ["cleared"])

        # A held app page answers once released; other routes answer meanwhile.
        self.service.hold_app_pages()
        answers = []
        held = threading.Thread(target=lambda: answers.append(self.fetch(self.service.url("/app"))[0]))
        mark = self.service.request_mark()
        held.start()
        self.addCleanup(held.join, 10)
        self.service.wait_for_request(lambda r: r["path"] == "/app", after=mark)
        self.assertEqual(self.fetch(self.service.url("/support"))[0], 200)
        self.assertEqual(answers, [], "held")
        self.service.release_app_pages()
        held.join(10)
        self.assertEqual(answers, [500])

    def test_stop_ends_open_connections(self):
        # A keep-alive connection must not keep answering once the service is "down".
        import http.client
        conn = http.client.HTTPSConnection("127.0.0.1", self.service.port, context=self.tls,
                                           timeout=5)
        conn.request("GET", "/support")
        self.assertEqual(conn.getresponse().read()[:15], b"<!doctype html>")
        self.service.stop()
        with self.assertRaises((OSError, http.client.HTTPException)):
            conn.request("GET", "/support")
            conn.getresponse()
        conn.close()


if __name__ == "__main__":
    main()
