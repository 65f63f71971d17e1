#!/usr/bin/python3
"""The installed product: `cmake --install` into a fresh prefix gives a program that finds its
bridge extension beside it, opens on the startup page, and is the desktop's handler of voomi: links."""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import inspector  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402


class Install(ProgramTest):

    def test_installed_product_runs_from_its_prefix(self):
        build = OPTIONS.binary.parent
        prefix = Path(tempfile.mkdtemp(prefix="voomi-install-"))
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        product = prefix / "bin/voomi"
        self.assertTrue(product.is_file())
        desktop = prefix / "share/applications/com.lumbrafox.voomi.desktop"
        self.assertIn("MimeType=x-scheme-handler/voomi;", desktop.read_text().splitlines())

        session = self.start_session()
        # As on a desktop where the prefix is on the search paths (GIO skips an entry whose
        # program it cannot find).
        session.env["XDG_DATA_DIRS"] = "%s:%s" % (prefix / "share", session.env["XDG_DATA_DIRS"])
        session.env["PATH"] = "%s:%s" % (prefix / "bin", session.env["PATH"])
        handler = session.run("gio", "mime", "x-scheme-handler/voomi")
        self.assertIn("com.lumbrafox.voomi.desktop", handler.stdout)

        probe = inspector.Inspector(inspector.free_port())
        session.launch(product, name="voomi", env=probe.env)
        page = probe.loaded_page("app://localhost/")
        self.addCleanup(page.close)
        # The product's service cannot be reached from here: the startup page says so.
        page.wait_until("document.body.classList.contains('offline')")
        self.assertEqual(page.evaluate("typeof window.__voomiInvoke"), "function")
        self.assertEqual(page.evaluate("window.__VOOMI_URL__.endsWith('/app')"), True)


if __name__ == "__main__":
    main()
