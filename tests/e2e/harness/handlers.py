"""Default handlers that a test adds to a session's private XDG folders, beside the recorders the
session installs itself:

- `register_program(session, binary, env)`: the program under test as the handler of `voomi:`
  links, through a desktop entry and mimeapps.list, as the installed desktop entry registers the
  product. `gio open voomi://week` then launches it, or reaches the running one.
- `record_schemes(session, schemes)`: the session's address recorder as the handler of more
  schemes than those it records from the start.
- `install_browser(session, cafile)`: a small web browser as the default handler of `https:`. For
  each address it is given it records the address (so `session.opened_urls()` still sees it), loads
  the page, submits the page's sign-in form, follows redirects and, when they end at an address
  that is not a web page, opens that one with `gio open`, as a browser hands a link of another
  scheme to the desktop. `browser_steps(session)` lists what it did.
"""

from __future__ import annotations

import json
import shlex
import textwrap
from pathlib import Path

PROGRAM_DESKTOP_ID = "voomi-e2e-program.desktop"
BROWSER_DESKTOP_ID = "voomi-e2e-browser.desktop"
RECORDER_DESKTOP_ID = "voomi-e2e-more-schemes.desktop"


def set_default_handler(session, mime: str, desktop_id: str) -> None:
    """Makes `desktop_id` the default (and an added association) for `mime` in the session's
    mimeapps.list, keeping every other entry."""
    path = Path(session.env["XDG_CONFIG_HOME"]) / "mimeapps.list"
    sections: dict[str, list[str]] = {"Default Applications": [], "Added Associations": []}
    current = None
    for line in (path.read_text().splitlines() if path.exists() else []):
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], [])
        elif line and current is not None and not line.startswith(mime + "="):
            current.append(line)
    sections["Default Applications"].append("%s=%s" % (mime, desktop_id))
    sections["Added Associations"].append("%s=%s;" % (mime, desktop_id))
    path.write_text("".join("[%s]\n%s\n\n" % (name, "\n".join(lines)) for name, lines in sections.items()))


def _desktop_entry(session, desktop_id: str, name: str, exec_path: Path, *mimes: str) -> None:
    apps = Path(session.env["XDG_DATA_HOME"]) / "applications"
    apps.mkdir(parents=True, exist_ok=True)
    (apps / desktop_id).write_text(textwrap.dedent("""\
        [Desktop Entry]
        Type=Application
        Name=%s
        Exec=%s %%u
        NoDisplay=true
        Terminal=false
        MimeType=%s;
        """ % (name, exec_path, ";".join(mimes))))
    for mime in mimes:
        set_default_handler(session, mime, desktop_id)


def record_schemes(session, schemes) -> None:
    """The session's address recorder as the default handler of `schemes` as well, so that
    `session.opened_urls()` sees what the program hands over for them."""
    _desktop_entry(session, RECORDER_DESKTOP_ID, "Address recorder (more schemes)", session.recorder,
                   *("x-scheme-handler/%s" % s for s in schemes))


def register_program(session, binary: str | Path, env: dict[str, str] | None = None) -> Path:
    """The program as the session's handler of voomi: links. Its output goes to
    logs/voomi-link-handler.log (kept with a failure's artifacts)."""
    log = session.tmp / "logs" / "voomi-link-handler.log"
    wrapper = session.tmp / "bin" / "voomi-link-handler"
    settings = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
    wrapper.write_text("#!/bin/sh\nexec env %s %s \"$@\" >>%s 2>&1\n"
                       % (settings, shlex.quote(str(binary)), shlex.quote(str(log))))
    wrapper.chmod(0o755)
    _desktop_entry(session, PROGRAM_DESKTOP_ID, "Voomi (under test)", wrapper, "x-scheme-handler/voomi")
    return wrapper


BROWSER = r'''#!/usr/bin/python3
import html.parser, json, ssl, subprocess, sys, time, urllib.error, urllib.parse, urllib.request

OPENED, STEPS, CAFILE = %(opened)r, %(steps)r, %(cafile)r


def step(**what):
    with open(STEPS, "a") as f:
        f.write(json.dumps(dict(what, time=time.time())) + "\n")


class Form(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.action, self.fields, self.inside = None, {}, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "form" and attrs.get("id") == "signin":
            self.action, self.inside = attrs.get("action") or "", True
        elif tag == "input" and self.inside and attrs.get("name"):
            self.fields[attrs["name"]] = attrs.get("value") or ""

    def handle_endtag(self, tag):
        if tag == "form":
            self.inside = False


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None  # each answer is looked at here


opener = urllib.request.build_opener(
    NoRedirect, urllib.request.HTTPSHandler(context=ssl.create_default_context(cafile=CAFILE)))


def fetch(url, data):
    try:
        answer = opener.open(urllib.request.Request(url, data=data), timeout=30)
        return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def browse(url):
    data, submitted = None, False
    for _ in range(10):
        status, headers, body = fetch(url, data)
        step(method="POST" if data is not None else "GET", url=url, status=status)
        location = headers.get("Location")
        if 300 <= status < 400 and location:
            target = urllib.parse.urljoin(url, location)
            if urllib.parse.urlsplit(target).scheme in ("http", "https"):
                url, data = target, None
                continue
            done = subprocess.run(["gio", "open", target], capture_output=True, text=True, timeout=60)
            step(method="gio open", url=target, status=done.returncode, error=done.stderr.strip())
            return
        form = Form()
        form.feed(body.decode("utf-8", "replace"))
        if form.action is None or submitted:
            return
        url, submitted = urllib.parse.urljoin(url, form.action), True
        data = urllib.parse.urlencode(form.fields).encode()


for address in sys.argv[1:]:
    with open(OPENED, "a") as f:
        f.write(json.dumps({"url": address, "time": time.time()}) + "\n")
    try:
        browse(address)
    except Exception as e:  # what went wrong is the test's evidence
        step(method="error", url=address, status=-1, error=repr(e))
'''


def install_browser(session, cafile: str | Path) -> None:
    """The browser above as the session's default handler of https: addresses."""
    script = session.tmp / "bin" / "browser"
    script.write_text(BROWSER % {"opened": str(session.opened_log),
                                 "steps": str(session.tmp / "browser.jsonl"), "cafile": str(cafile)})
    script.chmod(0o755)
    _desktop_entry(session, BROWSER_DESKTOP_ID, "Browser (under test)", script, "x-scheme-handler/https")


def browser_steps(session) -> list[dict]:
    path = session.tmp / "browser.jsonl"
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]
