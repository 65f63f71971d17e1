#!/usr/bin/python3
"""The Debian package of the product: what the desktop's and Debian's validators say of it, what it
holds, and the product extracted from it into a temporary root, run on a throwaway desktop.

    python3 tests/package/test_package.py --deb-dir build/default/package-test --version 1.0.1 \
        --service-host voomi.app [unittest arguments]
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from configparser import ConfigParser
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from harness import DesktopSession, inspector  # noqa: E402
from harness.session import wait_until  # noqa: E402
from harness.startup_notification import StartupMessages  # noqa: E402

ARGS = argparse.Namespace()
DESKTOP_ID = "com.lumbrafox.voomi"
SCREENSHOTS = Path(__file__).resolve().parents[2] / "packaging" / "linux" / "screenshots"

# Every file the package installs, and nothing else: the desktop's caches (mimeinfo.cache,
# icon-theme.cache) are built by dpkg's triggers, never shipped.
FILES = {
    "usr/bin/voomi",
    "usr/lib/voomi/web-extensions/libvoomi-bridge.so",
    "usr/share/applications/com.lumbrafox.voomi.desktop",
    "usr/share/metainfo/com.lumbrafox.voomi.metainfo.xml",
    "usr/share/man/man1/voomi.1.gz",
    "usr/share/doc/voomi/copyright",
    "usr/share/doc/voomi/changelog.gz",
    *("usr/share/icons/hicolor/%s/apps/com.lumbrafox.voomi.png" % size
      for size in ("16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512")),
    "usr/share/icons/hicolor/scalable/apps/com.lumbrafox.voomi.svg",
}


def run(*argv: str, env: dict[str, str] | None = None, timeout: float = 120) -> subprocess.CompletedProcess:
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=timeout, env=env,
                          stdin=subprocess.DEVNULL)


def problems(output: str) -> list[str]:
    """The error and warning lines of a validator's report."""
    return [line for line in output.splitlines() if line[:2] in ("E:", "W:")]


class Package(unittest.TestCase):
    deb: Path
    root: Path

    @classmethod
    def setUpClass(cls) -> None:
        debs = sorted(ARGS.deb_dir.glob("voomi_%s_*.deb" % ARGS.version))
        if len(debs) != 1:
            raise unittest.SkipTest("expected one package for %s in %s, found %s" % (
                ARGS.version, ARGS.deb_dir, [d.name for d in debs]))
        cls.deb = debs[0]
        cls.root = Path(tempfile.mkdtemp(prefix="voomi-deb-"))
        subprocess.run(["dpkg-deb", "-x", str(cls.deb), str(cls.root)], check=True)

    @classmethod
    def tearDownClass(cls) -> None:
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name: str) -> str:
        return run("dpkg-deb", "-f", str(self.deb), name).stdout.strip()

    def desktop_entry(self) -> ConfigParser:
        entry = ConfigParser(interpolation=None)
        entry.optionxform = str  # keys are case-sensitive
        entry.read(self.root / ("usr/share/applications/%s.desktop" % DESKTOP_ID))
        return entry

    # --- what it holds ----------------------------------------------------------------------------
    def test_holds_the_product_and_no_generated_cache(self) -> None:
        listing = run("dpkg-deb", "-c", str(self.deb)).stdout.splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listing if not line.startswith("d")}
        self.assertEqual(files, FILES)
        owners = {line.split()[1] for line in listing}
        self.assertEqual(owners, {"root/root"})

        self.assertEqual(self.field("Package"), "voomi")
        self.assertEqual(self.field("Version"), ARGS.version)
        # Dependencies come from the binaries themselves.
        depends = self.field("Depends")
        for library in ("libgtk-3-0", "libwebkit2gtk-4.1-0", "libc6"):
            self.assertIn(library, depends)
        # The tray's menu goes over GDBus (GIO, beside GTK): no menu library of its own.
        self.assertNotIn("libdbusmenu", depends)
        # Spelling while typing wants a dictionary, English at least.
        self.assertEqual(self.field("Recommends"), "hunspell-en-us | hunspell-dictionary")

    def test_validators_are_content(self) -> None:
        entry = self.root / ("usr/share/applications/%s.desktop" % DESKTOP_ID)
        desktop = run("desktop-file-validate", str(entry))
        self.assertEqual((desktop.returncode, desktop.stdout + desktop.stderr), (0, ""))

        metainfo = run("appstreamcli", "validate", "--no-net", "--pedantic",
                       str(self.root / ("usr/share/metainfo/%s.metainfo.xml" % DESKTOP_ID)))
        self.assertEqual(metainfo.returncode, 0, metainfo.stdout + metainfo.stderr)
        self.assertEqual(problems(metainfo.stdout), [])

        lintian = run("lintian", "--fail-on", "error,warning", str(self.deb), timeout=240)
        self.assertEqual(problems(lintian.stdout), [], lintian.stdout)
        self.assertEqual(lintian.returncode, 0, lintian.stdout + lintian.stderr)

        manual = run("man", "--warnings", "-l", str(self.root / "usr/share/man/man1/voomi.1.gz"),
                     env={**os.environ, "MANWIDTH": "80"})
        self.assertEqual(manual.returncode, 0)
        self.assertEqual(manual.stderr, "")
        self.assertIn("voomi://week", manual.stdout)

    def test_entry_metainfo_and_program_agree(self) -> None:
        """The desktop entry, the metainfo and the window all name one identity."""
        entry = self.desktop_entry()["Desktop Entry"]
        self.assertEqual(entry["Exec"], "voomi %u")
        self.assertEqual(entry["Icon"], DESKTOP_ID)
        self.assertEqual(entry["StartupWMClass"], DESKTOP_ID)
        self.assertEqual(entry["StartupNotify"], "true")
        self.assertIn("x-scheme-handler/voomi", entry["MimeType"].split(";"))

        component = ET.parse(self.root / ("usr/share/metainfo/%s.metainfo.xml" % DESKTOP_ID)).getroot()
        self.assertEqual(component.findtext("id"), DESKTOP_ID)
        self.assertEqual(component.findtext("launchable"), DESKTOP_ID + ".desktop")
        self.assertEqual([r.get("version") for r in component.iter("release")], [ARGS.version])
        site = "https://%s" % ARGS.service_host
        urls = {u.get("type"): u.text for u in component.iter("url")}
        self.assertEqual(urls, {"homepage": site, "help": site + "/support"})
        self.assertEqual([m.text for m in component.iter("mediatype")], ["x-scheme-handler/voomi"])
        self.assertGreaterEqual(len(list(component.iter("screenshot"))), 1)

    def test_screenshots_are_the_committed_pictures_at_their_sizes(self) -> None:
        """Each screenshot the metainfo names is a picture of packaging/linux/screenshots (where
        they are published from) of the size it states, and every picture there is named."""
        from PIL import Image

        component = ET.parse(self.root / ("usr/share/metainfo/%s.metainfo.xml" % DESKTOP_ID)).getroot()
        named = set()
        for image in component.iter("image"):
            name = image.text.rsplit("/", 1)[-1]
            self.assertTrue(image.text.startswith("https://"), image.text)
            with Image.open(SCREENSHOTS / name) as picture:
                self.assertEqual(picture.size, (int(image.get("width")), int(image.get("height"))), name)
            named.add(name)
        self.assertEqual(named, {p.name for p in SCREENSHOTS.iterdir()})

    # --- the extracted product --------------------------------------------------------------------
    def test_command_line_answers_without_a_desktop(self) -> None:
        """--version and --help need neither a display nor a session bus, so they can open no
        window and reach no running instance; an unknown option is a usage error."""
        program = str(self.root / "usr/bin/voomi")
        bare = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}
        version = run(program, "--version", env=bare)
        self.assertEqual((version.returncode, version.stdout, version.stderr), (0, "Voomi %s\n" % ARGS.version, ""))
        helped = run(program, "--help", env=bare)
        self.assertEqual(helped.returncode, 0)
        self.assertTrue(helped.stdout.startswith("Usage: voomi "), helped.stdout)
        bad = run(program, "--frobnicate", env=bare)
        self.assertEqual((bad.returncode, bad.stdout), (2, ""))
        self.assertEqual(bad.stderr, "voomi: unknown option '--frobnicate'\n"
                                     "Try 'voomi --help' for more information.\n")

    def test_extracted_product_runs_as_a_desktop_citizen(self) -> None:
        session = DesktopSession(name=self.id())
        session.__enter__()
        self.addCleanup(session.stop)
        try:
            self.run_extracted_product(session)
        except BaseException:
            if ARGS.artifacts:  # the evidence of the failure: screenshots and logs
                dest = ARGS.artifacts / "package-extracted-product"
                shutil.rmtree(dest, ignore_errors=True)
                session.save_artifacts(dest)
                sys.stderr.write("\nscreenshots and logs of the failure: %s\n" % dest)
            raise

    def run_extracted_product(self, session: DesktopSession) -> None:
        share, bin_dir = self.root / "usr/share", self.root / "usr/bin"
        # What dpkg's trigger does on install: the folder's MIME cache, built on this machine.
        applications = Path(session.tmp) / "share/applications"
        shutil.copytree(share / "applications", applications)
        subprocess.run(["update-desktop-database", str(applications)], check=True)
        session.env["XDG_DATA_DIRS"] = "%s:%s:%s" % (applications.parent, share, session.env["XDG_DATA_DIRS"])
        session.env["PATH"] = "%s:%s" % (bin_dir, session.env["PATH"])
        self.assertIn(DESKTOP_ID + ".desktop", session.run("gio", "mime", "x-scheme-handler/voomi").stdout)

        probe = inspector.Inspector(inspector.free_port())
        with StartupMessages(session.display) as launch_feedback:
            program = session.launch(bin_dir / "voomi", name="voomi",
                                     env={**probe.env, "DESKTOP_STARTUP_ID": "voomi-first_TIME0"})
            window = session.wait_for_window("Voomi", pid=program.pid)
            # The window tells the launcher it has started, and names its desktop entry.
            launch_feedback.wait_for("remove", "voomi-first_TIME0")
            wm_class = session.x11.property(window, "WM_CLASS")
            self.assertIsNotNone(wm_class)
            self.assertEqual(wm_class[1].split(b"\0")[:2], [b"voomi", DESKTOP_ID.encode()])
            self.assertEqual(session.x11.text(window, "_GTK_APPLICATION_ID"), DESKTOP_ID)

            # It found its bridge extension where the package put it; the product's service
            # cannot be reached from here, which the startup page says.
            page = probe.loaded_page("app://localhost/")
            self.addCleanup(page.close)
            page.wait_until("document.body.classList.contains('offline')")
            self.assertEqual(page.evaluate("typeof window.__voomiInvoke"), "function")

            # Launched again, it brings the running window back, with launch feedback of its own.
            session.close_window(window)
            wait_until(lambda: not session.is_viewable(window), 30, "the window to hide")
            again = session.launch(bin_dir / "voomi", name="voomi-again",
                                   env={"DESKTOP_STARTUP_ID": "voomi-again_TIME0"})
            self.assertEqual(again.wait(timeout=60), 0)
            wait_until(lambda: session.is_viewable(window), 30, "the window to come back")
            launch_feedback.wait_for("remove", "voomi-again_TIME0")

            # A link on the command line is handed to the running instance; the second process
            # ends, and no second window or instance appears.
            link = session.launch(bin_dir / "voomi", "voomi://week", name="voomi-link",
                                  env={"DESKTOP_STARTUP_ID": "voomi-link_TIME0"})
            self.assertEqual(link.wait(timeout=60), 0)
            launch_feedback.wait_for("remove", "voomi-link_TIME0")
            self.assertEqual(session.find_windows("Voomi"), [window])
            self.assertIsNone(program.poll())


def main() -> None:
    p = argparse.ArgumentParser(add_help=False)
    p.add_argument("--deb-dir", required=True, type=Path)
    p.add_argument("--version", required=True)
    p.add_argument("--service-host", required=True)
    p.add_argument("--artifacts", type=Path)
    args, rest = p.parse_known_args()
    vars(ARGS).update(vars(args))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
