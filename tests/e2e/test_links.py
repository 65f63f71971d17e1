#!/usr/bin/python3
"""Links and pop-ups of the web app: what leaves the site opens in the desktop's default handler
and the page stays where it was; the service's own pages (and sub-frames of other sites) load in
the window."""

import itertools
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import inspector, screen  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

from voomi_service import EXTERNAL_BLANK_URL, EXTERNAL_URL, MAILTO_URL, StandInService  # noqa: E402

# After a case, a new sub-frame of the page goes to one of these, which is handed over: once it has
# arrived, whatever the case opened has arrived too. (A sub-frame, so that the main frame's own
# navigation, if any, is left as the case made it.)
AFTER = "mailto:after-"
# The page hands over one more address through its own door (a sub-frame's navigation would hand
# nothing over); it comes after anything the case made the window hand over.
OPEN_AFTER = """window.__voomiInvoke('open_url', {url: %s}).then(function () { return true; })"""

# Adds a link to the page, large and on top so that a real click finds it.
ADD_LINK = """(function (id, href, target) {
    var a = document.createElement('a');
    a.id = id; a.href = href; a.textContent = id;
    if (target) { a.target = target; }
    a.style.cssText = 'position:fixed;left:400px;top:240px;z-index:10;padding:20px 40px;' +
                      'font-size:28px;background:#ffe08a;color:#000';
    document.querySelectorAll('a.added').forEach(function (e) { e.remove(); });
    a.className = 'added';
    document.body.appendChild(a);
    return a.href;
})(%s, %s, %s)"""

CENTRE = """(function (selector) {
    var e = document.querySelector(selector);
    e.scrollIntoView({block: 'center'});
    var r = e.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2, window.innerWidth, window.innerHeight];
})(%s)"""

CLICK_ADDED = "document.getElementById('added').click()"  # the page's own click, not a person's
MARK = "window.__linksMark = %s; window.__linksMark"
STAYED = "[location.href, window.__linksMark === %s]"


def js(*values):
    return tuple(json.dumps(v) for v in values)


class Links(ProgramTest):

    # --- setting up ---------------------------------------------------------------------------
    def start_program(self, **service):
        """The service, the program in its own session with the inspector on, and its app page
        loaded (with its sub-frame)."""
        self.wait_for_free_port()
        self.service = self.start_service(**service)
        self.session = self.start_session()
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)
        self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        for kind in ("page", "frame"):
            self.service.wait_for_report(lambda r: r.get("kind") == kind, timeout=30)
        self.page = None
        self.afters = itertools.count(1)
        return self.connect(OPTIONS.app_url)

    def start_service_on(self, port):
        service = StandInService(OPTIONS.cert_dir / "cert.pem", OPTIONS.cert_dir / "key.pem", port=port)
        service.start()
        self.addCleanup(service.stop)
        return service

    # --- acting ---------------------------------------------------------------------------------
    def click(self, selector):
        """A real click (through the X server) on the middle of the element."""
        x, y, inner_width, inner_height = self.page.evaluate(CENTRE % js(selector))
        g = self.session.geometry(self.window)
        # The web view fills the window below the menu bar.
        left, top = g.x + g.width - inner_width, g.y + g.height - inner_height
        self.session.activate(self.window)
        self.session.click(int(left + x), int(top + y))

    def add_link(self, href, target=None):
        return self.page.evaluate(ADD_LINK % js("added", href, target))

    # --- observing ------------------------------------------------------------------------------
    def mark(self):
        """Marks the current document, so that a later look tells it from a reload, and what has
        been opened and asked of the service so far."""
        self._mark = "mark-%f" % time.monotonic()
        self.page.evaluate(MARK % js(self._mark))
        self._requests_mark = self.service.request_mark()
        self._opened_mark = self.session.opened_mark()

    def opened_since_mark(self):
        """What was opened since the mark, seen once the page has opened an address of its own
        after it."""
        after = "%s%d@example.com" % (AFTER, next(self.afters))
        self.assertTrue(self.page.evaluate(OPEN_AFTER % js(after)))
        return self.session.opened_before(after, after=self._opened_mark)

    def handed_over(self):
        """Every address opened, but those the tests opened to see that nothing else came."""
        return [u for u in self.session.opened_urls() if not u.startswith(AFTER)]

    def assert_stayed(self, address, what):
        """The page is the marked document still, at `address`, and asked the service for nothing
        to load (call it after opened_since_mark())."""
        self.assertEqual(self.page.evaluate(STAYED % js(self._mark)), [address, True],
                         "%s: the page stays where it was" % what)
        loads = [r["path"] for r in self.service.request_log(after=self._requests_mark)
                 if r["method"] != "POST" and r["listener"] == "https"]
        self.assertEqual(loads, [], "%s: nothing was loaded from the service" % what)

    def check_handed_over(self, cases, address, windows=None):
        """Runs each (what, act, opened) case: `opened` (unless None) reaches the default handler
        once, the page stays at `address`, and, given `windows`, no window is added."""
        for what, act, opened in cases:
            with self.subTest(what):
                self.mark()
                act()
                self.assert_opened_once(opened, what)
                self.assert_stayed(address, what)
                if windows is not None:
                    self.assertEqual(self.windows(), windows, "%s: no window was added" % what)

    def assert_opened_once(self, address, what):
        """Since the mark, `address` (unless None) was opened, once, and nothing else."""
        if address is not None:
            self.session.wait_for_opened(lambda u: u == address, after=self._opened_mark)
        self.assertEqual(self.opened_since_mark(), [address] if address else [],
                         "%s: opened once, and nothing else" % what)

    def windows(self):
        return sorted(self.session.x11.client_windows())

    # --- tests ----------------------------------------------------------------------------------
    def test_links_and_popups_to_other_sites_open_outside_and_the_page_stays(self):
        page = self.start_program()
        app = page.evaluate("location.href")
        windows = self.windows()
        other_port = inspector.free_port()  # nothing listens there: the window must not go there

        cases = [  # what, how, the address handed to the default handler
            ("a _blank link of the app", lambda: self.click("#link-blank"), EXTERNAL_BLANK_URL),
            ("window.open of another site",
             lambda: self.assertIsNone(page.evaluate("window.open('https://example.org/popup', '_blank')",
                                                     user_gesture=True)),
             "https://example.org/popup"),
            ("a mailto link without target", lambda: self.click("#link-mailto"), MAILTO_URL),
            ("a relative _blank link to another port",
             lambda: (self.add_link("//localhost:%d/x?from=blank" % other_port, "_blank"), self.click("#added")),
             "https://localhost:%d/x?from=blank" % other_port),
            ("window.open of the same host on another port",
             lambda: self.assertIsNone(page.evaluate("window.open('//localhost:%d/popup')" % other_port,
                                                     user_gesture=True)),
             "https://localhost:%d/popup" % other_port),
        ]
        self.check_handed_over(cases, app, windows)
        self.assertEqual(self.handed_over(), [c[2] for c in cases])

    def test_new_windows_of_the_same_site_open_in_the_default_browser(self):
        page = self.start_program()
        app = page.evaluate("location.href")
        windows = self.windows()
        base = "https://localhost:%d" % OPTIONS.port

        def open_window(expression):
            return lambda: page.evaluate("(%s, true)" % expression, user_gesture=True)

        cases = [  # what, how, the address handed to the default handler (None: nothing to see)
            ("a clicked _blank link", lambda: (self.add_link("/app/tasks", "_blank"), self.click("#added")),
             base + "/app/tasks"),
            ("a _blank link clicked by the page",
             lambda: (self.add_link("/app/settings/profile?tab=mail", "_blank"),
                      page.evaluate(CLICK_ADDED, user_gesture=True)),
             base + "/app/settings/profile?tab=mail"),
            ("window.open of a path", open_window("window.open('/app/week')"), base + "/app/week"),
            ("window.open of the site's page", open_window("window.open('%s/support', 'help')" % base),
             base + "/support"),
            ("window.open without an address", open_window("window.open()"), None),
        ]
        self.check_handed_over(cases, app, windows)
        self.assertEqual(self.handed_over(), [c[2] for c in cases if c[2]])

    def test_navigations_to_other_sites_are_handed_over_and_the_service_loads_inside(self):
        http_port = inspector.free_port()
        page = self.start_program(http_port=http_port)
        service, app = self.service, page.evaluate("location.href")
        other = self.start_service_on(inspector.free_port())
        other_site = "http://127.0.0.1:%d" % http_port
        local_http = "http://localhost:%d" % http_port

        # Leaving the site: cancelled, handed over exactly as asked for, the app page stays.
        leaving = [  # what, how, the address handed to the default handler
            ("a plain link", lambda: (self.add_link(other_site + "/Plain/Link?q=a%20b"), self.click("#added")),
             other_site + "/Plain/Link?q=a%20b"),
            ("a link clicked by the page",
             lambda: (self.add_link(other_site + "/clicked"), page.evaluate(CLICK_ADDED)),
             other_site + "/clicked"),
            ("location.href", lambda: page.evaluate("location.href = %s" % js(other_site + "/assigned?x=1&y=2")),
             other_site + "/assigned?x=1&y=2"),
            ("location.href to mailto",
             lambda: page.evaluate("location.href = 'mailto:someone@example.com?subject=Hello%20there'"),
             "mailto:someone@example.com?subject=Hello%20there"),
            ("plain http of the service host", lambda: page.evaluate("location.href = %s" % js(local_http + "/page")),
             local_http + "/page"),
            ("location.href to tel", lambda: page.evaluate("location.href = 'tel:+4912345'"), None),  # not web or mail
        ]
        self.check_handed_over(leaving, app)
        self.assertEqual([r for r in service.reports() if r.get("kind") == "other"], [],
                         "no page of the other site ran in the window")
        self.assertEqual([r["path"] for r in service.request_log() if r["listener"] == "http"], [],
                         "the other site was asked for nothing")
        self.assertEqual(self.handed_over(), [c[2] for c in leaving if c[2]])

        # The service's own pages, and the same host on other ports over https, load in the
        # window; so do sub-frames in theirs. (The certificate of the stand-in is trusted for
        # localhost alone, and an https page loads no plain-http frame: the frame is of another
        # port.)
        def frames(src):
            return ("<!doctype html><html data-report-kind='frames'><title>frames</title>"
                    "<script src='/voomi-report.js'></script><iframe src='%s'></iframe></html>" % src)
        service.add_page("/app/frames", frames(other.url("/app/frame?probe=framed")))
        for s in (service, other):
            s.add_probe("framed", "voomiReport('framed', {framed: window.top !== window});")
        self.mark()
        staying = [  # what, how, which service reports, what it reports
            ("a link to the settings", lambda: self.click("#link-settings"),
             service, "page", OPTIONS.app_url + "/settings/profile"),
            ("a link to the support page", lambda: self.click("a[href='/support']"),
             service, "site", "https://localhost:%d/support" % OPTIONS.port),
            ("https on another port of the host",
             lambda: self.page.evaluate("location.href = %s" % js(other.url("/app/elsewhere"))),
             other, "page", other.url("/app/elsewhere")),
            ("a page with a frame of another port",
             lambda: self.page.evaluate("location.href = %s" % js(OPTIONS.app_url + "/frames")),
             service, "frames", OPTIONS.app_url + "/frames"),
        ]
        for what, act, reporter, kind, address in staying:
            with self.subTest(what):
                before = reporter.report_mark()
                act()
                report = reporter.wait_for_report(lambda r: r.get("kind") == kind and r["href"] == address,
                                                  timeout=30, after=before)
                self.assertEqual(report["voomi_url"], OPTIONS.app_url, "%s: in the window" % what)
                self.connect(address)
        address = other.url("/app/frame?probe=framed")
        framed = other.wait_for_report(lambda r: r.get("kind") == "framed" and r["href"] == address, timeout=30)
        self.assertTrue(framed["framed"], "the frame of another port loaded in its frame")
        self.assertEqual(self.opened_since_mark(), [], "the pages that load inside open nothing")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url + "/frames")

    def test_unreachable_other_sites_are_handed_over_not_shown_as_errors(self):
        page = self.start_program()
        app = page.evaluate("location.href")
        closed = inspector.free_port()
        cases = [  # what, how, the address handed to the default handler
            ("a closed port", lambda: page.evaluate("location.href = 'http://127.0.0.1:%d/x'" % closed),
             "http://127.0.0.1:%d/x" % closed),
            ("the app's external link", lambda: self.click("#link-external"), EXTERNAL_URL),
        ]
        for what, act, opened in cases:
            with self.subTest(what):
                self.mark()
                act()
                self.assert_opened_once(opened, what)
                self.assert_stayed(app, what)
                view = self.session.wait_for_view(self.window, screen.APP, timeout=30)
                self.assertEqual(view.state, screen.APP, "%s: the app page is shown, not an error" % what)
        self.assertEqual(self.handed_over(), [c[2] for c in cases])


if __name__ == "__main__":
    main()
