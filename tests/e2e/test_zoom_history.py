#!/usr/bin/python3
"""What the window does beyond its menus: page zoom (Ctrl with plus, minus and 0, Ctrl with the
wheel) kept from one run to the next, back and forward (Alt+Left and Alt+Right, the mouse's back
and forward buttons), and the startup look from the window's first frame until its page has
painted, also while the service takes its time to answer."""

import json
import sys
import time
from pathlib import Path

from PIL import ImageGrab

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import inspector, screen, wait_until  # noqa: E402
from harness.menus import menu_bar_height  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

VIEW_WIDTH = 1240  # the web view's width in the window, in pixels of the screen
ZOOM_FILE = Path("com.lumbrafox.voomi.local") / ".zoom-level.json"
DARK_BACKGROUND = (0x14, 0x16, 0x1A)


class Zoom(ProgramTest):
    """The level shows in the page's own width in CSS pixels: the view's width over the level."""

    def start(self, session):
        probe = inspector.Inspector(inspector.free_port())
        program = session.launch(OPTIONS.binary, name="voomi", env=probe.env)
        window = session.wait_for_window("Voomi", pid=program.pid)
        return probe, program, window

    def wait_for_level(self, probe, percent):
        expected = VIEW_WIDTH * 100 / percent
        with probe.loaded_page(self.app_url) as page:
            return page.wait_until("Math.abs(window.innerWidth - %f) <= 1 && window.innerWidth" % expected)

    def zoom_file(self, session) -> Path:
        return Path(session.env["XDG_CONFIG_HOME"]) / ZOOM_FILE

    def wheel(self, session, window, button, times=1):
        g = session.geometry(window)
        session.xdotool("mousemove", "--sync", str(g.x + g.width // 2), str(g.y + g.height // 2))
        session.xdotool("keydown", "ctrl")
        try:
            for _ in range(times):
                session.xdotool("click", str(button))
        finally:
            session.xdotool("keyup", "ctrl")

    def test_keys_and_the_wheel_zoom_in_steps_and_the_level_comes_back(self):
        service = self.start_service()
        session = self.start_session()
        probe, program, window = self.start(session)
        self.wait_for_level(probe, 100)
        session.activate(window)

        for keys, level in (("ctrl+plus", 110), ("ctrl+equal", 125), ("ctrl+KP_Add", 150),
                            ("ctrl+minus", 125), ("ctrl+KP_Subtract", 110), ("ctrl+0", 100),
                            ("ctrl+minus", 90)):
            session.key(keys)
            self.assertAlmostEqual(self.wait_for_level(probe, level), VIEW_WIDTH * 100 / level, delta=1, msg=keys)
        self.wheel(session, window, 4)  # away from the user: in
        self.wait_for_level(probe, 100)
        self.wheel(session, window, 4, times=2)
        self.wait_for_level(probe, 125)
        self.wheel(session, window, 5)
        self.wait_for_level(probe, 110)
        # The smallest level is the floor: more steps out stay there.
        session.key(*["ctrl+minus"] * 8)
        self.wait_for_level(probe, 30)
        session.key("ctrl+plus", "ctrl+plus", "ctrl+plus")
        self.wait_for_level(probe, 80)

        # The menus' shortcuts are not taken: Ctrl+2 still moves the app to the week, at the level.
        reports = service.report_mark()
        session.key("ctrl+2")
        moved = service.wait_for_report(lambda r: r["kind"] == "navigated", after=reports)
        self.assertEqual(moved["route"], "/week")
        self.wait_for_level(probe, 80)

        session.key("ctrl+q")
        self.assertEqual(program.wait(timeout=30), 0)
        self.assertEqual(json.loads(self.zoom_file(session).read_text()), {"percent": 80})

        # The next run lays its first page out at the saved level.
        service.clear()
        probe, program, window = self.start(session)
        self.assertEqual(service.wait_for_report(lambda r: r["kind"] == "page")["href"], self.app_url)
        self.wait_for_level(probe, 80)
        session.key("ctrl+0", window=window)
        self.wait_for_level(probe, 100)
        session.key("ctrl+q")
        self.assertEqual(program.wait(timeout=30), 0)
        self.assertEqual(json.loads(self.zoom_file(session).read_text()), {"percent": 100})

    def test_a_damaged_level_file_means_the_normal_size(self):
        self.start_service()
        session = self.start_session()
        path = self.zoom_file(session)
        path.parent.mkdir(parents=True, exist_ok=True)
        for damage in ('{"percent": 120}', '{"percent": 125', "\0" * 64):
            path.write_text(damage)
            probe, program, window = self.start(session)
            self.wait_for_level(probe, 100)
            session.key("ctrl+q", window=window)
            self.assertEqual(program.wait(timeout=30), 0)
        # Damage is replaced at the next change.
        probe, program, window = self.start(session)
        self.wait_for_level(probe, 100)
        session.key("ctrl+plus", window=window)
        self.wait_for_level(probe, 110)
        wait_until(lambda: path.read_text() == '{\n  "percent": 110\n}', 30, "the level written")
        session.key("ctrl+q")
        self.assertEqual(program.wait(timeout=30), 0)


class History(ProgramTest):
    """Where the window is shows in its page's address (the inspector's list of pages)."""

    def address(self, probe):
        targets = probe.targets()
        return targets[0][0] if targets else None

    def wait_for_address(self, probe, url):
        return wait_until(lambda: self.address(probe) == url and url, 30, "the window at %s" % url)

    def follow(self, probe, at, link):
        with probe.loaded_page(at) as page:
            page.evaluate("document.getElementById(%s).click(); true" % json.dumps(link))

    def test_alt_arrows_and_the_mouse_buttons_move_through_the_history(self):
        self.start_service()
        session = self.start_session()
        probe = inspector.Inspector(inspector.free_port())
        program = session.launch(OPTIONS.binary, name="voomi", env=probe.env)
        window = session.wait_for_window("Voomi", pid=program.pid)
        app, tasks, settings = self.app_url, self.app_url + "/tasks", self.app_url + "/settings/profile"
        self.wait_for_address(probe, app)
        self.follow(probe, app, "link-tasks")
        self.wait_for_address(probe, tasks)
        self.follow(probe, tasks, "link-settings")
        self.wait_for_address(probe, settings)

        session.activate(window)
        g = session.geometry(window)
        session.xdotool("mousemove", "--sync", str(g.x + g.width - 40), str(g.y + g.height - 40))
        session.key("alt+Left")
        self.wait_for_address(probe, tasks)
        session.xdotool("click", "8")
        self.wait_for_address(probe, app)
        # Nothing before the first page: these go nowhere, so one step forward is the second page.
        session.key("alt+Left")
        session.xdotool("click", "8")
        session.key("alt+Right")
        self.wait_for_address(probe, tasks)
        session.xdotool("click", "9")
        self.wait_for_address(probe, settings)
        # Nothing after the last page either.
        session.key("alt+Right")
        session.xdotool("click", "9")
        session.key("alt+Left")
        self.wait_for_address(probe, tasks)


class NeverBlank(ProgramTest):
    """From its first frame the window shows the startup page's look, until the app page has
    painted, also when the service takes the connection and the request but answers late."""

    LATE = 5  # seconds the service takes to answer the app's page

    def assert_startup_look(self, session, window, program, dark=False, zoom=100):
        image, path = session.screenshot("startup-look")
        g = session.geometry(window)
        bar = menu_bar_height(session, program.pid)
        view = image.convert("RGB").crop((g.x, g.y + bar, g.x + g.width, g.y + g.height))
        if not dark:
            shown = screen.analyse_startup(view)
            self.assertEqual(shown.state, screen.CHECKING, "the startup look (%s)" % path)
            icon = shown.icon
        else:
            # On the dark background the icon's own dark square hardly shows: its coloured bars do.
            background = screen.colour_mask(view, DARK_BACKGROUND, 2)
            share = sum(background.getdata()) / 255 / (view.size[0] * view.size[1])
            self.assertGreater(share, 0.99, "the dark startup background (%s)" % path)
            ink = screen.blobs(screen.colour_mask(view, DARK_BACKGROUND, 2).point(lambda v: 255 - v), 200)
            self.assertEqual(len(ink), 1, "one icon and nothing else (%s)" % path)
            icon = ink[0]
        # Where and how large the startup page draws its icon at that zoom: 72 CSS pixels (the
        # visible square inside the image 60), centred across, a little above the middle.
        scale = zoom / 100
        self.assertLessEqual(abs(icon.width - 60 * scale), 2, path)
        self.assertLessEqual(abs(icon.left + icon.width / 2 - view.size[0] / 2), 1, path)
        self.assertLessEqual(abs(icon.top + icon.height / 2 - (view.size[1] / 2 - 3 * scale)), 1.5, path)

    def launch_against_late_service(self, session):
        service = self.start_service(delay=self.LATE)
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        return service, program, window, time.monotonic()

    def at(self, mapped, seconds):
        time.sleep(max(0.0, mapped + seconds - time.monotonic()))

    def test_the_startup_look_while_the_service_answers_late(self):
        session = self.start_session()
        service, program, window, mapped = self.launch_against_late_service(session)
        self.at(mapped, 1)
        self.assert_startup_look(session, window, program)
        self.at(mapped, 3)
        self.assert_startup_look(session, window, program)
        self.assertIn("/app", service.requests(), "the service has the request, and has not answered yet")
        self.assertEqual([r for r in service.reports() if r["kind"] == "page"], [], "not answered yet")
        # From the startup look straight to the app page: no blank view in between, as often as
        # the screen can be read.
        g = session.geometry(window)
        bar = menu_bar_height(session, program.pid)
        seen = []
        deadline = time.monotonic() + 60
        while (not seen or seen[-1] != screen.APP) and time.monotonic() < deadline:
            shot = ImageGrab.grab(xdisplay=session.display, bbox=(g.x, g.y + bar, g.x + g.width, g.y + g.height))
            seen.append(screen.analyse_startup(shot).state)
            if seen[-1] not in (screen.CHECKING, screen.APP):
                shot.save(session.tmp / "shots" / "between.png")
        self.assertEqual(sorted(set(seen)), [screen.APP, screen.CHECKING], seen)
        page = service.wait_for_report(lambda r: r["kind"] == "page")
        self.assertEqual((page["href"], page["history_length"]), (self.app_url, 1))

    def test_the_dark_startup_look_on_a_dark_desktop_at_the_saved_zoom(self):
        session = self.start_session()
        settings = Path(session.env["XDG_CONFIG_HOME"]) / "gtk-3.0" / "settings.ini"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text("[Settings]\ngtk-application-prefer-dark-theme=true\n")
        zoom = Path(session.env["XDG_CONFIG_HOME"]) / ZOOM_FILE
        zoom.parent.mkdir(parents=True, exist_ok=True)
        zoom.write_text('{"percent": 150}')
        service, program, window, mapped = self.launch_against_late_service(session)
        self.at(mapped, 1)
        self.assert_startup_look(session, window, program, dark=True, zoom=150)
        session.wait_for_view(window, screen.APP, timeout=60)


if __name__ == "__main__":
    main()
