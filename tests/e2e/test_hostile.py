#!/usr/bin/python3
"""The page's door tried as a hostile page would: a compromised app page and third-party frames
inside it (the stand-in's hostile pages, and a second https origin of the same host on another
port, which the grant does not name). Each table row is an attack; what it got back, and what
reached the desktop's default handlers (recorders also for schemes nobody should hand over), is
checked."""

import json
import os
import signal
import sys
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import handlers, inspector, wait_until  # noqa: E402
from harness.session import _proc_table  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

from voomi_service import AUTH_REALM  # noqa: E402

NOT_ALLOWED = "Command %s not allowed by ACL"
# Recorded too: nothing may hand them over, from a frame or from the main frame.
EXTRA_SCHEMES = ("x-evil", "sftp", "ghelp", "smb", "ssh", "data", "javascript")

CALL = """window.__voomiInvoke(%s, %s).then(
    function (value) { return {ok: value}; }, function (error) { return {error: error}; })"""

ADD_FRAME = """(function (src, sandbox) {
    var f = document.createElement('iframe');
    if (sandbox !== null) { f.setAttribute('sandbox', sandbox); }
    f.src = src;
    document.body.appendChild(f);
    return true;
})(%s, %s)"""


# A frame over part of the page, where a click through the X server finds it; the page's size.
ADD_CLICKABLE_FRAME = """(function (src) {
    document.querySelectorAll('iframe.clickable').forEach(function (e) { e.remove(); });
    var f = document.createElement('iframe');
    f.className = 'clickable';
    f.src = src;
    f.style.cssText = 'position:fixed;left:300px;top:200px;width:400px;height:200px;z-index:10;border:0';
    document.body.appendChild(f);
    return [window.innerWidth, window.innerHeight];
})(%s)"""
FRAME_CENTRE = (500, 300)


def js(*values):
    return tuple(json.dumps(v) for v in values)


def q(address):
    return urllib.parse.quote(address, safe="")


class Hostile(ProgramTest):

    # --- setting up ---------------------------------------------------------------------------
    def start_program(self, **service):
        self.wait_for_free_port()
        self.service = self.start_service(second_port=inspector.free_port(), **service)
        self.session = self.start_session()
        handlers.record_schemes(self.session, EXTRA_SCHEMES)
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)
        self.page = None
        self.sentinels = 0
        self.connect(OPTIONS.app_url)

    # --- acting and observing -------------------------------------------------------------------
    def call(self, name, args):
        return self.page.evaluate(CALL % js(name, args))

    def add_frame(self, src, sandbox=None):
        self.page.evaluate(ADD_FRAME % js(src, sandbox))

    def click_in_frame(self, src, tag):
        """Puts a frame at `src` over the page and clicks in it, as a person would, once it has
        reported "ready"; returns once it has reported "acted"."""
        if getattr(self, "window", None) is None:
            self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        reports = self.service.report_mark()
        inner_width, inner_height = self.page.evaluate(ADD_CLICKABLE_FRAME % js(src))
        self.report("ready", tag, reports)
        g = self.session.geometry(self.window)
        left, top = g.x + g.width - inner_width, g.y + g.height - inner_height
        self.session.activate(self.window)
        # Never where the pointer is already: xdotool waits for the pointer to move.
        self.clicks = getattr(self, "clicks", 0) + 1
        nudge = 20 * (self.clicks % 2)
        self.session.click(left + FRAME_CENTRE[0] + nudge, top + FRAME_CENTRE[1])
        self.report("acted", tag, reports)

    def sentinel(self):
        """Has the main window's page hand over one more address, later than anything before."""
        self.sentinels += 1
        address = "https://example.com/sentinel/%d" % self.sentinels
        self.assertEqual(self.call("open_url", {"url": address}), {"ok": None})
        return address

    def report(self, kind, tag, mark):
        return self.service.wait_for_report(lambda r: r.get("kind") == kind and r.get("tag") == tag,
                                            timeout=30, after=mark)

    def web_processes(self, kind=b"WebKitWebProcess"):
        """The program's WebKit web processes (or those of another `kind`)."""
        table = _proc_table()
        out = []
        for pid in table:
            parent = pid
            while parent in table and parent != self.program.pid:
                parent = table[parent][0]
            if parent != self.program.pid or pid == self.program.pid:
                continue
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    if kind in f.read().split(b"\0")[0]:
                        out.append(pid)
            except OSError:
                pass
        return out

    def texts_shown(self):
        """Every name and text in the program's accessibility tree, as a screen reader finds them."""
        out = []

        def walk(node):
            out.extend(t for t in (node.get("name"), node.get("text")) if t)
            for child in node.get("children", []):
                walk(child)
        for app in self.session.accessible_tree(self.program.pid):
            walk(app)
        return "\n".join(out)

    def saved_files(self, *names):
        """The files anywhere in the session's home and XDG folders whose names hold one of `names`."""
        return sorted(str(p) for p in self.session.tmp.rglob("*")
                      if p.is_file() and any(n in p.name for n in names))

    def log(self):
        return self.session.log_text("voomi")

    # --- tests ----------------------------------------------------------------------------------
    def test_a_call_counts_for_the_document_that_made_it(self):
        """A page of an origin the grant does not name keeps its child's bridge function, points
        the child at an allowed page, and calls the kept function: refused, nothing opened. So is
        the function of a child frame that was removed, and a call from a page that claims an
        allowed page's origin and address."""
        self.start_program()
        service = self.service
        cases = [  # tag, where the keeper runs, the allowed page its child moves to
            ("to-a-missing-page", service.second_url, service.url("/no-such-page")),
            ("to-the-app", service.second_url, service.url("/app/week")),
            ("to-a-hostile-page", service.second_url, service.url("/hostile/blank")),
            # An allowed page whose child moves on to another origin: the child's kept function,
            # and a removed child's, speak for documents that have gone, allowed as they were.
            ("from-an-allowed-page", service.url, service.second_url("/hostile/blank")),
        ]
        mark = self.session.opened_mark()
        for tag, origin, target in cases:
            with self.subTest(tag):
                reports = service.report_mark()
                self.add_frame(origin("/hostile/keeper?tag=%s&target=%s" % (tag, q(target))))
                self.assertEqual(self.report("kept", tag, reports)["result"], NOT_ALLOWED % "open_url")
                self.assertEqual(self.report("removed", tag, reports)["result"], NOT_ALLOWED % "open_url")
        # A page that puts an allowed page's origin and address in place of its own is judged by
        # its own, as the engine has them.
        reports = service.report_mark()
        self.add_frame(service.second_url("/hostile/forge?tag=forged&claim=%s" % q(service.url("/app"))))
        forged = self.report("forged", "forged", reports)
        self.assertEqual(forged["claimed"], "%s %s" % (service.url(""), service.url("/app")))
        self.assertEqual(forged["result"], NOT_ALLOWED % "open_url")
        # The same page in an allowed frame may call: the refusals above are the document's.
        reports = service.report_mark()
        self.add_frame(service.url("/hostile/probe?tag=allowed"))
        self.assertEqual(self.report("probe", "allowed", reports)["result"], "ok")
        self.assertEqual(self.session.opened_before(self.sentinel(), after=mark),
                         ["https://example.com/probe-allowed"])

    def test_opaque_origins_are_never_admitted(self):
        """A sandboxed frame, or a page served sandboxed by its CSP, has an opaque origin, even at
        an allowed address; it matches no grant entry."""
        self.start_program()
        service = self.service
        cases = [  # tag, frame address, sandbox attribute, the reply
            ("sandboxed", service.url("/hostile/probe?tag=sandboxed"), "allow-scripts", NOT_ALLOWED % "open_url"),
            ("csp-sandbox", service.url("/hostile/probe-csp-sandbox?tag=csp-sandbox"), None,
             NOT_ALLOWED % "open_url"),
            ("sandboxed-same-origin", service.url("/hostile/probe?tag=sandboxed-same-origin"),
             "allow-scripts allow-same-origin", "ok"),  # keeps its origin: not opaque
        ]
        mark = self.session.opened_mark()
        for tag, src, sandbox, result in cases:
            with self.subTest(tag):
                reports = service.report_mark()
                self.add_frame(src, sandbox)
                report = self.report("probe", tag, reports)
                self.assertEqual(report["result"], result)
                self.assertEqual(report["origin"] == "null", result != "ok", "the engine's view of its origin")
        self.assertEqual(self.session.opened_before(self.sentinel(), after=mark),
                         ["https://example.com/probe-sandboxed-same-origin"])

        # The main frame itself, served sandboxed.
        reports = service.report_mark()
        self.page.evaluate("location.href = %s" % js(service.url("/hostile/probe-csp-sandbox?tag=main"))[0])
        report = self.report("probe", "main", reports)
        self.assertEqual((report["origin"], report["result"]), ("null", NOT_ALLOWED % "open_url"))

    def test_sub_frames_hand_nothing_to_the_desktop(self):
        """Frames, of another origin or of the service, that send themselves (by script, by a
        redirect of the server) to an address a frame cannot show: nothing is handed over. The
        main frame keeps handing such addresses to the desktop, exactly as asked for."""
        self.start_program()
        service = self.service
        targets = ["x-evil://attacker/run?x=1", "sftp://attacker.example/payload",
                   "mailto:victim@example.com?subject=hi", "tel:+4912345"]
        frames = [("another origin", service.second_url), ("the service", service.url)]
        mark = self.session.opened_mark()
        for target in targets:
            for where, origin in frames:
                for how, to in (("script", target), ("redirect", service.url("/hostile/redirect?to=" + q(target)))):
                    tag = "%s %s %s" % (where, how, target)
                    with self.subTest(tag):
                        reports = service.report_mark()
                        self.add_frame(origin("/hostile/navigate?to=%s&tag=%s" % (q(to), q(tag))))
                        # The frame calls once its navigation is on its way: the call's reply
                        # comes after the program has seen the navigation.
                        self.report("navigated", tag, reports)
        for target in targets:  # frames made at the address itself
            self.add_frame(target)
            self.add_frame(service.second_url("/hostile/redirect?to=" + q(target)))
        self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [])

        # The main frame hands over web and mail addresses only: nothing of another scheme.
        main_cases = [  # how, the address handed over (None: nothing)
            ("location.href = 'x-evil://main/frame?a=1'", None),
            ("location.href = 'sftp://attacker.example/main'", None),
            ("location.href = %s" % js(service.url("/hostile/redirect?to=" + q("x-evil://main/redirected")))[0],
             None),
            ("location.href = 'ghelp:///etc/passwd'", None),
            ("location.href = 'tel:+4954321'", None),
            ("location.href = 'mailto:a@example.com?subject=main'", "mailto:a@example.com?subject=main"),
        ]
        for how, opened in main_cases:
            with self.subTest(how):
                mark = self.session.opened_mark()
                self.page.evaluate(how)
                self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [opened] if opened else [])
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_a_click_in_a_frame_of_another_origin_hands_over_web_and_mail_addresses_only(self):
        """A frame of an origin the grant does not name, clicked by the user: whatever it asks a
        new window or the whole window to show, only a web or mail address reaches the desktop
        (the same rule the app page itself meets), and the app page stays."""
        self.start_program()
        hostile = ["x-evil://attacker/run?x=1", "sftp://attacker.example/payload", "ghelp:///etc/passwd",
                   "smb://attacker.example/share", "data:text/html,<b>hi</b>", "javascript:alert(1)"]
        hows = [  # how, what the web address of the last case becomes when handed over
            ("open", ""), ("blank-link", ""), ("blank-form", "?"), ("top-link", ""), ("top-location", ""),
        ]
        for how, suffix in hows:
            with self.subTest(how):
                mark = self.session.opened_mark()
                web = "https://example.com/from-frame/" + how
                for to in hostile + [web]:
                    tag = "%s %s" % (how, to)
                    self.click_in_frame(self.service.second_url("/hostile/act?how=%s&to=%s&tag=%s"
                                                                % (how, q(to), q(tag))), tag)
                self.assertEqual(self.session.opened_before(web + suffix, after=mark), [],
                                 "nothing but the web address, which came last")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_mail_addresses_leave_without_attachment_requests(self):
        self.start_program()
        attach = "mailto:someone@example.com?subject=Hi&attach=/etc/passwd&Attachment=%2Fhome"
        stripped = "mailto:someone@example.com?subject=Hi"
        cases = [  # how
            ("open_url", lambda: self.assertEqual(self.call("open_url", {"url": attach}), {"ok": None})),
            ("the navigation policy", lambda: self.page.evaluate("location.href = %s" % js(attach)[0])),
            ("window.open", lambda: self.page.evaluate("window.open(%s), true" % js(attach)[0], user_gesture=True)),
            ("a mail link", lambda: self.page.evaluate(
                "var a = document.createElement('a'); a.href = %s; document.body.appendChild(a); a.click(); true"
                % js(attach)[0])),
        ]
        for how, act in cases:
            with self.subTest(how):
                mark = self.session.opened_mark()
                act()
                self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [stripped])

    def test_the_window_recovers_when_its_web_process_ends(self):
        """Whatever ends the web process behind the page (killed from outside; the engine itself,
        which ends it when a server redirects a page or a frame to a local file), the window
        loads its startup page again, which hands over to the app, and the log says why. An app
        page whose third-party frame ends the process on every load does not have the window
        reload for ever: it stops, shows a notice with "Try again", and says so once."""
        self.start_program()
        to_file = self.service.url("/hostile/redirect?to=" + q("file:///etc/passwd"))

        def kill():
            for pid in self.web_processes():
                os.kill(pid, signal.SIGKILL)

        cases = [  # what, how (fewer than the ends that stop the reloading)
            ("killed", kill),
            ("a frame redirected to a local file", lambda: self.add_frame(to_file)),
        ]
        line = "Voomi: the web process of window main crashed; loading the startup page again"
        for n, (what, act) in enumerate(cases, start=1):
            with self.subTest(what):
                self.assertTrue(self.web_processes(), "the program has a web process")
                reports = self.service.report_mark()
                mark = self.session.opened_mark()
                act()
                self.page.close()
                self.page = None
                # The startup page comes back and hands over to the app again.
                self.service.wait_for_report(lambda r: r.get("kind") == "page", timeout=60, after=reports)
                self.connect(OPTIONS.app_url)
                self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [])
                wait_until(lambda: self.log().count(line) == n, 30, "the log line")

        # From now on the app page holds a frame of another origin that ends the process on every
        # load; the main frame's own redirect to a file starts the run.
        killer = self.service.second_url("/hostile/redirect?to=" + q("file:///etc/passwd"))
        self.service.add_page("/app", "<!doctype html><title>Voomi</title><iframe src=%s></iframe>" % js(killer)[0])
        stopped = "Voomi: the web process of window main crashed, 3 times within 30 seconds; showing a notice " \
                  "instead of loading the page again"
        self.page.evaluate("location.href = %s; true" % js(to_file)[0])
        self.page.close()
        self.page = None
        wait_until(lambda: stopped in self.log(), 120, "the window to stop reloading")
        self.connect("app://localhost/index.html")
        self.page.wait_until("document.body.className === 'stopped'")
        shown = self.page.evaluate("""[...document.querySelectorAll('h1, p, button')]
            .filter(function (e) { return e.offsetParent !== null; }).map(function (e) { return e.textContent; })""")
        self.assertEqual(shown, ["Voomi stopped loading", "The page closed unexpectedly several times in a row.",
                                 "Try again"])

        # "Try again", once the app page is sound again, hands over to it.
        self.service.remove_page("/app")
        reports = self.service.report_mark()
        self.page.evaluate("document.getElementById('retry-stopped').click(); true")
        self.service.wait_for_report(lambda r: r.get("kind") == "page", timeout=60, after=reports)
        self.connect(OPTIONS.app_url)
        self.sentinel()
        self.assertEqual(self.log().count(stopped), 1)

    def test_a_page_that_stops_responding_is_ended_and_loaded_again(self):
        """A frame of another site, or the page itself, runs a script that never returns. Once the
        program has waited a few seconds for the page, it asks in a dialog of its own ("Wait",
        "Reload"); from then on a link or Reload ends the stuck web process and loads the page in
        a new one. These ends count like crashes: two more within the crash-loop guard's window
        make the window stop reloading."""
        self.start_program()
        handlers.register_program(self.session, OPTIONS.binary)
        window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        ended = "Voomi: the web process of window main stopped responding and was ended; loading the page again"
        title = "Voomi isn't responding"

        def stuck_dialog():
            dialog = self.session.wait_for_window(title, pid=self.program.pid, timeout=60)
            shown = self.texts_shown()
            for text in (title, "Wait", "Reload"):
                self.assertIn(text, shown)
            return dialog

        def closed(dialog):
            wait_until(lambda: dialog not in self.session.x11.client_windows(), 30, "the dialog closed")

        def page_loaded(href, reports):
            self.service.wait_for_report(lambda r: r.get("kind") == "page" and r.get("href") == href,
                                         timeout=60, after=reports)
            self.page.close()
            self.page = None
            self.connect(href)

        with self.subTest("a frame of another site; Ctrl+R, Wait, then a link"):
            reports = self.service.report_mark()
            self.add_frame(self.service.second_url("/hostile/spinner?tag=frame"))
            self.report("spinning", "frame", reports)
            self.session.activate(window)
            self.session.key("ctrl+r", window=window)  # waits behind the frame's script
            dialog = stuck_dialog()
            self.session.key("Escape", window=dialog)  # as "Wait"
            closed(dialog)
            reports = self.service.report_mark()
            done = self.session.run("gio", "open", "voomi://week", timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            page_loaded(OPTIONS.app_url + "/week", reports)
            self.assertEqual(self.log().count(ended), 1)

        with self.subTest("the page itself; a link, then the dialog's Reload"):
            self.page.evaluate("""fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'spinning',
                tag: 'page'})}).then(function () { setTimeout(function () { for (;;) {} }, 0); }), true""")
            self.service.wait_for_report(lambda r: r.get("kind") == "spinning" and r.get("tag") == "page",
                                         timeout=30)
            done = self.session.run("gio", "open", "voomi://month", timeout=60)  # waits behind the page
            self.assertEqual(done.returncode, 0, done.stderr)
            dialog = stuck_dialog()
            reports = self.service.report_mark()
            self.session.key("alt+r", window=dialog)
            closed(dialog)
            page_loaded(OPTIONS.app_url + "/month", reports)  # the page the window was showing by then
            self.assertEqual(self.log().count(ended), 2)

        with self.subTest("the ends count like crashes"):
            stopped = "times within 30 seconds; showing a notice instead of loading the page again"
            for _ in range(2):  # one more end is enough when the first end is still within the window
                if stopped in self.log():
                    break
                reports = self.service.report_mark()
                for pid in self.web_processes():
                    os.kill(pid, signal.SIGKILL)
                wait_until(lambda: stopped in self.log() or self.service.reports(after=reports), 60,
                           "the window to load again or to stop")
            self.assertIn(stopped, self.log(), "two kills after two ends by the program stop the reloading")

    def test_the_window_recovers_when_its_network_process_ends(self):
        """WebKit's network process, killed: the program notices, and loads the page again by
        itself; after that, Ctrl+R and a link load the page as before (the new network process
        trusts the local service's certificate as the first did)."""
        self.start_program()
        handlers.register_program(self.session, OPTIONS.binary)
        window = self.session.wait_for_window("Voomi", pid=self.program.pid)

        def page_loaded(href, reports):
            self.service.wait_for_report(lambda r: r.get("kind") == "page" and r.get("href") == href,
                                         timeout=60, after=reports)

        reports = self.service.report_mark()
        network = self.web_processes(b"WebKitNetworkProcess")
        self.assertTrue(network, "the program has a network process")
        for pid in network:
            os.kill(pid, signal.SIGKILL)
        page_loaded(OPTIONS.app_url, reports)
        wait_until(lambda: "Voomi: WebKit's network process ended; loading the pages again" in self.log(), 30,
                   "the log line")
        with self.subTest("Ctrl+R"):
            reports = self.service.report_mark()
            self.session.activate(window)
            self.session.key("ctrl+r", window=window)
            page_loaded(OPTIONS.app_url, reports)
        with self.subTest("a link"):
            reports = self.service.report_mark()
            done = self.session.run("gio", "open", "voomi://week", timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            page_loaded(OPTIONS.app_url + "/week", reports)

    def test_frames_ask_for_no_password_save_no_file_and_print_nothing(self):
        """A frame of another origin, or a page of another site over plain http, cannot put up a
        password dialog; no download is saved without the user choosing where (a frame's never
        is); a script dialog names the origin that raised it; a page's print() opens nothing."""
        self.start_program(http_port=inspector.free_port())
        service = self.service
        with self.subTest("a frame's password challenge is refused"):
            reports = service.report_mark()
            self.add_frame(service.second_url("/hostile/challenge?tag=frame"))
            self.report("challenged", "frame", reports)
        with self.subTest("so is a plain-http page's, which leaves the window"):
            mark = self.session.opened_mark()
            address = service.other_origin_url("/hostile/auth")
            self.page.evaluate("location.href = %s; true" % js(address))
            self.session.wait_for_opened(lambda u: u == address, after=mark)
        self.assertNotIn(AUTH_REALM, self.texts_shown())

        names = ("frame-link.txt", "frame-navigated.txt", "main-download.txt")
        with self.subTest("a frame's downloads are refused"):
            requests, reports = service.request_mark(), service.report_mark()
            self.add_frame(service.second_url("/hostile/downloader?tag=frame"))
            self.report("downloading", "frame", reports)
            service.wait_for_request(lambda r: "frame-navigated.txt" in r["path"], timeout=30, after=requests)
        with self.subTest("the main frame's download asks where to save it"):
            self.page.evaluate("location.href = %s; true" % js(service.url("/hostile/attachment?name=" + names[2])))
            dialog = self.session.wait_for_window("Save File", pid=self.program.pid)
            self.session.key("Escape", window=dialog)
            wait_until(lambda: dialog not in self.session.x11.client_windows(), 30, "the save dialog closed")
        with self.subTest("nothing was saved"):
            self.assertEqual(self.saved_files(*names), [])

        with self.subTest("a frame's alert() is titled with the frame's origin"):
            reports = service.report_mark()
            self.add_frame(service.second_url("/hostile/alerter?tag=frame"))
            second = urllib.parse.urlsplit(service.second_url("/")).netloc
            dialog = self.session.wait_for_window(second, pid=self.program.pid)
            shown = self.texts_shown()
            self.assertIn("A message from the frame", shown)
            self.assertNotIn("voomi-dialog", shown, "the page's text alone")
            self.session.key("Return", window=dialog)
            self.report("alerted", "frame", reports)
        with self.subTest("the app's confirm() is titled with the app's origin, and answered"):
            self.page.evaluate("setTimeout(function () { window.__answer = confirm('Sure?'); }, 0), true")
            app = urllib.parse.urlsplit(OPTIONS.app_url).netloc
            dialog = self.session.wait_for_window(app, pid=self.program.pid)
            self.session.key("Return", window=dialog)
            wait_until(lambda: self.page.evaluate("window.__answer") is True, 30, "the answer")

        with self.subTest("a frame's alert() kept after its document has gone shows nothing"):
            self.page.evaluate("""var f = document.createElement('iframe'); document.body.appendChild(f);
                f.onload = function () {
                  window.__kept = f.contentWindow.alert;
                  f.onload = function () { window.__moved = true; };
                  f.src = %s;
                };
                f.src = %s; true""" % js(service.second_url("/hostile/blank"), service.url("/hostile/blank")))
            wait_until(lambda: self.page.evaluate("window.__moved === true"), 30, "the frame moved on")
            windows = sorted(self.session.x11.client_windows())
            self.assertEqual(self.page.evaluate("window.__kept('Kept message'), 'returned'"), "returned")
            self.session.wm_round_trip()
            self.assertEqual(sorted(self.session.x11.client_windows()), windows)
            self.assertNotIn("Kept message", self.texts_shown())
        with self.subTest("print() opens nothing"):
            windows = sorted(self.session.x11.client_windows())
            reports = service.report_mark()
            self.add_frame(service.second_url("/hostile/printer?tag=frame"))
            self.report("printed", "frame", reports)
            self.page.evaluate("window.print(), true")
            self.session.wm_round_trip()
            self.assertEqual(sorted(self.session.x11.client_windows()), windows)
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_a_frame_that_floods_the_window_with_dialogs_is_answered_unseen(self):
        """A third-party frame calls alert() on a 250 ms timer, and each dialog is dismissed at
        once: three are shown, the rest are answered without a dialog (alert returns, confirm is
        false, prompt is null), and the program says so once. Once the frame has navigated, its
        new document's dialog shows again."""
        self.start_program()
        service = self.service
        second = urllib.parse.urlsplit(service.second_url("/")).netloc
        reports = service.report_mark()
        again = service.second_url("/hostile/alerter?tag=again")
        self.add_frame(service.second_url("/hostile/alert-flood?tag=flood&count=12&then=" + q(again)))
        shown = []

        def dismiss_until(kind, tag):
            def done():
                for dialog in self.session.find_windows(second, pid=self.program.pid):
                    if dialog not in shown:
                        shown.append(dialog)
                        self.session.key("Return", window=dialog)
                return [r for r in service.reports(after=reports) if r.get("kind") == kind and r.get("tag") == tag]
            return wait_until(done, 60, "the frame's %s report" % kind)[0]

        flooded = dismiss_until("flooded", "flood")
        self.assertEqual(len(shown), 3, "dialogs shown")
        self.assertEqual((flooded["alerts"], flooded["confirmed"], flooded["prompted"]), (12, False, None))
        silenced = [line for line in self.log().splitlines() if "dialogs within 10 seconds" in line]
        self.assertEqual(len(silenced), 1, silenced)
        self.assertIn(second, silenced[0])

        dismiss_until("alerted", "again")
        self.assertEqual(len(shown), 4, "the new document's dialog was shown")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_the_main_frame_leaves_before_its_request_is_sent(self):
        """A navigation of the main frame to another site (a link with a query, a form that posts,
        a redirect of the service, plain http of the service host) is handed to the desktop
        before the other site is asked for anything: it hears only from the browser."""
        self.start_program(http_port=inspector.free_port())
        service = self.service
        other = service.other_origin_url  # plain http on loopback: another site
        plain = "http://localhost:%d/plain?z=3" % service.http_port
        form = """var f = document.createElement('form'); f.method = 'post'; f.action = %s;
            var i = document.createElement('input'); i.name = 'secret'; i.value = 'in the body';
            f.appendChild(i); document.body.appendChild(f); f.submit()"""
        cases = [  # how, the address handed over
            ("a link with a query", "var a = document.createElement('a'); a.href = %s; document.body.appendChild(a);"
             " a.click()" % js(other("/linked?q=a%20b")), other("/linked?q=a%20b")),
            ("a form that posts", form % js(other("/posted?x=1")), other("/posted?x=1")),
            ("a redirect of the service",
             "location.href = %s" % js(service.url("/hostile/redirect?to=" + q(other("/redirected?y=2")))),
             other("/redirected?y=2")),
            ("plain http of the service host", "location.href = %s" % js(plain), plain),
        ]
        requests = service.request_mark()
        for how, script, opened in cases:
            with self.subTest(how):
                mark = self.session.opened_mark()
                self.page.evaluate(script + "; true")
                self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [opened])
        self.assertEqual([r["method"] + " " + r["path"] for r in service.request_log(after=requests)
                          if r["listener"] == "http"], [], "the other site heard nothing from the window")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_the_main_frame_leaves_first_whatever_its_frames_do(self):
        """Right after a navigation of the main frame to another site, and before its request
        goes out, the page sends two dozen frames to other sites: each of those navigations is
        put to the program too, and still the main frame's request (its query, its form's body)
        never reaches the other site; its address alone is handed to the desktop."""
        self.start_program(http_port=inspector.free_port())
        other = self.service.other_origin_url
        frames = """; frames.forEach(function (src) {
            var f = document.createElement('iframe'); f.src = src; document.body.appendChild(f); })"""
        cases = [  # how: script(target), in which `frames` follows the main frame's navigation
            ("a link with a query", "var a = document.createElement('a'); a.href = %s; document.body.appendChild(a);"
             " a.click()" + frames),
            # A form is submitted a moment later: the frames go with it.
            ("a form that posts", "var f = document.createElement('form'); f.method = 'post'; f.action = %s;"
             " var i = document.createElement('input'); i.name = 'secret'; i.value = 'the-body';"
             " f.appendChild(i); document.body.appendChild(f); f.submit();"
             " var holders = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23]"
             ".map(function () { var g = document.createElement('iframe'); document.body.appendChild(g); return g; });"
             " holders.forEach(function (g, k) { g.contentWindow.location.href = frames[k]; })"),
        ]
        requests = self.service.request_mark()
        for attempt in range(3):
            for how, script in cases:
                with self.subTest(how, attempt=attempt):
                    target = other("/left-%d?secret=the-query" % attempt)
                    sent = ["%s/frame-%d-%d" % (other(""), attempt, k) for k in range(24)]
                    mark = self.session.opened_mark()
                    self.page.evaluate("(function (frames) { %s; return true; })(%s)"
                                       % (script % js(target), js(sent)[0]))
                    self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [target])
                    self.page.evaluate("document.querySelectorAll('iframe').forEach(function (f) { f.remove(); }),"
                                       " true")
        reached = [r["method"] + " " + r["path"] + " " + r["body"] for r in self.service.request_log(after=requests)
                   if r["listener"] == "http" and "secret" in r["path"] + r["body"]]
        self.assertEqual(reached, [], "the other site heard nothing of the main frame's requests")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the app page stayed")

    def test_names_and_strings_cross_unaltered(self):
        self.start_program()
        cases = [  # name, arguments, the reply, the address handed over
            ("open_url\u0000ignored", {"url": "https://example.com/a"},
             {"error": NOT_ALLOWED % "open_url\u0000ignored"}, None),
            ("open\ud800_url", {"url": "https://example.com/a"}, {"error": NOT_ALLOWED % "open\ufffd_url"}, None),
            ("\udc00", {}, {"error": NOT_ALLOWED % "\ufffd"}, None),
            ("open_url", {"url": "https://example.com/\ud800"},
             {"error": "invalid args `url` for command `open_url`: invalid value: string with a lone surrogate "
                       "`\\ud800`, expected text that UTF-8 can represent"}, None),
            ("open_url", {"url": "https://example.com/a\u0000b"}, {"ok": None}, "https://example.com/a%00b"),
            ("open_url", {"url": "https://example.com/\U0001f600"}, {"ok": None}, "https://example.com/%F0%9F%98%80"),
        ]
        for name, args, reply, opened in cases:
            with self.subTest(name=name, args=args):
                mark = self.session.opened_mark()
                # Lone surrogates survive neither Python's JSON nor the inspector: the page builds them.
                expression = CALL % (json.dumps(name, ensure_ascii=True), json.dumps(args, ensure_ascii=True))
                got = self.page.evaluate("(%s).then(function (r) { return JSON.stringify(r); })" % expression)
                self.assertEqual(json.loads(got), reply)
                self.assertEqual(self.session.opened_before(self.sentinel(), after=mark), [opened] if opened else [])


if __name__ == "__main__":
    main()
