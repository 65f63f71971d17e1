#!/usr/bin/python3
"""The menu bar and its shortcuts, used as a person would: keys typed into the focused web view,
clicks on the menus; and the same actions as a desktop's global menu would activate them (through
the program's exported actions), which also works while the window is hidden."""

import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from gi.repository import GLib  # noqa: E402

from harness import inspector, wait_until  # noqa: E402
from harness.menus import activate_action, shown_node  # noqa: E402
from harness.session import flatten  # noqa: E402
from harness.x11 import ICONIC_STATE  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

APP_ID = "com.lumbrafox.voomi.local"
# Counts the keys of the program's own shortcuts that reach the page.
COUNT_KEYS = """window.__shortcutKeys = 0;
document.addEventListener('keydown', function (e) {
    if (e.ctrlKey && ['1', '2', '3', '4', 'r', 'n', ','].indexOf(e.key.toLowerCase()) >= 0) {
        window.__shortcutKeys += 1;
    }
}, true); 0"""
CENTRE = """(function (selector) {
    var r = document.querySelector(selector).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2, window.innerWidth, window.innerHeight];
})(%s)"""


class Menus(ProgramTest):

    def setUp(self):
        super().setUp()
        self.wait_for_free_port()
        self.service = self.start_service()
        self.session = self.start_session()
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env=self.inspector.env)
        self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        self.page = None
        self.connect()

    # --- helpers ------------------------------------------------------------------------------
    def wait_for(self, kind, after, **fields):
        """The first report of `kind` (with the given fields) after the mark `after`."""
        return self.service.wait_for_report(
            lambda r: r.get("kind") == kind and all(r.get(k) == v for k, v in fields.items()),
            timeout=30, after=after)

    def mark(self):
        self.page.evaluate("window.__menusMark = 'kept'; 0")

    def marked(self):
        return self.page.evaluate("window.__menusMark === 'kept'")

    def click_element(self, selector):
        """A real click on an element of the page, which gives the web view the keyboard focus."""
        x, y, inner_width, inner_height = self.page.evaluate(CENTRE % json.dumps(selector))
        g = self.session.geometry(self.window)
        left, top = g.x + g.width - inner_width, g.y + g.height - inner_height
        self.session.activate(self.window)
        self.session.click(int(left + x), int(top + y))

    def click_menu(self, menu, item):
        """Opens `menu` in the window's menu bar and chooses `item` with the mouse."""
        self.session.activate(self.window)
        for role, name in (("menu", menu), ("menu item", item)):
            node = wait_until(lambda: shown_node(self.session, self.program.pid, role, name), 20,
                              "the %s %r on screen" % (role, name))
            x, y, w, h = node["extents"]
            self.session.click(x + w // 2, y + h // 2)

    def activate_action(self, item_id):
        """What a global menu does with a menu item: activates the program's exported action."""
        activate_action(self.session, APP_ID, "menu-item", GLib.Variant("s", item_id))

    def hide_with_close_window(self):
        self.session.key("ctrl+w", window=self.window)
        wait_until(lambda: not self.session.is_viewable(self.window), 30, "the window to hide")

    # --- tests --------------------------------------------------------------------------------
    def test_ctrl_2_in_the_web_view_moves_the_app_in_place_through_its_hook(self):
        self.page.evaluate(COUNT_KEYS)
        self.mark()
        self.click_element("#new-task")
        self.session.type_text("x")  # keys reach the page as usual
        wait_until(lambda: self.page.evaluate("document.activeElement.id + ':' + document.activeElement.value")
                   == "new-task:x", 30, "the letter to reach the page's field")
        requests, reports = self.service.request_mark(), self.service.report_mark()

        self.session.key("ctrl+2")
        self.wait_for("navigated", reports, route="/week")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url + "/week")
        self.assertTrue(self.marked(), "the same document: not reloaded")
        self.assertEqual(self.page.evaluate("document.getElementById('new-task').value"), "x",
                         "the page's state survives")
        self.assertEqual(self.page.evaluate("window.__shortcutKeys"), 0, "the shortcut is the program's alone")

        # View > Today with the mouse, the same way; by then a load of the week would have shown.
        reports = self.service.report_mark()
        self.click_menu("View", "Today")
        self.wait_for("navigated", reports, route="/")
        self.assertTrue(self.marked())
        self.assertEqual([p for p in self.service.requests(after=requests) if p.startswith("/app")], [],
                         "no page of the app was loaded")

    def test_ctrl_2_loads_the_page_when_the_app_has_no_hook(self):
        self.page.evaluate("location.href = %s" % json.dumps(OPTIONS.app_url + "?hook=0"))
        self.connect(OPTIONS.app_url + "?hook=0")
        self.assertFalse(self.page.evaluate("'__voomiNavigate' in window"))
        reports = self.service.report_mark()
        self.click_element("#new-task")
        self.session.key("ctrl+2")
        self.wait_for("page", reports, href=OPTIONS.app_url + "/week")

    def test_ctrl_r_reloads_and_a_hidden_window_stays_hidden(self):
        reports = self.service.report_mark()
        self.mark()
        self.click_element("#new-task")
        self.session.key("ctrl+r")
        self.wait_for("page", reports, href=OPTIONS.app_url)
        self.connect()
        self.assertFalse(self.marked(), "a new document")

        self.hide_with_close_window()
        reports = self.service.report_mark()
        self.activate_action("reload")
        self.wait_for("page", reports, href=OPTIONS.app_url)
        self.assertFalse(self.session.is_viewable(self.window), "reloading does not show the window")
        self.assertIsNone(self.program.poll())

    def test_alt_and_access_keys_open_the_menus_and_choose_their_items(self):
        """Alt with a menu's letter opens it (F, E, V, W and H as in every desktop program; O for
        the program's own menu, whose V is View's), and an item's letter in the open menu chooses
        it. None of these letters reaches the page."""
        pid = self.program.pid

        def shown(item, on=True):
            return wait_until(lambda: bool(shown_node(self.session, pid, "menu item", item)) == on, 20,
                              "%r to be %s" % (item, "shown" if on else "hidden"))
        self.click_element("#new-task")
        for key, item in (("f", "New Task"), ("e", "Undo"), ("v", "Today"), ("w", "Zoom"),
                          ("h", "Voomi Website"), ("o", "About Voomi")):
            with self.subTest(key="Alt+" + key.upper()):
                self.session.key("alt+" + key)
                shown(item)
                self.session.key("Escape")
                shown(item, False)

        reports = self.service.report_mark()
        self.session.key("alt+v")
        shown("Week")
        self.session.key("w")
        self.wait_for("navigated", reports, route="/week")
        # Help's second item: V is the first's, so it takes S, its next word's.
        opened = self.session.opened_mark()
        self.session.key("alt+h")
        shown("Voomi Support")
        self.session.key("s")
        self.session.wait_for_opened(lambda u: u == "https://localhost:%d/support" % OPTIONS.port,
                                     after=opened)
        self.assertEqual(self.page.evaluate("document.getElementById('new-task').value"), "")

    def test_help_voomi_website_opens_the_site_once_and_leaves_the_window(self):
        site = "https://localhost:%d" % OPTIONS.port
        self.mark()
        before = self.session.wait_for_geometry(self.window)
        opened = self.session.opened_mark()
        self.click_menu("Help", "Voomi Website")
        self.session.wait_for_opened(lambda u: u == site, after=opened)
        # The support item's address, coming after it, shows that the site's was opened once.
        self.click_menu("Help", "Voomi Support")
        self.assertEqual(self.session.opened_before(site + "/support", after=opened), [site])
        self.assertEqual(self.session.geometry(self.window), before)
        self.assertTrue(self.session.is_viewable(self.window))
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url)
        self.assertTrue(self.marked())

    def test_close_window_hides_and_view_today_brings_it_back_on_today(self):
        reports = self.service.report_mark()
        self.page.evaluate("window.__voomiNavigate('/week')")
        self.wait_for("navigated", reports, route="/week")
        self.mark()
        self.hide_with_close_window()
        self.assertIsNone(self.program.poll(), "closing only hides")

        reports = self.service.report_mark()
        self.activate_action("today")
        self.wait_for("navigated", reports, route="/")
        wait_until(lambda: self.session.is_viewable(self.window), 30, "the window to show again")
        self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url)
        self.assertTrue(self.marked(), "the same page, as it was left")

    def test_standard_items_act_on_the_window_and_the_focused_web_view(self):
        states = self.session.x11.net_wm_state

        # Editing items run the web view's own commands on the focused field.
        self.click_element("#new-task")
        self.session.type_text("abc")
        value = "document.getElementById('new-task').value"
        wait_until(lambda: self.page.evaluate(value) == "abc", 30, "the typed text")
        self.session.key("ctrl+a", "ctrl+x")
        wait_until(lambda: self.page.evaluate(value) == "", 30, "Select All and Cut to empty the field")
        self.session.key("ctrl+v", "ctrl+v")
        wait_until(lambda: self.page.evaluate(value) == "abcabc", 30, "Paste, twice")
        self.session.key("ctrl+z")
        wait_until(lambda: self.page.evaluate(value) == "abc", 30, "Undo to take one paste back")

        # Full Screen (F11) and back; Zoom maximises and restores; Minimize (Ctrl+M).
        self.session.key("F11")
        wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in states(self.window), 30, "full screen")
        self.session.key("F11")
        wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" not in states(self.window), 30, "full screen to end")
        maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
        self.click_menu("Window", "Zoom")
        wait_until(lambda: maximised <= states(self.window), 30, "the window to be maximised")
        self.click_menu("Window", "Zoom")
        wait_until(lambda: not maximised & states(self.window), 30, "the window to be restored")
        self.session.key("ctrl+m", window=self.window)
        wait_until(lambda: self.session.x11.wm_state(self.window) == ICONIC_STATE, 30, "the window to be minimised")

        # About: GTK's about dialog with the name and version.
        self.session.x11.request_activate(self.window)
        wait_until(lambda: self.session.x11.wm_state(self.window) != ICONIC_STATE, 30, "the window back")
        self.click_menu("Voomi", "About Voomi")
        about = self.session.wait_for_window("About Voomi", pid=self.program.pid)
        shown = wait_until(lambda: {n["name"] or n["text"] for n in flatten(self.session.accessible_tree(self.program.pid))
                                    if n["showing"]} >= {"Voomi", "1.0.1"} or None, 20, "the name and version")
        self.assertTrue(shown)
        self.assertTrue(self.session.is_viewable(about))

    def test_quit_voomi_ends_the_program_with_status_0(self):
        self.click_menu("Voomi", "Quit Voomi")
        self.assertEqual(self.program.wait(timeout=30), 0)


if __name__ == "__main__":
    main()
