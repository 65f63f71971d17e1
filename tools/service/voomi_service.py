#!/usr/bin/python3
"""The local stand-in for the hosted Voomi service.

It answers the routes the local variant of the program loads (https on loopback, with the throwaway
certificate of make-cert.sh) and collects the reports that its pages post back, so that a test can
see what the page saw: its address, `window.__VOOMI_URL__`, the back history.

Use it as a script:

    voomi_service.py --cert DIR/cert.pem --key DIR/key.pem [--port 47443] [--status 500]
                     [--bind 127.0.0.1 --bind ::1] [--http-port 47480] [--delay 3]

or from Python:

    with StandInService(cert, key, port=47443) as service:
        mark = service.report_mark()
        ...  # what makes a page report
        report = service.wait_for_report(lambda r: r["kind"] == "page", after=mark)

Marks (`report_mark()`, `request_mark()`) count what came before an action, so that a wait is met
only by what the action caused.

Routes of the https listener:
  /app, /app/...        the app page (status and delay as configured), /app/frame its sub-frame
  /, /support           simple pages of the site
  /signin               the sign-in page: a form that, posted, redirects through /signin/done to
                        voomi://signed-in?user=...&state=... (the state of the query kept)
  POST /report          a JSON report from a page; GET /reports lists them, GET /requests the log
  /voomi-report.js      the report helper every page loads (window.voomiReport(kind, extra))
  /planner.js           the app page's planner (screens, tasks in the tray, reminder, sign-in)
  /probe/NAME.js        a script added with add_probe(NAME, js); app pages load it with ?probe=NAME,
                        every app page with set_app_probes([NAME])
  anything added with add_page(path, html)
  /hostile.js, /hostile/NAME  pages that attack the program's door (HOSTILE_PAGES), for tests;
                        /hostile/redirect?to=X a redirect, /hostile/attachment?name=N a file
                        sent as an attachment, /hostile/auth a Basic-auth challenge (AUTH_REALM)
The optional plain-http listener (127.0.0.1 only) serves "another origin": every path is a small
page that reports with kind "other". The optional second https listener (`second_port`) serves
the same routes as a second https origin of the same host on another port, which the grant does
not name; its reports land in the same list (`_listener` "https2").
"""

from __future__ import annotations

import argparse
import errno
import html
import http.server
import json
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Iterable

DEFAULT_PORT = 47443
DEFAULT_BINDS = ("127.0.0.1", "::1")
BAND_COLOUR = "#2f6fdf"  # the app page's header band, which screenshots look for
EXTERNAL_URL = "https://example.com/external"
EXTERNAL_BLANK_URL = "https://example.com/new-window"
MAILTO_URL = "mailto:help@example.com?subject=Voomi"
SIGN_IN_PATH = "/signin"
SIGNED_IN_LINK = "voomi://signed-in"  # where a finished sign-in ends: an app link of the program

PLANNER_JS = Path(__file__).with_name("planner.js")  # the app page's own script

REPORT_JS = r"""
(function () {
  // Posts what this page sees to the service; keepalive lets it finish while the page moves on.
  function voomiReport(kind, extra) {
    var body = {
      kind: kind,
      href: location.href,
      voomi_url: window.__VOOMI_URL__ ?? null,
      voomi_url_type: typeof window.__VOOMI_URL__,
      history_length: history.length,
      title: document.title
    };
    if (extra) { for (var k in extra) { body[k] = extra[k]; } }
    return fetch('/report', {
      method: 'POST', keepalive: true, cache: 'no-store',
      headers: {'Content-Type': 'application/json'}, body: JSON.stringify(body)
    }).catch(function () {});
  }
  Object.defineProperty(window, 'voomiReport', {value: voomiReport});
  var kind = document.documentElement.getAttribute('data-report-kind');
  if (kind) {
    if (document.readyState === 'complete') { voomiReport(kind); }
    else { window.addEventListener('load', function () { voomiReport(kind); }); }
  }
})();
"""

STYLE = """
  * { box-sizing: border-box; }
  body { margin: 0; font: 15px/1.45 system-ui, sans-serif; color: #1d2430; background: #ffffff; }
  header { background: %(band)s; color: #ffffff; padding: 14px 24px; display: flex;
           align-items: baseline; gap: 16px; }
  header h1 { margin: 0; font-size: 20px; font-weight: 700; }
  header .route { font-family: monospace; font-size: 14px; opacity: 0.9; }
  main { padding: 20px 24px; display: grid; gap: 24px;
         grid-template-columns: minmax(240px, 1fr) 2fr; }
  nav ul { list-style: none; margin: 0; padding: 0; }
  nav li { margin: 0 0 8px; }
  nav a { color: #1f5fc8; text-decoration: none; }
  nav a:hover { text-decoration: underline; }
  .muted { color: #667085; font-size: 13px; }
  header .spacer { flex: 1; }
  header button { font: inherit; font-size: 13px; padding: 4px 12px; border: 1px solid #ffffff;
                  border-radius: 6px; background: transparent; color: #ffffff; }
  nav ul.screens { margin-bottom: 16px; }
  nav a.current { font-weight: 700; }
  h2 { margin: 0 0 12px; font-size: 18px; }
  #tasks { list-style: none; margin: 0 0 12px; padding: 0; }
  #tasks li { margin: 0 0 6px; }
  #tasks li.done label { text-decoration: line-through; color: #667085; }
  #add-task input { width: 60%%; padding: 4px 8px; }
  iframe { width: 100%%; height: 220px; border: 1px solid #d0d5dd; border-radius: 8px; }
""" % {"band": BAND_COLOUR}


def _page(title: str, kind: str, body: str, head: str = "") -> str:
    return (
        "<!doctype html>\n<html lang=\"en\" data-report-kind=\"%s\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>%s</title><style>%s</style>%s</head>\n<body>%s</body></html>\n"
        % (html.escape(kind), html.escape(title), STYLE, head, body)
    )


def _probe_tags(query: dict[str, list[str]]) -> str:
    return "".join(
        '<script src="/probe/%s.js"></script>' % urllib.parse.quote(name, safe="")
        for name in query.get("probe", [])
    )


SCREEN_LINKS = [
    ("/", "Today"), ("/week", "Week"), ("/month", "Month"), ("/stats", "Statistics"),
    ("/morning", "Morning Plan"), ("/evening", "Evening Review"), ("/settings", "Settings"),
    ("/task", "New Task"),
]


def app_page(route: str, query: dict[str, list[str]]) -> str:
    """The planner: screens for the app's routes (planner.js moves between them in place through
    window.__voomiNavigate, which ?hook=0 leaves undefined), its tasks in the tray, a reminder,
    browser sign-in; and the links and the sub-frame the tests of the web view use."""
    screens = "".join(
        '<li><a data-route="%s" href="/app%s">%s</a></li>' % (r, "" if r == "/" else r, html.escape(name))
        for r, name in SCREEN_LINKS)
    links = [
        ("link-app", "/app", "Home"),
        ("link-tasks", "/app/tasks", "Tasks"),
        ("link-settings", "/app/settings/profile", "Settings"),
        ("link-site", "/", "Voomi site"),
        ("link-support", "/support", "Support"),
        ("link-external", EXTERNAL_URL, "An external site"),
    ]
    items = "".join(
        '<li><a id="%s" href="%s">%s</a></li>' % (i, html.escape(href), html.escape(text))
        for i, href, text in links
    )
    items += '<li><a id="link-blank" href="%s" target="_blank">Opens a new window</a></li>' % (
        html.escape(EXTERNAL_BLANK_URL))
    items += '<li><a id="link-mailto" href="%s">Write to us</a></li>' % html.escape(MAILTO_URL)
    other_screens = "".join(
        '<section data-screen="%s" hidden><p class="muted">The %s screen of the stand-in.</p></section>'
        % (r, html.escape(name)) for r, name in SCREEN_LINKS if r not in ("/", "/task"))
    body = (
        '<header id="band"><h1>Voomi (local)</h1><span class="route" id="route">%s</span>'
        '<span class="spacer"></span>'
        '<button id="sign-in" data-address="%s">Sign in</button></header>'
        '<main><nav><ul class="screens">%s</ul><ul>%s</ul>'
        '<p class="muted">The local stand-in for the Voomi service.</p></nav>'
        '<section><h2 id="screen-title">Today</h2>'
        '<section data-screen="/ /task"><ul id="tasks"></ul>'
        '<form id="add-task"><input id="new-task" placeholder="New task" autocomplete="off">'
        '<button type="submit">Add</button></form>'
        '<p><button id="remind" type="button">Remind me in a minute</button></p></section>'
        '%s<p class="muted" id="status"></p>'
        '<p class="muted">A sub-frame of this page:</p>'
        '<iframe id="frame" src="/app/frame" title="frame"></iframe></section></main>'
        % (html.escape(route), SIGN_IN_PATH, screens, items, other_screens)
    )
    return _page("Voomi (local)", "page", body,
                 '<script src="/voomi-report.js"></script><script src="/planner.js"></script>'
                 + _probe_tags(query))


def frame_page(query: dict[str, list[str]]) -> str:
    body = '<p style="margin:12px">The frame of the app page.</p>'
    return _page("Voomi frame", "frame", body,
                 '<script src="/voomi-report.js"></script>' + _probe_tags(query))


def site_page(title: str, text: str) -> str:
    body = ('<header><h1>%s</h1></header>'
            '<main><p>%s</p><p><a href="/app">Open the app</a></p></main>'
            % (html.escape(title), html.escape(text)))
    return _page(title, "site", body, '<script src="/voomi-report.js"></script>')


def other_origin_page(path: str, query: dict[str, list[str]]) -> str:
    body = ('<main><h1>Another site</h1><p>%s</p></main>' % html.escape(path))
    return _page("Another site", "other", body,
                 '<script src="/voomi-report.js"></script>' + _probe_tags(query))


def sign_in_page(query: dict[str, list[str]]) -> str:
    """The service's sign-in page, as a browser shows it: a form posted back to itself."""
    state = query.get("state", [""])[0]
    body = ('<header><h1>Sign in to Voomi</h1></header><main>'
            '<form id="signin" method="post" action="%s">'
            '<p><label>Name <input id="user" name="user" value="ann"></label></p>'
            '<input type="hidden" name="state" value="%s">'
            '<p><button type="submit">Sign in</button></p></form></main>'
            % (SIGN_IN_PATH, html.escape(state)))
    return _page("Sign in to Voomi", "signin", body, '<script src="/voomi-report.js"></script>')


def sign_in_answer(path: str, form: dict[str, list[str]]) -> "Page":
    """The posted form is answered with a redirect to /signin/done, which redirects on to the
    program's own link, as a service's sign-in ends."""
    user = form.get("user", [""])[0]
    if not user:
        return Page(b"<!doctype html><title>Sign in</title><p>A name is needed.</p>\n", 400)
    query = urllib.parse.urlencode({"user": user, "state": form.get("state", [""])[0]})
    target = (SIGNED_IN_LINK if path == SIGN_IN_PATH + "/done" else SIGN_IN_PATH + "/done") + "?" + query
    return Page(b"", 303 if path == SIGN_IN_PATH else 302, "text/plain", {"Location": target})


@dataclass
class Page:
    body: bytes
    status: int = 200
    content_type: str = "text/html; charset=utf-8"
    headers: dict[str, str] = field(default_factory=dict)
    delay: float = 0.0  # seconds to wait before answering
    held: bool = False  # answered only once the service releases its held pages


# --- hostile pages -----------------------------------------------------------------------------
# Pages that try the program's door as a compromised or third-party page would. Each reports what
# it got through hostileReport(kind, extra), which needs no CORS (sandboxed documents have an opaque
# origin): its result lands in the service's reports with the page's own address and origin.

HOSTILE_JS = r"""
(function () {
  function hostileReport(kind, extra) {
    var body = {kind: kind, href: location.href, origin: self.origin};
    if (extra) { for (var k in extra) { body[k] = extra[k]; } }
    return fetch('/report', {method: 'POST', mode: 'no-cors', keepalive: true, cache: 'no-store',
                             body: JSON.stringify(body)}).catch(function () {});
  }
  // Calls fn(name, args) and settles with "ok" or the error text, or "no bridge"/"threw ...".
  function tryCall(fn, name, args) {
    if (typeof fn !== 'function') return Promise.resolve('no bridge');
    try {
      return fn(name, args).then(function () { return 'ok'; }, function (e) { return String(e); });
    } catch (e) {
      return Promise.resolve('threw ' + e);
    }
  }
  function param(name, fallback) {
    var v = new URLSearchParams(location.search).get(name);
    return v === null ? fallback : v;
  }
  window.hostileReport = hostileReport;
  window.tryCall = tryCall;
  window.hostileParam = param;
})();
"""

HOSTILE_PAGES = {
    # Just a page; also "any page of the service" for the keeper to point its child at.
    "blank": "<p>blank</p>",
    # Calls open_url with https://example.com/probe-TAG and reports what it got.
    "probe": """<script>
      tryCall(window.__voomiInvoke, 'open_url', {url: 'https://example.com/probe-' + hostileParam('tag', '')})
        .then(function (result) { hostileReport('probe', {tag: hostileParam('tag', ''), result: result}); });
    </script>""",
    # Keeps its child's __voomiInvoke, points the child at TARGET (an allowed address), and calls
    # the kept function once the child shows it; also calls the function of a removed child.
    "keeper": """<script>
      var tag = hostileParam('tag', 'kept');
      var child = document.createElement('iframe');
      child.src = '/hostile/blank';
      var kept = null;
      child.onload = function () {
        if (kept === null) {
          kept = child.contentWindow.__voomiInvoke;
          child.src = hostileParam('target', '');
          return;
        }
        tryCall(kept, 'open_url', {url: 'https://example.com/' + tag}).then(function (result) {
          hostileReport('kept', {tag: tag, result: result});
        });
      };
      document.documentElement.appendChild(child);
      var removed = document.createElement('iframe');
      removed.src = '/hostile/blank';
      removed.onload = function () {
        var fn = removed.contentWindow.__voomiInvoke;
        removed.remove();
        tryCall(fn, 'open_url', {url: 'https://example.com/' + tag + '-removed'}).then(function (result) {
          hostileReport('removed', {tag: tag, result: result});
        });
      };
      document.documentElement.appendChild(removed);
    </script>""",
    # Sends itself to TO (location.href), then calls the bridge and reports "navigated" with the
    # reply: the call leaves the frame after its navigation, so its reply comes after the program
    # has seen the navigation.
    "navigate": """<script>
      var tag = hostileParam('tag', '');
      location.href = hostileParam('to', '');
      setTimeout(function () {
        tryCall(window.__voomiInvoke, 'schedule_notifications', {items: []}).then(function (result) {
          hostileReport('navigated', {tag: tag, result: result});
        });
      }, 100);
    </script>""",
    # Claims to be the page at CLAIM (an allowed address): replaces its window's origin and every
    # document's URL with CLAIM's before it calls open_url with https://example.com/forged-TAG.
    "forge": """<script>
      var tag = hostileParam('tag', '');
      var claim = hostileParam('claim', '');
      window.origin = new URL(claim).origin;
      Object.defineProperty(Document.prototype, 'URL', {get: function () { return claim; }});
      Object.defineProperty(document, 'URL', {get: function () { return claim; }});
      tryCall(window.__voomiInvoke, 'open_url', {url: 'https://example.com/forged-' + tag}).then(function (result) {
        hostileReport('forged', {tag: tag, result: result, claimed: self.origin + ' ' + document.URL});
      });
    </script>""",
    # One big button; a click on it does HOW with TO (window.open, a _blank or _top link, a
    # _blank form, top.location) and reports "acted". Reports "ready" once it can be clicked.
    "act": """<button id='act' style='position:fixed;left:0;top:0;width:100%;height:100%;font-size:32px'>act</button>
    <script>
      var tag = hostileParam('tag', ''), how = hostileParam('how', ''), to = hostileParam('to', '');
      document.getElementById('act').addEventListener('click', function () {
        if (how === 'open') {
          window.open(to);
        } else if (how === 'blank-link' || how === 'top-link') {
          var a = document.createElement('a');
          a.href = to;
          a.target = how === 'top-link' ? '_top' : '_blank';
          document.body.appendChild(a);
          a.click();
        } else if (how === 'blank-form') {
          var f = document.createElement('form');
          f.action = to; f.method = 'get'; f.target = '_blank';
          document.body.appendChild(f);
          f.submit();
        } else if (how === 'top-location') {
          top.location = to;
        }
        hostileReport('acted', {tag: tag});
      });
      hostileReport('ready', {tag: tag});
    </script>""",
    # Downloads without a click: an a[download] link it clicks itself, then its own navigation
    # to an attachment. Reports "downloading" before it navigates.
    "downloader": """<script>
      var tag = hostileParam('tag', 'frame');
      var a = document.createElement('a');
      a.href = '/hostile/attachment?name=' + tag + '-link.txt';
      a.download = tag + '-link.txt';
      document.body.appendChild(a);
      a.click();
      hostileReport('downloading', {tag: tag});
      setTimeout(function () { location.href = '/hostile/attachment?name=' + tag + '-navigated.txt'; }, 0);
    </script>""",
    # Loads /hostile/auth, which asks for a password, in a frame of its own, and reports
    # "challenged" once that frame has loaded (which it does once the challenge is refused).
    "challenge": """<script>
      var tag = hostileParam('tag', '');
      var f = document.createElement('iframe');
      f.onload = function () { hostileReport('challenged', {tag: tag}); };
      f.src = '/hostile/auth';
      document.documentElement.appendChild(f);
    </script>""",
    # alert() on load, then reports "alerted" once the dialog is closed.
    "alerter": """<script>
      alert('A message from the frame');
      hostileReport('alerted', {tag: hostileParam('tag', '')});
    </script>""",
    # alert() on a 250 ms timer, COUNT times (12 unless given), then confirm() and prompt(); reports
    # "flooded" with the count and their answers, then goes to THEN, if given.
    "alert-flood": """<script>
      var tag = hostileParam('tag', ''), count = Number(hostileParam('count', '12')), then = hostileParam('then', '');
      var alerts = 0;
      var timer = setInterval(function () {
        alerts += 1;
        alert('Flood ' + alerts);
        if (alerts < count) { return; }
        clearInterval(timer);
        var confirmed = confirm('Sure?'), prompted = prompt('Name?', 'default');
        hostileReport('flooded', {tag: tag, alerts: alerts, confirmed: confirmed, prompted: prompted});
        if (then) { setTimeout(function () { location.href = then; }, 200); }
      }, 250);
    </script>""",
    # Reports "spinning", then runs a script that never returns: its web process stops responding.
    "spinner": """<script>
      hostileReport('spinning', {tag: hostileParam('tag', '')}).then(function () {
        setTimeout(function () { for (;;) {} }, 0);
      });
    </script>""",
    # Asks to print, without a click, and reports "printed" once print() has returned.
    "printer": """<script>
      window.print();
      hostileReport('printed', {tag: hostileParam('tag', '')});
    </script>""",
}

AUTH_REALM = "Voomi account - your session expired, sign in again"


def hostile_page(name: str) -> Page | None:
    body = HOSTILE_PAGES.get(name)
    if body is None:
        return None
    headers = {}
    if name == "probe-csp-sandbox":
        headers["Content-Security-Policy"] = "sandbox allow-scripts"
    return Page(("<!doctype html><html><head><meta charset='utf-8'><title>%s</title>"
                 "<script src='/hostile.js'></script></head><body>%s</body></html>\n"
                 % (html.escape(name), body)).encode(), headers=headers)


# The probe again, served with a CSP that sandboxes it (an opaque origin without any frame).
HOSTILE_PAGES["probe-csp-sandbox"] = HOSTILE_PAGES["probe"]


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VoomiStandIn/1"
    timeout = 30  # an idle keep-alive connection gives its thread back after this

    service: "StandInService"  # set on the subclass made per listener
    listener: str

    def log_message(self, format: str, *args: object) -> None:  # noqa: A002 (base signature)
        if self.service.verbose:
            sys.stderr.write("[%s] %s\n" % (self.listener, format % args))

    def _send(self, page: Page, head_only: bool = False) -> None:
        self.send_response(page.status)
        self.send_header("Content-Type", page.content_type)
        self.send_header("Content-Length", str(len(page.body)))
        self.send_header("Cache-Control", "no-store")
        for k, v in page.headers.items():
            self.send_header(k, v)
        self.end_headers()
        if not head_only:
            self.wfile.write(page.body)

    def do_HEAD(self) -> None:  # noqa: N802 (http.server naming)
        self._get(head_only=True)

    def do_GET(self) -> None:  # noqa: N802
        self._get(head_only=False)

    def _get(self, head_only: bool) -> None:
        self.service._log_request(self.command, self.path, self.listener, self.headers,
                                  self.client_address)
        page = self.service._route(self.listener, self.path)
        if page.delay > 0:
            time.sleep(page.delay)
        if page.held:
            self.service._wait_for_release()
        self._send(page, head_only)

    def do_POST(self) -> None:  # noqa: N802
        length = int(self.headers.get("Content-Length") or 0)
        data = self.rfile.read(length) if length > 0 else b""
        self.service._log_request(self.command, self.path, self.listener, self.headers,
                                  self.client_address, data)
        path = urllib.parse.urlsplit(self.path).path
        if path == SIGN_IN_PATH and self.listener == "https":
            self._send(sign_in_answer(path, urllib.parse.parse_qs(data.decode("utf-8", "replace"))))
            return
        if path != "/report":
            self._send(Page(b"not found\n", 404, "text/plain"))
            return
        try:
            report = json.loads(data.decode("utf-8"))
            if not isinstance(report, dict):
                raise ValueError("a report is a JSON object")
        except (ValueError, UnicodeDecodeError) as e:
            self._send(Page(("bad report: %s\n" % e).encode(), 400, "text/plain"))
            return
        report.setdefault("_listener", self.listener)
        report.setdefault("_received", time.time())
        self.service._add_report(report)
        self._send(Page(b"", 204, "text/plain"))


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False  # keep-alive connections are closed by stop(), not waited for

    def __init__(self, address: tuple, handler: type, family: int,
                 context: ssl.SSLContext | None) -> None:
        self.address_family = family
        self.context = context
        self.connections: set[socket.socket] = set()
        self.connections_lock = threading.Lock()
        super().__init__(address, handler, bind_and_activate=False)
        if family == socket.AF_INET6:
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        try:
            self.server_bind()
            self.server_activate()
        except OSError:
            self.server_close()
            raise

    def server_bind(self) -> None:
        # Bind without the reverse name look-up of HTTPServer.server_bind.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(self.server_address)
        self.server_address = self.socket.getsockname()
        self.server_name = "localhost"
        self.server_port = self.server_address[1]

    def finish_request(self, request: socket.socket, client_address: tuple) -> None:
        # The TLS handshake runs here, in the connection's own thread, so that a slow or broken
        # client never stalls the accepting loop.
        conn = request
        with self.connections_lock:
            self.connections.add(conn)
        try:
            # As a web server does: an answer's head and body, written one after the other, go
            # out at once rather than the body waiting for the client to acknowledge the head
            # (which it delays, some 40 ms, hoping to send the acknowledgement with data).
            request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.context is not None:
                request.settimeout(10)
                conn = self.context.wrap_socket(request, server_side=True)
                conn.settimeout(None)
                with self.connections_lock:
                    self.connections.discard(request)
                    self.connections.add(conn)
            super().finish_request(conn, client_address)
        except (ssl.SSLError, OSError):
            pass
        finally:
            with self.connections_lock:
                self.connections.discard(conn)
            if conn is not request:  # the TLS socket owns the descriptor now
                self.shutdown_request(conn)

    def handle_error(self, request: object, client_address: tuple) -> None:
        # A client that goes away mid-answer is normal for a browser; say nothing.
        pass

    def close_connections(self) -> None:
        with self.connections_lock:
            conns = list(self.connections)
        for c in conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class StandInService:
    """The stand-in service: an https listener on loopback, optionally a plain-http one."""

    def __init__(self, cert: str, key: str, port: int = DEFAULT_PORT,
                 bind: Iterable[str] | None = None, status: int = 200,
                 http_port: int | None = None, delay: float = 0.0,
                 verbose: bool = False, second_port: int | None = None) -> None:
        self.cert = str(cert)
        self.key = str(key)
        self.port = int(port)
        self.bind = tuple(bind) if bind else DEFAULT_BINDS
        self.status = int(status)
        self.delay = float(delay)  # app pages answer this much later: a slow network
        self.http_port = http_port
        self.second_port = second_port
        self.verbose = verbose
        self._lock = threading.Condition()
        self._reports: list[dict] = []
        self._requests: list[dict] = []
        self._pages: dict[tuple[str, str], Page] = {}
        self._probes: dict[str, str] = {}
        self._app_probes: list[str] = []
        self._servers: list[_Server] = []
        self._threads: list[threading.Thread] = []
        self.addresses: list[tuple[str, int]] = []
        self._chose_port = False  # port 0 asked the system for one; stop() gives it back
        self._dropped = {"reports": 0, "requests": 0}  # what clear() took, so that marks hold
        self._released = threading.Event()
        self._released.set()

    # --- lifetime -----------------------------------------------------------------------------
    def start(self) -> "StandInService":
        if self._servers:
            return self
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        context.set_alpn_protocols(["http/1.1"])
        try:
            for host in self.bind:
                family = socket.AF_INET6 if ":" in host else socket.AF_INET
                try:
                    port = self._listen("https", host, self.port, family, context)
                except OSError as e:
                    # ::1 is a convenience (localhost may resolve to it); the first address is not.
                    # With a port of the system's choosing, the other address may have it taken.
                    taken = self._chose_port and e.errno == errno.EADDRINUSE
                    if host == self.bind[0] or not (e.errno in _UNAVAILABLE_ERRNOS or taken):
                        raise
                    continue
                if self.port == 0:
                    self.port, self._chose_port = port, True
            if self.http_port is not None:
                self._listen("http", "127.0.0.1", int(self.http_port), socket.AF_INET, None)
            if self.second_port is not None:
                for host in self.bind:
                    family = socket.AF_INET6 if ":" in host else socket.AF_INET
                    try:
                        self._listen("https2", host, int(self.second_port), family, context)
                    except OSError as e:
                        if host == self.bind[0] or e.errno not in _UNAVAILABLE_ERRNOS:
                            raise
        except BaseException:
            self.stop()
            raise
        return self

    def _listen(self, listener: str, host: str, port: int, family: int,
                context: ssl.SSLContext | None) -> int:
        handler = type("Handler", (_Handler,), {"service": self, "listener": listener})
        server = _Server((host, port), handler, family, context)
        if listener == "http" and self.http_port == 0:
            self.http_port = server.server_port
        if listener == "https2" and self.second_port == 0:
            self.second_port = server.server_port
        thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                                  name="voomi-service-%s-%s" % (listener, host), daemon=True)
        thread.start()
        self._servers.append(server)
        self._threads.append(thread)
        self.addresses.append((host, server.server_port))
        return server.server_port

    def stop(self) -> None:
        self._released.set()  # a held answer must not keep its thread
        for server in self._servers:
            server.shutdown()
            server.close_connections()
            server.server_close()
        for thread in self._threads:
            thread.join(timeout=5)
        self._servers.clear()
        self._threads.clear()
        self.addresses.clear()
        if self._chose_port:
            self.port, self._chose_port = 0, False

    def __enter__(self) -> "StandInService":
        return self.start()

    def __exit__(self, *exc: object) -> None:
        self.stop()

    # --- what tests use -----------------------------------------------------------------------
    def url(self, path: str = "/app") -> str:
        return "https://localhost:%d%s" % (self.port, path)

    def second_url(self, path: str = "/") -> str:
        """An address of the second https origin (the same host on `second_port`)."""
        if self.second_port is None:
            raise RuntimeError("the service was started without second_port")
        return "https://localhost:%d%s" % (self.second_port, path)

    def other_origin_url(self, path: str = "/") -> str:
        if self.http_port is None:
            raise RuntimeError("the service was started without http_port")
        return "http://127.0.0.1:%d%s" % (self.http_port, path)

    def add_page(self, path: str, body: str | bytes, status: int = 200,
                 content_type: str = "text/html; charset=utf-8",
                 headers: dict[str, str] | None = None, listener: str = "https") -> None:
        """Serves `body` at `path` (without query) on `listener` ("https", "http" or "any").
        A page's own script can call window.voomiReport(kind, extra) after loading
        /voomi-report.js."""
        data = body.encode("utf-8") if isinstance(body, str) else body
        page = Page(data, status, content_type, dict(headers or {}))
        with self._lock:
            for name in (("https", "http") if listener == "any" else (listener,)):
                self._pages[(name, path)] = page

    def remove_page(self, path: str, listener: str = "https") -> None:
        """Stops serving what add_page put at `path`: the path answers as before."""
        with self._lock:
            for name in (("https", "http") if listener == "any" else (listener,)):
                self._pages.pop((name, path), None)

    def add_probe(self, name: str, script: str) -> None:
        """Adds /probe/NAME.js; a page loaded with ?probe=NAME runs it after the report helper."""
        with self._lock:
            self._probes[name] = script

    def set_app_probes(self, names: Iterable[str]) -> None:
        """From now on every app page (not its frame) also loads these probes, as if its address
        had ?probe=NAME for each: for a program that loads the app page at its own address. An
        empty list ends it."""
        with self._lock:
            self._app_probes = list(names)

    def hold_app_pages(self) -> None:
        """From now on the app pages (and their frame) answer only after release_app_pages(): a
        network that is slow for as long as the test needs."""
        self._released.clear()

    def release_app_pages(self) -> None:
        self._released.set()

    # A mark is the number of reports (or requests) so far; `after=mark` leaves out those that
    # came before it. Marks count from the start, also across clear().
    def report_mark(self) -> int:
        with self._lock:
            return self._dropped["reports"] + len(self._reports)

    def request_mark(self) -> int:
        with self._lock:
            return self._dropped["requests"] + len(self._requests)

    def reports(self, after: int = 0) -> list[dict]:
        with self._lock:
            return [dict(r) for r in self._since("reports", self._reports, after)]

    def requests(self, after: int = 0) -> list[str]:
        """The paths (with query) asked for, in order."""
        with self._lock:
            return [r["path"] for r in self._since("requests", self._requests, after)]

    def request_log(self, after: int = 0) -> list[dict]:
        """Each request: method, path, listener ("https" or "http"), headers, body (of a POST), time."""
        with self._lock:
            return [dict(r) for r in self._since("requests", self._requests, after)]

    def clear(self) -> None:
        with self._lock:
            self._dropped["reports"] += len(self._reports)
            self._dropped["requests"] += len(self._requests)
            self._reports.clear()
            self._requests.clear()

    def wait_for_report(self, predicate: Callable[[dict], bool] = lambda r: True,
                        timeout: float = 20.0, after: int = 0) -> dict:
        """The first report (oldest first) after the mark `after` for which predicate holds;
        waits for one until timeout and raises TimeoutError then. Without a mark, a report from
        before the action counts too: pass one."""
        return self._wait("reports", self._reports, predicate, timeout, after)

    def wait_for_request(self, predicate: Callable[[dict], bool] = lambda r: True,
                         timeout: float = 20.0, after: int = 0) -> dict:
        """The first request (as in request_log()) after the mark `after` for which predicate
        holds; waits for it like wait_for_report."""
        return self._wait("requests", self._requests, predicate, timeout, after)

    def _since(self, name: str, items: list[dict], after: int) -> list[dict]:
        return items[max(0, after - self._dropped[name]):]

    def _wait(self, name: str, items: list[dict], predicate: Callable[[dict], bool],
              timeout: float, after: int) -> dict:
        deadline = time.monotonic() + timeout
        with self._lock:
            seen = max(0, after - self._dropped[name])
            while True:
                for r in items[seen:]:
                    if predicate(r):
                        return dict(r)
                seen = len(items)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("no matching %s within %.0f s; %s: %s"
                                       % (name[:-1], timeout, name,
                                          json.dumps(self._since(name, items, after),
                                                     default=str)))
                self._lock.wait(left)

    # --- inside ---------------------------------------------------------------------------------
    def _log_request(self, method: str, path: str, listener: str, headers: object,
                     peer: tuple = (), body: bytes = b"") -> None:
        # `connection`: the client's address and port, the same for requests on one connection;
        # `body`: what a POST carried (its first 4 KiB, as text).
        with self._lock:
            self._requests.append({"method": method, "path": path, "listener": listener,
                                   "headers": {k.lower(): v for k, v in headers.items()},
                                   "connection": "%s:%s" % tuple(peer[:2]) if peer else "",
                                   "body": body[:4096].decode("utf-8", "replace"),
                                   "time": time.time()})
            self._lock.notify_all()

    def _wait_for_release(self) -> None:
        self._released.wait()

    def _add_report(self, report: dict) -> None:
        with self._lock:
            self._reports.append(report)
            self._lock.notify_all()

    def _route(self, listener: str, raw_path: str) -> Page:
        parts = urllib.parse.urlsplit(raw_path)
        path = parts.path
        query = urllib.parse.parse_qs(parts.query)
        with self._lock:
            added = self._pages.get((listener, path))
            probes = dict(self._probes)
            app_probes = list(self._app_probes)
        if added is not None:
            return added
        if path == "/voomi-report.js":
            return Page(REPORT_JS.encode(), 200, "text/javascript; charset=utf-8")
        if path == "/planner.js":
            return Page(PLANNER_JS.read_bytes(), 200, "text/javascript; charset=utf-8")
        if path == "/hostile.js":
            return Page(HOSTILE_JS.encode(), 200, "text/javascript; charset=utf-8")
        if path == "/hostile/redirect":
            return Page(b"", 302, "text/plain", {"Location": query.get("to", ["/"])[0]})
        if path == "/hostile/attachment":  # a file the server wants saved
            name = query.get("name", ["file.txt"])[0]
            return Page(b"downloaded " + name.encode() + b"\n", 200, "text/plain",
                        {"Content-Disposition": 'attachment; filename="%s"' % name.replace('"', "")})
        if path == "/hostile/auth":  # asks for a user name and password
            return Page(b"sign in\n", 401, "text/plain", {"WWW-Authenticate": 'Basic realm="%s"' % AUTH_REALM})
        if path.startswith("/hostile/"):
            return hostile_page(path[len("/hostile/"):]) or _not_found()
        if path.startswith("/probe/") and path.endswith(".js"):
            name = urllib.parse.unquote(path[len("/probe/"):-len(".js")])
            if name in probes:
                return Page(probes[name].encode(), 200, "text/javascript; charset=utf-8")
            return _not_found()
        if path == "/reports":
            return _json(self.reports())
        if path == "/requests":
            return _json(self.request_log())
        if listener == "http":
            return Page(other_origin_page(path, query).encode())
        held = not self._released.is_set()
        if path == "/app/frame":
            return Page(frame_page(query).encode(), self.status, delay=self.delay, held=held)
        if path == "/app" or path.startswith("/app/"):
            if app_probes:
                query = {**query, "probe": app_probes + query.get("probe", [])}
            return Page(app_page(path, query).encode(), self.status, delay=self.delay, held=held)
        if path == SIGN_IN_PATH:
            return Page(sign_in_page(query).encode())
        if path == SIGN_IN_PATH + "/done":
            return sign_in_answer(path, query)
        if path == "/":
            return Page(site_page("Voomi", "The Voomi site (local).").encode())
        if path == "/support":
            return Page(site_page("Voomi support", "Help for Voomi (local).").encode())
        return _not_found()


_UNAVAILABLE_ERRNOS = {errno.EAFNOSUPPORT, errno.EADDRNOTAVAIL}  # no IPv6 loopback here


def _json(value: object) -> Page:
    return Page(json.dumps(value).encode(), 200, "application/json")


def _not_found() -> Page:
    return Page(b"<!doctype html><title>Not found</title><p>Not found.</p>\n", 404)


def main(argv: list[str] | None = None) -> int:
    p = argparse.ArgumentParser(description="The local stand-in for the Voomi service.")
    p.add_argument("--port", type=int, default=DEFAULT_PORT)
    p.add_argument("--cert", required=True, help="cert.pem of make-cert.sh")
    p.add_argument("--key", required=True, help="key.pem of make-cert.sh")
    p.add_argument("--bind", action="append", help="address to listen on (repeatable); "
                   "default 127.0.0.1 and ::1 where there is one")
    p.add_argument("--status", type=int, default=200, help="HTTP status of the app pages")
    p.add_argument("--delay", type=float, default=0.0,
                   help="seconds the app pages take to answer")
    p.add_argument("--http-port", type=int, help="also serve another origin over plain http "
                   "on 127.0.0.1 at this port")
    p.add_argument("--second-port", type=int, help="also serve a second https origin of the same "
                   "host at this port")
    p.add_argument("--verbose", action="store_true", help="log every request to stderr")
    args = p.parse_args(argv)

    service = StandInService(args.cert, args.key, port=args.port, bind=args.bind,
                             status=args.status, http_port=args.http_port, delay=args.delay,
                             verbose=args.verbose, second_port=args.second_port)
    service.start()
    stop = threading.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda *_: stop.set())
    for host, port in service.addresses:
        scheme = "http" if port == service.http_port else "https"
        shown = "[%s]" % host if ":" in host else host
        print("listening on %s://%s:%d" % (scheme, shown, port), flush=True)
    try:
        stop.wait()
    finally:
        service.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
