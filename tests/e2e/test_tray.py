#!/usr/bin/python3
"""The tray icon through the real protocol: a StatusNotifierWatcher on the session bus sees the
item register, reads its properties, icon and D-Bus menu, and acts on it as a panel does."""

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from gi.repository import Gio, GLib  # noqa: E402
from PIL import Image  # noqa: E402

from harness import inspector, wait_until  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402
from harness.tray import TrayWatcher  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
LONG = "Write the quarterly report for the planning meeting"  # 51 characters
EMOJI = "\U0001F600" * 49  # 49 characters, 196 bytes
RECORD = {"title": "  5 due\u00a0", "heading": "Today", "tasks": ["Plan the_week", LONG, "x" * 48, EMOJI],
          "more": "2 more", "newTask": "New Task", "open": "Open Voomi", "quit": "Quit Voomi",
          "unknown": "skipped"}
SET_TRAY = "window.__voomiInvoke('set_tray', {menu: %s}).then(function (v) { return {ok: v}; }, " \
           "function (e) { return {error: e}; })"


def outline(menu):
    """The menu as (type, label, enabled) rows, separators as "-"."""
    return [("-" if e["type"] == "separator" else (e["label"], e["enabled"])) for e in menu]


class Tray(ProgramTest):

    def start_program(self, watcher_first=True):
        self.wait_for_free_port()
        self.service = self.start_service()
        self.session = self.start_session()
        self.watcher = TrayWatcher(self.session)
        if watcher_first:
            self.watcher.start()
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)
        self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)

    def page(self):
        page = self.inspector.loaded_page(OPTIONS.app_url)
        self.addCleanup(page.close)
        return page

    def wait_for_menu(self, item, predicate, what):
        return wait_until(lambda: (lambda m: m if predicate(m) else None)(self.watcher.menu(item)), 30, what)

    def test_a_panel_reads_the_item_its_icon_and_the_menu_the_page_sent(self):
        self.start_program()
        item = self.watcher.wait_for_item()
        props = self.watcher.properties(item)
        self.assertEqual((props["Id"], props["Category"], props["Status"]), ("voomi-tray", "ApplicationStatus", "Active"))
        self.assertEqual(props["ToolTip"][2], "Voomi")
        self.assertTrue(props["ItemIsMenu"], "the menu opens on a left click")

        image = Image.open(REPO / "icons" / "tray.png").convert("RGBA")
        argb = bytes(v for r, g, b, a in image.getdata() for v in (a, r, g, b))
        self.assertEqual([(w, h, bytes(data)) for w, h, data in props["IconPixmap"]], [(44, 44, argb)])

        # The planner sends its tasks as soon as it has loaded; then the page sends a record of its own.
        page = self.page()
        self.wait_for_menu(item, lambda m: m and m[0]["label"].startswith("Today: "), "the planner's menu")
        self.assertEqual(page.evaluate(SET_TRAY % json.dumps(RECORD)), {"ok": None})
        menu = self.wait_for_menu(item, lambda m: m and m[0]["label"] == "Today", "the page's menu")
        self.assertEqual(outline(menu), [
            ("Today", False), "-",
            # An underscore is doubled: the protocol would read one as an access key's mark.
            ("Plan the__week", True), (LONG[:47] + "\u2026", True), ("x" * 48, True),
            ("\U0001F600" * 47 + "\u2026", True), ("2 more", True), "-",
            ("New Task", True), ("Open Voomi", True), "-",
            ("Quit Voomi", True)])
        self.assertEqual(menu[8]["shortcut"], [["Control", "n"]])
        self.assertEqual(self.watcher.properties(item)["XAyatanaLabel"], "5 due")

        # Without tasks neither their separator nor `more`; a blank title removes the label.
        empty = dict(RECORD, title=" \t ", heading="Nothing", tasks=[])
        self.assertEqual(page.evaluate(SET_TRAY % json.dumps(empty)), {"ok": None})
        menu = self.wait_for_menu(item, lambda m: m and m[0]["label"] == "Nothing", "the empty menu")
        self.assertEqual(outline(menu), [("Nothing", False), "-", ("New Task", True), ("Open Voomi", True), "-",
                                         ("Quit Voomi", True)])
        self.assertEqual(self.watcher.properties(item)["XAyatanaLabel"], "")

        # A NUL neither cuts a label nor the title: it shows as U+FFFD, and what follows it stays.
        nul = dict(RECORD, title="ti\u0000tle", heading="H\u0000ead", tasks=["ta\u0000sk"], more=None)
        self.assertEqual(page.evaluate(SET_TRAY % json.dumps(nul)), {"ok": None})
        menu = self.wait_for_menu(item, lambda m: m and m[0]["label"].startswith("H"), "the menu with NULs")
        self.assertEqual([e["label"] for e in menu[:3]], ["H\ufffdead", "", "ta\ufffdsk"])
        self.assertEqual(self.watcher.properties(item)["XAyatanaLabel"], "ti\ufffdtle")

        # Page text stays in its own label and line: an override ends with the label, a line break
        # is a space.
        bidi = dict(RECORD, title="\u202e5 due", heading="Over\u202eride", tasks=["two\nlines"], more=None)
        self.assertEqual(page.evaluate(SET_TRAY % json.dumps(bidi)), {"ok": None})
        menu = self.wait_for_menu(item, lambda m: m and m[0]["label"].endswith("ride\u2069"), "the menu with an override")
        self.assertEqual([e["label"] for e in menu[:3]], ["\u2068Over\u202eride\u2069", "", "two lines"])
        self.assertEqual(self.watcher.properties(item)["XAyatanaLabel"], "\u2068\u202e5 due\u2069")

        # A list longer than anyone scrolls: the first 10,000 tasks, then "…" for the rest.
        many = "Object.assign(%s, {tasks: Array.from({length: 20000}, function (_, i) { return 't' + i; })})" % \
            json.dumps(dict(RECORD, heading="Many", more=None))
        self.assertEqual(page.evaluate(SET_TRAY % many), {"ok": None})
        menu = self.wait_for_menu(item, lambda m: m and m[0]["label"] == "Many", "the long menu")
        labels = [e["label"] for e in menu]
        self.assertEqual(len(labels), 10000 + 8)
        self.assertEqual(labels[2:4] + labels[10001:10003], ["t0", "t1", "t9999", "\u2026"])

    def test_menu_items_and_clicks_move_the_window_and_quit_ends_the_program(self):
        self.start_program()
        item = self.watcher.wait_for_item()
        page = self.page()
        menu = self.wait_for_menu(item, lambda m: len(m) > 2 and m[2]["label"] == "Plan the week", "the tasks")
        reports = self.service.report_mark()
        page.evaluate("window.__voomiNavigate('/week'); window.__trayMark = 'kept'; 0")
        self.service.wait_for_report(lambda r: r.get("kind") == "navigated" and r["route"] == "/week", after=reports)

        def hide():
            self.session.close_window(self.window)
            wait_until(lambda: not self.session.is_viewable(self.window), 30, "the window to hide")

        # A task item shows the window on Today, in place.
        hide()
        reports = self.service.report_mark()
        self.watcher.click(item, menu[2]["id"])
        self.service.wait_for_report(lambda r: r.get("kind") == "navigated" and r["route"] == "/", timeout=30,
                                     after=reports)
        wait_until(lambda: self.session.is_viewable(self.window), 30, "the window to show")
        self.assertEqual(page.evaluate("[location.href, window.__trayMark]"), [OPTIONS.app_url, "kept"])

        # Left and middle clicks leave a hidden window hidden; releasing the right button shows it.
        hide()
        self.watcher.call(item, "Activate")
        self.watcher.call(item, "SecondaryActivate")
        page.evaluate("0")  # the program has been through its loop since
        self.session.wm_round_trip()  # and the window manager has done what it was asked
        self.assertFalse(self.session.is_viewable(self.window))
        self.watcher.call(item, "ContextMenu")
        wait_until(lambda: self.session.is_viewable(self.window), 30, "the window to show")

        # Quit, chosen in the tray menu, ends the program as the menu bar's does.
        quit_item = next(e for e in self.watcher.menu(item) if e["label"] == "Quit Voomi")
        self.watcher.click(item, quit_item["id"])
        self.assertEqual(self.program.wait(timeout=30), 0)

    def test_no_bus_client_takes_the_program_down_and_a_lost_bus_is_reported(self):
        """Any client of the session bus may call the menu: 2,000,000 copies of one id (an 8 MB
        request) get one answer for that item, and the program stays up without growing. When
        the bus itself goes, the program says so and runs on."""
        self.start_program()
        item = self.watcher.wait_for_item()
        page = self.page()
        heading = self.wait_for_menu(item, lambda m: m and m[0]["label"].startswith("Today: "), "the menu")[0]
        peak = _peak_memory(self.program.pid)

        copies = GLib.Variant("(aias)", ([heading["id"]] * 2_000_000, ["label"]))
        try:
            reply = self.watcher.bus.call_sync(item, self.watcher.menu_path(item), "com.canonical.dbusmenu",
                                               "GetGroupProperties", copies, GLib.VariantType("(a(ia{sv}))"),
                                               Gio.DBusCallFlags.NONE, 120000, None).unpack()
        except GLib.Error as error:
            self.fail("no answer: %s; the program %s" % (
                error.message, "ended" if self.program.poll() is not None else "runs"))
        self.assertEqual(reply, ([(heading["id"], {"label": heading["label"]})],))
        self.assertIsNone(self.program.poll())
        grown = _peak_memory(self.program.pid) - peak
        self.assertLess(grown, 200 << 20, "the program's peak memory grew by %d MiB" % (grown >> 20))
        self.assertEqual(page.evaluate("1 + 1"), 2)

        self.session.stop_bus()
        lost = "Voomi: lost the connection to the session bus"
        wait_until(lambda: lost in self.session.log_text("voomi"), 30, "the program to report the lost bus")
        self.session.wm_round_trip()
        self.assertTrue(self.session.is_viewable(self.window), "the window stays")
        self.assertIsNone(self.program.poll())
        self.assertEqual(self.session.log_text("voomi").count(lost), 1)

    def test_a_panel_that_starts_later_or_again_gets_the_item(self):
        self.start_program(watcher_first=False)
        self.page()  # the program runs without a panel
        self.assertIsNone(self.program.poll())

        self.watcher.start()
        first = self.watcher.wait_for_item()
        self.assertEqual(self.watcher.properties(first)["Id"], "voomi-tray")

        self.watcher.stop()
        self.watcher.start()
        again = self.watcher.wait_for_item(after=1)
        self.assertEqual(again, first)
        self.assertEqual(self.watcher.properties(again)["Id"], "voomi-tray")


def _peak_memory(pid: int) -> int:
    """The process's peak resident size so far, in bytes (VmHWM)."""
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM for %d" % pid)


if __name__ == "__main__":
    main()
