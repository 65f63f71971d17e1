#!/usr/bin/python3
"""The main window as the window manager sees it: its minimum size, its icon, and closing that
only hides."""

import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import wait_until  # noqa: E402
from harness.menus import menu_bar_height  # noqa: E402
from harness.testcase import ProgramTest, main  # noqa: E402

MIN_SIZE = (760, 540)  # of the web view; the menu bar above it adds to the window's
REPO = Path(__file__).resolve().parents[2]


def net_wm_icons(cardinals: list[int]) -> dict[int, bytes]:
    """_NET_WM_ICON's images (width, height, then ARGB per pixel, one after the other) as RGBA
    bytes by width."""
    icons, i = {}, 0
    while i + 2 <= len(cardinals):
        width, height = cardinals[i], cardinals[i + 1]
        pixels = cardinals[i + 2:i + 2 + width * height]
        assert width == height and len(pixels) == width * height, (width, height, len(pixels))
        icons[width] = b"".join(bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24)) for p in pixels)
        i += 2 + width * height
    return icons


class MainWindow(ProgramTest):

    def test_cannot_be_resized_below_the_minimum(self):
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        session.wait_for_geometry(window)
        min_size = (MIN_SIZE[0], MIN_SIZE[1] + menu_bar_height(session, program.pid))
        self.assertEqual(session.x11.size_hints(window).min_size, min_size)

        # A resize the window allows is carried out, so the refusal below is the window's own.
        cases = [((900, 600), (900, 600)), ((400, 300), min_size), ((1000, 300), (1000, min_size[1]))]
        for asked, settles in cases:
            self.assertEqual(session.resize_window(window, *asked, expect=settles).size, settles, asked)

    def test_the_window_carries_its_icon_at_every_size_drawn(self):
        """A desktop shows the window's icon in places of many sizes (a title bar's 16 pixels, a
        task switcher's 64 or more): it gets the drawings, not one image to scale."""
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        icons = wait_until(lambda: net_wm_icons(session.x11.cardinals(window, "_NET_WM_ICON")), 20,
                           "the window's icon")
        self.assertEqual(sorted(icons), [16, 24, 32, 48, 64, 128])
        for size, drawing in ((16, "icons/16x16.png"), (32, "icons/32x32.png"), (64, "icons/64x64.png"),
                              (128, "icons/128x128.png")):
            self.assertEqual(icons[size], Image.open(REPO / drawing).convert("RGBA").tobytes(), drawing)

    def test_closing_hides_and_launching_again_shows_the_same_window(self):
        session = self.start_session()
        program = self.launch(session)
        window = session.wait_for_window("Voomi", pid=program.pid)
        closes = {
            "close button": session.close_window,
            "Alt+F4": session.close_window_with_shortcut,
        }
        for how, close in closes.items():
            with self.subTest(closed_by=how):
                close(window)
                wait_until(lambda: not session.is_viewable(window), 30, "the window to hide")
                self.assertTrue(session.x11.exists(window), "hidden, not destroyed")

                # The program still running shows in its answer to a second launch, which
                # comes after anything that hiding might have set off.
                again = self.launch(session)
                self.assertEqual(again.wait(timeout=30), 0, "the second launch hands over and ends")
                wait_until(lambda: session.is_viewable(window), 30, "the same window to show")
                self.assertEqual(session.find_windows("Voomi", pid=program.pid), [window])
                self.assertIsNone(program.poll(), "the program keeps running")


if __name__ == "__main__":
    main()
