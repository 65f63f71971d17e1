#!/usr/bin/python3
"""Browser sign-in: there is no web-authentication sheet on this desktop, so the page's
sign_in_with_browser opens the sign-in page in the default browser. The session's browser here
loads it, submits its form and follows the redirects to the voomi: link at their end, which it
hands to the desktop; the link comes back to the running program and the main window shows the
app's signed-in page."""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import handlers, inspector  # noqa: E402
from harness.session import wait_until  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

CALL = """window.__voomiInvoke('sign_in_with_browser', %s).then(
    function (value) { return {ok: value}; }, function (error) { return {error: error}; })"""


class SignIn(ProgramTest):

    def setUp(self):
        super().setUp()
        self.wait_for_free_port()
        self.service = self.start_service()
        self.session = self.start_session()
        handlers.install_browser(self.session, OPTIONS.cert_dir / "cert.pem")
        handlers.register_program(self.session, OPTIONS.binary)
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)
        self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        self.page = None

    def connect(self, prefix):
        return super().connect(prefix, timeout=40)

    def sign_in(self, url):
        return self.page.evaluate(CALL % json.dumps({"url": url}))

    def wait_for_signed_in(self, state, mark):
        href = OPTIONS.app_url + "/signed-in?user=ann&state=" + state

        try:
            return self.service.wait_for_report(
                lambda r: r.get("kind") == "page" and r.get("href") == href, timeout=60, after=mark)
        except TimeoutError as e:
            steps = handlers.browser_steps(self.session)
            raise AssertionError("%s; the browser did: %s" % (e, steps)) from None

    def test_the_browser_signs_in_and_the_window_lands_on_the_signed_in_page(self):
        self.connect(OPTIONS.app_url)
        sign_in_page = self.service.url("/signin?state=first")

        # Refused addresses open nothing (the successful sign-in after them is the evidence).
        opened = self.session.opened_mark()
        self.assertEqual(self.sign_in(self.service.url("/signin").replace("https:", "http:")),
                         {"error": "Sign-in pages must use https"})
        self.assertEqual(self.sign_in("/signin?state=relative"), {"error": "relative URL without a base"})
        service = self.service.url("/signin").split("/")[2]  # localhost:<port>
        for address in ("https://%s@evil.example/signin?state=userinfo" % service,
                        "https://ann:secret@%s/signin?state=userinfo" % service):
            with self.subTest(address):
                self.assertEqual(self.sign_in(address),
                                 {"error": "Sign-in pages must not carry a user name or password"})

        # The window is hidden while the user signs in in the browser; the callback brings it back.
        self.session.close_window(self.window)
        wait_until(lambda: not self.session.is_viewable(self.window), 20, "the window to hide")
        mark = self.service.report_mark()
        self.assertEqual(self.sign_in(sign_in_page), {"ok": None})
        self.wait_for_signed_in("first", mark)
        wait_until(lambda: self.session.is_viewable(self.window), 20, "the window to come back")
        self.assertEqual(self.session.opened_urls(after=opened), [sign_in_page],
                         "the browser got the sign-in page alone")
        steps = [(s["method"], s["url"].split("?")[0], s["status"])
                 for s in handlers.browser_steps(self.session)]
        self.assertEqual(steps, [("GET", self.service.url("/signin"), 200),
                                 ("POST", self.service.url("/signin"), 303),
                                 ("GET", self.service.url("/signin/done"), 302),
                                 ("gio open", "voomi://signed-in", 0)])

        # What the browser is handed is the address that was checked, not the page's raw text.
        self.connect(OPTIONS.app_url + "/signed-in")
        mark, opened = self.service.report_mark(), self.session.opened_mark()
        raw = "HTTPS://LOCALHOST:%d/sign\tin?state=second" % OPTIONS.port
        self.assertEqual(self.sign_in(raw), {"ok": None})
        self.wait_for_signed_in("second", mark)
        self.assertEqual(self.session.opened_urls(after=opened), [self.service.url("/signin?state=second")])
        self.assertEqual(len(self.session.find_windows("Voomi")), 1)
        self.assertIsNone(self.program.poll())


if __name__ == "__main__":
    main()
