#!/usr/bin/python3
"""The page's door: calls through window.__voomiInvoke from the startup page, from app pages and
from sub-frames, with the replies the page gets and what reaches the desktop."""

import itertools
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import inspector  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

CALL = """window.__voomiInvoke(%s, %s).then(
    function (value) { return {ok: value}; }, function (error) { return {error: error}; })"""

NOT_ALLOWED = "Command %s not allowed by ACL"
ONLY_WEB = "Only web and mail links can be opened"


def call(page, name, args):
    return page.evaluate(CALL % (json.dumps(name), json.dumps(args)))


class Commands(ProgramTest):

    def start_program(self, with_service=True, launch=True, **service):
        """The program in its own session, with the inspector on (launched later by
        launch_program() if not `launch`)."""
        self.wait_for_free_port()
        self.service = self.start_service(**service) if with_service else None
        self.session = self.start_session()
        self.inspector = inspector.Inspector(inspector.free_port())
        self.sentinels = itertools.count(1)
        if launch:
            self.launch_program()

    def launch_program(self):
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)

    def page_at(self, prefix):
        page = self.inspector.loaded_page(prefix)
        self.addCleanup(page.close)
        return page

    def check_open_url(self, page):
        """Each address either reaches the default handler as given back by the parser, or is
        refused; a refused one opens nothing, as seen once a later call's address has arrived."""
        cases = [
            ("mailto:someone@example.com", {"ok": None}, "mailto:someone@example.com"),
            ("HTTPS://Example.COM/Path?q=1", {"ok": None}, "https://example.com/Path?q=1"),
            ("tel:+4912345", {"error": ONLY_WEB}, None),
            ("voomi://week", {"error": ONLY_WEB}, None),
            ("/week", {"error": "relative URL without a base"}, None),
        ]
        for url, reply, opened in cases:
            mark = self.session.opened_mark()
            self.assertEqual(call(page, "open_url", {"url": url}), reply, url)
            sentinel = "https://example.com/after/%d" % next(self.sentinels)
            self.assertEqual(call(page, "open_url", {"url": sentinel}), {"ok": None})
            self.assertEqual(self.session.opened_before(sentinel, after=mark),
                             [opened] if opened else [], "%s opened %s" % (url, opened or "nothing"))

    def test_open_url_from_the_startup_page_and_from_app_pages(self):
        self.start_program(with_service=False)  # the startup page stays, offline
        startup = self.page_at("app://localhost/")
        startup.wait_until("document.body.classList.contains('offline')")
        self.check_open_url(startup)
        for name in ["Open_url", "OPEN_URL", "unknown", "plugin:opener|open_url"]:
            self.assertEqual(call(startup, name, {"url": "https://example.com/"}), {"error": NOT_ALLOWED % name})

        service = self.start_service()
        startup.evaluate("document.getElementById('retry').click()")
        startup.close()  # the inspector serves one connection per page
        service.wait_for_report(lambda r: r.get("kind") == "page", timeout=30)  # a new service
        app = self.page_at(OPTIONS.app_url)
        self.check_open_url(app)
        self.assertEqual(call(app, "open_url", {}),
                         {"error": "invalid args `url` for command `open_url`: "
                                   "command open_url missing required key url"})
        self.assertEqual(call(app, "open_url", {"url": 5}),
                         {"error": "invalid args `url` for command `open_url`: "
                                   "invalid type: integer `5`, expected a string"})
        self.assertEqual(call(app, "schedule_notifications", {"items": []}), {"ok": None})
        # Raw bytes (a buffer, a view on part of one) cross as bytes, which no command takes.
        for raw in ("new Uint8Array([0, 1, 255]).buffer", "new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2)"):
            self.assertEqual(app.evaluate(CALL % ('"schedule_notifications"', raw)),
                             {"error": "invalid args `items` for command `schedule_notifications`: command "
                                       "schedule_notifications expected a value for key items but the IPC call "
                                       "used a bytes payload"}, raw)

    def test_each_frame_is_checked_against_its_own_address(self):
        http_port = inspector.free_port()
        self.start_program(http_port=http_port, launch=False)
        service = self.service
        # Another origin: the same host on another port, which the grant does not name.
        other = self.start_service_on(inspector.free_port())
        probe = """window.__voomiInvoke('open_url', {url: 'https://example.com/from-' + location.host})
            .then(function () { return 'ok'; }, function (e) { return String(e); })
            .then(function (result) { voomiReport('call', {result: result}); });"""
        for s in (service, other):
            s.add_probe("call", probe)
        service.add_page("/app", "<!doctype html><title>frames</title><script src='/voomi-report.js'></script>"
                                 "<iframe src='/app/frame?probe=call'></iframe>"
                                 "<iframe src='%s'></iframe>" % other.url("/app/frame?probe=call"))
        self.launch_program()  # onto the page above

        same = service.wait_for_report(lambda r: r.get("kind") == "call", timeout=30)
        self.assertEqual(same["result"], "ok")
        refused = other.wait_for_report(lambda r: r.get("kind") == "call", timeout=30)
        self.assertEqual(refused["result"], NOT_ALLOWED % "open_url")
        self.session.wait_for_opened(lambda u: u == "https://example.com/from-localhost:%d" % OPTIONS.port)

        # A page over plain http of the service host, a development server on http://localhost
        # included, is not shown in the window (the grant would admit it): it goes to the browser,
        # and nothing of it runs here.
        app = self.page_at(OPTIONS.app_url)
        mark = self.session.opened_mark()
        address = "http://localhost:%d/page?probe=call" % http_port
        app.evaluate("location.href = '%s'" % address)
        self.session.wait_for_opened(lambda u: u == address, after=mark)
        self.assertEqual([u for u in self.session.opened_urls() if "from-" in u],
                         ["https://example.com/from-localhost:%d" % OPTIONS.port])
        self.assertEqual([r for r in service.request_log() if r["listener"] == "http"], [])

    def start_service_on(self, port):
        from voomi_service import StandInService
        service = StandInService(OPTIONS.cert_dir / "cert.pem", OPTIONS.cert_dir / "key.pem", port=port)
        service.start()
        self.addCleanup(service.stop)
        return service


if __name__ == "__main__":
    main()
