#!/usr/bin/python3
"""The demo: the local variant of Voomi against the local stand-in service, end to end.

Without a display ($DISPLAY unset) it runs in a throwaway desktop (Xvfb, openbox, its own session
bus and home) and saves what a user would see:
  1. the program started while the service is down: the offline notice;
  2. the service started and "Try again" clicked: the app page.
It prints the paths of the screenshots and quits everything.

With a display it starts the service and runs the program there until the program ends or you
press Ctrl+C, which stops both.

    tools/demo/demo.py [--binary build/default/voomi-local] [--cert-dir build/default/local-service]
                       [--port 47443] [--out build/default/demo]
"""

from __future__ import annotations

import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from harness import DesktopSession, StandInService, screen  # noqa: E402
from harness.x11 import Geometry  # noqa: E402


def parse_args() -> argparse.Namespace:
    build = REPO / "build" / "default"
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", type=Path, default=build / "voomi-local",
                   help="the local variant (default: %(default)s)")
    p.add_argument("--cert-dir", type=Path, default=build / "local-service",
                   help="folder of cert.pem and key.pem (default: %(default)s)")
    p.add_argument("--port", type=int, default=47443,
                   help="the service port compiled into the binary (default: %(default)s)")
    p.add_argument("--out", type=Path, default=build / "demo",
                   help="where the screenshots go (default: %(default)s)")
    return p.parse_args()


def make_service(args: argparse.Namespace) -> StandInService:
    return StandInService(args.cert_dir / "cert.pem", args.cert_dir / "key.pem", port=args.port)


def window_with_frame(session: DesktopSession, window: int) -> Geometry:
    inner = session.geometry(window)
    left, right, top, bottom = session.x11.frame_extents(window)
    return Geometry(inner.x - left, inner.y - top, inner.width + left + right,
                    inner.height + top + bottom)


def save_window(session: DesktopSession, window: int, path: Path) -> Path:
    image, _ = session.screenshot(path.stem)
    g = window_with_frame(session, window)
    image.crop((g.x, g.y, g.x + g.width, g.y + g.height)).save(path)
    return path


def run_headless(args: argparse.Namespace) -> int:
    args.out.mkdir(parents=True, exist_ok=True)
    with DesktopSession(name="demo") as session:
        program = session.launch(args.binary, name="voomi")
        window = session.wait_for_window("Voomi", pid=program.pid)
        offline = session.wait_for_view(window, screen.OFFLINE)
        print(save_window(session, window, args.out / "1-offline.png"), flush=True)

        with make_service(args) as service:
            session.click(*offline.button.centre)
            service.wait_for_report(lambda r: r.get("kind") == "page", timeout=30)
            session.wait_for_view(window, screen.APP)
            time.sleep(0.5)  # let the sub-frame and fonts settle before the picture
            print(save_window(session, window, args.out / "2-app.png"), flush=True)
    return 0


def run_on_display(args: argparse.Namespace) -> int:
    with make_service(args) as service:
        for host, port in service.addresses:
            print("service on https://%s:%d" % ("[%s]" % host if ":" in host else host, port))
        program = subprocess.Popen([str(args.binary)], stdin=subprocess.DEVNULL)
        print("Voomi is running on %s; Ctrl+C stops it and the service." % os.environ["DISPLAY"],
              flush=True)
        stop = {"asked": False}

        def on_signal(*_: object) -> None:
            stop["asked"] = True
        signal.signal(signal.SIGINT, on_signal)
        signal.signal(signal.SIGTERM, on_signal)
        try:
            # A second launch hands over to an instance already running and ends at once: keep
            # the service up for that one until Ctrl+C.
            while not stop["asked"]:
                if program.poll() is not None and program.returncode != 0:
                    break
                time.sleep(0.2)
        finally:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
        return 0 if stop["asked"] else program.returncode


def main() -> int:
    args = parse_args()
    args.binary = args.binary.resolve()
    args.cert_dir = args.cert_dir.resolve()
    args.out = args.out.resolve()
    if not args.binary.is_file():
        sys.exit("no program at %s (build it: cmake --build --preset default)" % args.binary)
    if not (args.cert_dir / "cert.pem").is_file():
        sys.exit("no certificate in %s (the configure step makes it)" % args.cert_dir)
    if os.environ.get("DISPLAY"):
        return run_on_display(args)
    return run_headless(args)


if __name__ == "__main__":
    sys.exit(main())
