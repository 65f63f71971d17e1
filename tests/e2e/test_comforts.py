#!/usr/bin/python3
"""What every desktop program gives its users, on the real web view: the desktop's dark style (from
a settings portal on the session's own bus, at start and live), spelling while typing in the
locale's languages, and a context menu for an app rather than a browser."""

import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import inspector, wait_until  # noqa: E402
from harness.session import flatten  # noqa: E402
from harness.settings_portal import SettingsPortal  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

from voomi_service import EXTERNAL_URL, MAILTO_URL  # noqa: E402

DARK = "matchMedia('(prefers-color-scheme: dark)').matches"
LIGHT = "!" + DARK
# The startup page's background, light and dark.
STARTUP_LIGHT = (0xF7, 0xF7, 0xF5)
STARTUP_DARK = (0x14, 0x16, 0x1A)
# Where an element is: its centre, or a point `dx` into it, and the size of the view.
POINT = """(function (selector, dx) {
    var r = document.querySelector(selector).getBoundingClientRect();
    return [dx === null ? r.left + r.width / 2 : r.left + dx, r.top + r.height / 2,
            window.innerWidth, window.innerHeight];
})(%s, %s)"""
# A page of the app's host with a text field, for the spelling cases.
FIELD_PAGE = """<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Field</title></head>
<body style="margin:40px"><p><input id="field" spellcheck="true" autocomplete="off"
style="font-size:24px;width:600px"></p><p><input id="other" spellcheck="true" autocomplete="off"
style="font-size:24px;width:600px"></p></body></html>"""


class ComfortTest(ProgramTest):
    """A session, the service (unless offline) and the program, with the page at hand."""

    def start(self, service=True, portal=None, env=None, before_launch=None):
        self.wait_for_free_port()
        self.service = self.start_service() if service else None
        self.session = self.start_session()
        self.portal = SettingsPortal(self.session, **portal).start() if portal is not None else None
        if before_launch:
            before_launch(self.session)
        self.inspector = inspector.Inspector(inspector.free_port())
        self.program = self.session.launch(OPTIONS.binary, name="voomi", env={**self.inspector.env, **(env or {})})
        self.window = self.session.wait_for_window("Voomi", pid=self.program.pid)
        self.page = None

    def screen_point(self, selector, dx=None):
        """Where on the screen a point of an element of the page is."""
        x, y, inner_width, inner_height = self.page.evaluate(POINT % (json.dumps(selector), json.dumps(dx)))
        g = self.session.geometry(self.window)
        return int(g.x + g.width - inner_width + x), int(g.y + g.height - inner_height + y)

    def click(self, selector, button=1, dx=None):
        x, y = self.screen_point(selector, dx)
        self.session.activate(self.window)
        self.session.click(x, y, button=button)

    # --- the context menu, as a screen reader finds it -------------------------------------------
    def popup(self):
        """The shown context menu's entries (name, role, extents), or None while none is shown."""
        for n in flatten(self.session.accessible_tree(self.program.pid)):
            if n["role"] == "menu" and n["name"] == "" and n["showing"]:
                entries = [(c["name"], c["role"], c["extents"]) for c in n["children"]
                           if c["showing"] and c["role"] != "separator"]
                if entries:
                    return entries
        return None

    def open_context_menu(self, selector, dx=None):
        """Right-clicks the element and returns the names of the menu's entries, in order."""
        self.click(selector, button=3, dx=dx)
        return [name for name, _, _ in wait_until(self.popup, 20, "the context menu of %s" % selector)]

    def choose(self, name):
        """Clicks the entry `name` of the shown context menu."""
        entry = next((e for e in self.popup() or [] if e[0] == name), None)
        self.assertIsNotNone(entry, "no entry %r in the context menu" % name)
        x, y, w, h = entry[2]
        self.session.click(x + w // 2, y + h // 2)
        wait_until(lambda: self.popup() is None, 20, "the context menu to close")

    def close_menu(self):
        self.session.key("Escape")
        wait_until(lambda: self.popup() is None, 20, "the context menu to close")

    # --- what the window shows -------------------------------------------------------------------
    def pixel(self, dx, dy):
        """The colour on screen at (dx, dy) from the window's top-left corner (a negative dy counts
        from its bottom)."""
        g = self.session.geometry(self.window)
        image, _ = self.session.screenshot("pixel")
        return image.getpixel((g.x + dx, g.y + (dy if dy >= 0 else g.height + dy)))[:3]

    def wait_for_pixel(self, dx, dy, colour, what):
        return wait_until(lambda: self.pixel(dx, dy) == colour, 30, what, interval=0.25)

    def menu_bar_is_dark(self):
        """The window's menu bar (above the web view), by the brightness of its right-hand end."""
        g = self.session.geometry(self.window)
        r, gr, b = self.pixel(g.width - 12, 4)
        return (r + gr + b) / 3 < 110


class DarkStyle(ComfortTest):

    def test_a_dark_desktop_shows_the_startup_page_dark_at_start_and_follows_a_change_live(self):
        # Offline, so the startup page stays with its notice.
        self.start(service=False, portal={"color_scheme": 1})
        self.wait_for_pixel(12, -12, STARTUP_DARK, "the startup page's dark background")
        self.assertTrue(self.menu_bar_is_dark(), "the window's widgets are dark too")
        self.connect("app://")
        self.assertTrue(self.page.evaluate(DARK))
        calls = self.portal.calls()
        self.assertEqual(calls[0], {"method": "ReadOne", "namespace": "org.freedesktop.appearance",
                                    "key": "color-scheme"})

        self.portal.set_color_scheme(2)
        self.wait_for_pixel(12, -12, STARTUP_LIGHT, "the startup page's light background")
        self.assertTrue(self.page.evaluate(LIGHT))
        wait_until(lambda: not self.menu_bar_is_dark(), 10, "the menu bar to turn light")

        self.portal.set_color_scheme(1)
        self.wait_for_pixel(12, -12, STARTUP_DARK, "the startup page dark again")

    def test_an_older_portal_is_read_with_read_and_the_app_page_follows(self):
        self.start(portal={"color_scheme": 1, "version": 1})
        self.connect(OPTIONS.app_url)
        self.assertTrue(self.page.evaluate(DARK))
        # That portal has no ReadOne (the bus library refuses it before the portal sees it).
        self.assertEqual(self.portal.calls()[0], {"method": "Read", "namespace": "org.freedesktop.appearance",
                                                  "key": "color-scheme"})

        self.portal.set_color_scheme(2)
        self.page.wait_until(LIGHT, timeout=10)
        self.assertTrue(self.page.evaluate("location.href").startswith(OPTIONS.app_url), "the same page, not reloaded")

    def test_without_a_preference_of_the_desktop_gtks_own_setting_stands(self):
        def dark_gtk_settings(session):
            folder = Path(session.env["XDG_CONFIG_HOME"]) / "gtk-3.0"
            folder.mkdir(parents=True, exist_ok=True)
            (folder / "settings.ini").write_text("[Settings]\ngtk-application-prefer-dark-theme=1\n")

        self.start(portal={"color_scheme": 0}, before_launch=dark_gtk_settings)
        self.connect(OPTIONS.app_url)
        self.page.wait_until(DARK, timeout=10)
        self.portal.set_color_scheme(2)  # the desktop's word over GTK's file
        self.page.wait_until(LIGHT, timeout=10)
        self.portal.set_color_scheme(0)  # and back to no preference: GTK's own again
        self.page.wait_until(DARK, timeout=10)


class Spelling(ComfortTest):

    def open_field_page(self):
        self.service.add_page("/app/field", FIELD_PAGE)
        self.page.evaluate("location.href = %s; 0" % json.dumps(OPTIONS.app_url + "/field"))
        self.connect(OPTIONS.app_url + "/field")

    def type_into(self, selector, text):
        self.click(selector)
        self.session.type_text(text)
        self.page.wait_until("document.querySelector(%s).value === %s" % (json.dumps(selector), json.dumps(text)))

    def dictionary_loaded(self):
        """Whether the program has loaded a hunspell dictionary (the checker's library is mapped)."""
        return "hunspell" in Path("/proc/%d/maps" % self.program.pid).read_text()

    def test_the_dictionary_loads_only_once_the_user_types_into_a_field(self):
        self.start()
        self.connect(OPTIONS.app_url)
        self.open_field_page()
        # The page focuses a field by itself: that is no user at it. A moment for the engine to report
        # the caret in the field.
        self.page.evaluate("document.getElementById('field').focus(); 0")
        time.sleep(1)
        self.assertFalse(self.dictionary_loaded(), "no dictionary before the user types")

        # The first key goes to the field the page focused: the word it begins is checked.
        self.session.activate(self.window)
        self.session.type_text("Recieve ")
        self.page.wait_until("document.getElementById('field').value === 'Recieve '")
        self.assertTrue(self.dictionary_loaded())
        self.assertEqual(self.open_context_menu("#field", dx=30)[0], "Receive")
        self.close_menu()

    def test_a_misspelt_word_offers_suggestions_in_english_where_the_locale_names_no_dictionary(self):
        self.start()  # the session's locale is C.UTF-8
        self.connect(OPTIONS.app_url)
        self.open_field_page()
        self.type_into("#field", "Recieve ")
        entries = self.open_context_menu("#field", dx=30)
        self.assertEqual(entries[0], "Receive")
        for editing in ("Cut", "Copy", "Paste", "Select All"):
            self.assertIn(editing, entries)
        for browser in ("Back", "Forward", "Stop", "Reload", "Inspect Element"):
            self.assertNotIn(browser, entries)

        self.choose("Receive")
        self.page.wait_until("document.getElementById('field').value === 'Receive '")

    def test_the_locales_language_is_checked_with_its_own_dictionary_and_not_in_english(self):
        def dutch_dictionary(session):
            folder = Path(session.env["XDG_CONFIG_HOME"]) / "enchant" / "hunspell"
            folder.mkdir(parents=True)
            (folder / "nl_NL.aff").write_text("SET UTF-8\nTRY aeniotrsgvdhlmkpbcfjuwyzqx\n")
            (folder / "nl_NL.dic").write_text("4\nhallo\nwereld\nontvangen\ntaak\n")

        self.start(env={"LANG": "nl_NL.UTF-8"}, before_launch=dutch_dictionary)
        self.connect(OPTIONS.app_url)
        self.open_field_page()
        self.type_into("#field", "ontvnagen ")
        self.assertEqual(self.open_context_menu("#field", dx=30)[0], "ontvangen")
        self.choose("ontvangen")
        self.page.wait_until("document.getElementById('field').value === 'ontvangen '")

        # English is not checked besides: the English word is no Dutch one, with nothing to suggest.
        self.type_into("#other", "Recieve ")
        entries = self.open_context_menu("#other", dx=30)
        self.assertNotIn("Receive", entries)
        self.assertEqual(entries[0], "No Guesses Found")
        self.close_menu()


class ContextMenus(ComfortTest):

    def setUp(self):
        super().setUp()
        self.start()
        self.connect(OPTIONS.app_url)

    def paste_into_field(self):
        """What the clipboard holds, pasted into the page's field."""
        self.page.evaluate("document.getElementById('new-task').value = ''; 0")
        self.click("#new-task")
        self.session.key("ctrl+v")
        return self.page.wait_until("document.getElementById('new-task').value")

    def test_a_link_leaving_the_app_opens_in_its_default_handler_and_copies(self):
        for selector, label, address in (("#link-external", "Open Link in Browser", EXTERNAL_URL),
                                         ("#link-mailto", "Open Link in Mail Program", MAILTO_URL)):
            with self.subTest(selector):
                self.assertEqual(self.open_context_menu(selector), [label, "Copy Link Location"])
                mark = self.session.opened_mark()
                self.choose(label)
                self.session.wait_for_opened(lambda u: u == address, after=mark)
                self.assertEqual(self.page.evaluate("location.href"), OPTIONS.app_url, "the page stays")

                self.open_context_menu(selector)
                self.choose("Copy Link Location")
                self.assertEqual(self.paste_into_field(), address)

    def test_an_in_app_link_opens_in_the_window_and_copies(self):
        self.assertEqual(self.open_context_menu("#link-tasks"), ["Open Link", "Copy Link Location"])
        self.choose("Copy Link Location")
        self.assertEqual(self.paste_into_field(), OPTIONS.app_url + "/tasks")

        mark = self.session.opened_mark()
        self.open_context_menu("#link-tasks")
        self.choose("Open Link")
        self.connect(OPTIONS.app_url + "/tasks")
        sentinel = "https://example.com/after/in-app"
        self.page.evaluate("window.__voomiInvoke('open_url', {url: %s}).then(function () { return true; })"
                           % json.dumps(sentinel))
        self.assertEqual(self.session.opened_before(sentinel, after=mark), [], "nothing left the window")

    def test_the_page_offers_no_browser_items(self):
        # On the page itself there is nothing left to offer: no menu comes up, so a key pressed next
        # reaches the page (an open menu would take it).
        self.page.evaluate("window.__keys = ''; document.addEventListener('keydown', function (e) "
                           "{ window.__keys += e.key; }, true); 0")
        self.click("#band", button=3, dx=600)
        self.session.key("x")
        self.page.wait_until("window.__keys === 'x'")
        self.assertIsNone(self.popup())

        # Selected text offers Copy alone.
        self.page.evaluate("getSelection().selectAllChildren(document.getElementById('screen-title')); 0")
        self.assertEqual(self.open_context_menu("#screen-title"), ["Copy"])
        self.close_menu()


if __name__ == "__main__":
    main()
