"""What every end-to-end test file shares: the command line CTest gives it and a TestCase base that
starts sessions and services and keeps the evidence of a failure.

    python3 test_x.py --binary build/default/voomi-local --cert-dir build/default/local-service \
        --port 47443 [--artifacts DIR] [unittest arguments]
"""

from __future__ import annotations

import argparse
import errno
import re
import shutil
import socket
import subprocess
import sys
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

from voomi_service import StandInService

from .session import DesktopSession


@dataclass
class Options:
    binary: Path = Path()
    cert_dir: Path = Path()
    port: int = 47443
    artifacts: Path = Path("e2e-artifacts")

    @property
    def app_url(self) -> str:
        return "https://localhost:%d/app" % self.port


OPTIONS = Options()


def main() -> None:
    p = argparse.ArgumentParser(add_help=False)
    p.add_argument("--binary", required=True, type=Path, help="the local variant, voomi-local")
    p.add_argument("--cert-dir", required=True, type=Path, help="folder of cert.pem and key.pem")
    p.add_argument("--port", type=int, default=47443, help="the port compiled into the binary")
    p.add_argument("--artifacts", type=Path,
                   help="where failures keep screenshots and logs (default: beside --cert-dir)")
    args, rest = p.parse_known_args()
    OPTIONS.binary = args.binary.resolve()
    OPTIONS.cert_dir = args.cert_dir.resolve()
    OPTIONS.port = args.port
    OPTIONS.artifacts = (args.artifacts or OPTIONS.cert_dir.parent / "e2e-artifacts").resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def port_in_use(port: int) -> bool:
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class ProgramTest(unittest.TestCase):
    """Base of the end-to-end tests of the program (the local variant)."""

    PORT_WAIT = 60  # another run of the tests may still hold the compiled-in port

    def setUp(self) -> None:
        self._sessions: list[DesktopSession] = []
        if not OPTIONS.binary.is_file():
            self.fail("no program at %s" % OPTIONS.binary)

    @property
    def app_url(self) -> str:
        return OPTIONS.app_url

    def connect(self, prefix: str | None = None, timeout: float = 30):
        """Connects `self.page` through `self.inspector` to the window's page once it shows an
        address starting with `prefix` (the app's when none) and has loaded. The inspector serves
        one connection per page, so the last one is closed first."""
        if getattr(self, "page", None) is not None:
            self.page.close()
            self.page = None
        self.page = self.inspector.loaded_page(prefix or OPTIONS.app_url, timeout=timeout)
        self.addCleanup(self.page.close)
        return self.page

    def start_session(self, wayland: bool = False) -> DesktopSession:
        """A desktop session: X11 with openbox, or with `wayland` a Wayland one (weston)."""
        session = DesktopSession(name=self.id(), wayland=wayland)
        session.__enter__()
        self._sessions.append(session)
        self.addCleanup(session.stop)
        return session

    def launch(self, session: DesktopSession) -> subprocess.Popen:
        return session.launch(OPTIONS.binary, name="voomi")

    def wait_for_free_port(self) -> None:
        """Fails clearly (rather than with a wrong page) if something else serves the port."""
        deadline = time.monotonic() + self.PORT_WAIT
        while port_in_use(OPTIONS.port):
            if time.monotonic() > deadline:
                self.fail("port %d is in use by another process" % OPTIONS.port)
            time.sleep(0.5)

    def start_service(self, **kw: object) -> StandInService:
        service = StandInService(OPTIONS.cert_dir / "cert.pem", OPTIONS.cert_dir / "key.pem",
                                 port=OPTIONS.port, **kw)
        deadline = time.monotonic() + self.PORT_WAIT
        while True:
            try:
                service.start()
                break
            except OSError as e:
                if e.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        self.addCleanup(service.stop)
        return service

    def tearDown(self) -> None:
        if self._failed():
            for i, session in enumerate(self._sessions):
                name = re.sub(r"[^A-Za-z0-9_.-]+", "_", self.id())
                dest = OPTIONS.artifacts / (name if i == 0 else "%s-%d" % (name, i + 1))
                shutil.rmtree(dest, ignore_errors=True)  # only this run's evidence
                session.save_artifacts(dest)
                sys.stderr.write("\nscreenshots and logs of the failure: %s\n" % dest)

    def _failed(self) -> bool:
        result = getattr(self._outcome, "result", None)
        if result is None:
            return False
        problems = list(getattr(result, "failures", [])) + list(getattr(result, "errors", []))
        return any(getattr(test, "test_case", test) is self for test, _ in problems)


__all__ = ["OPTIONS", "Options", "ProgramTest", "main", "port_in_use"]
