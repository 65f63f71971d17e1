#!/usr/bin/python3
"""The demo as a new user meets it (tools/demo/demo.py, what scripts/run.sh runs): a port that is
already taken is said at once in one line, and on a display the demo ends when the program does."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.session import wait_until  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

DEMO = Path(__file__).resolve().parents[2] / "tools" / "demo" / "demo.py"


class Demo(ProgramTest):

    def demo_args(self) -> list[str]:
        out = tempfile.mkdtemp(prefix="voomi-demo-")
        self.addCleanup(shutil.rmtree, out, ignore_errors=True)
        return [str(DEMO), "--binary", str(OPTIONS.binary), "--cert-dir", str(OPTIONS.cert_dir),
                "--port", str(OPTIONS.port), "--out", out]

    def test_a_taken_port_is_one_line_at_once(self):
        # Something answers on the port (here another stand-in): the program would talk to it.
        self.start_service()
        base = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        # Without a display (screenshots under a private X server) and with one (the live run):
        # nothing is started before the port is found taken.
        for name, env in (("headless", base), ("on a display", {**base, "DISPLAY": ":4242"})):
            with self.subTest(name):
                started = time.monotonic()
                demo = subprocess.run(["/usr/bin/python3", *self.demo_args()], env=env, timeout=120,
                                      capture_output=True, text=True, stdin=subprocess.DEVNULL)
                took = time.monotonic() - started
                self.assertEqual(demo.returncode, 1, demo.stdout + demo.stderr)
                self.assertEqual(len(demo.stderr.splitlines()), 1, demo.stderr)
                self.assertIn("port %d is already in use" % OPTIONS.port, demo.stderr)
                self.assertEqual(demo.stdout, "")
                self.assertLess(took, 15, "said at once, not after waiting for the window")

    def test_on_a_display_the_demo_ends_with_the_program(self):
        self.wait_for_free_port()
        session = self.start_session()
        demo = session.launch("/usr/bin/python3", *self.demo_args(), name="demo")
        window = session.wait_for_window("Voomi", timeout=60)
        program = session.x11.pid(window)
        self.assertIsNotNone(program)
        self.assertIsNone(demo.poll())

        # The user quits the program (here as the desktop does, with a polite signal): the demo
        # ends with it and takes the service down.
        os.kill(program, signal.SIGTERM)
        wait_until(lambda: demo.poll() is not None, 20, "the demo to end with the program")
        log = session.log_text("demo")
        self.assertEqual(demo.returncode, 0, log)
        self.assertIn("Voomi is running on %s" % session.display, log)


if __name__ == "__main__":
    main()
