#!/usr/bin/python3
"""The main window as the window manager sees it: its minimum size, and closing that only hides."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import wait_until  # noqa: E402
from harness.menus import menu_bar_height  # noqa: E402
from harness.testcase import ProgramTest, main  # noqa: E402

MIN_SIZE = (760, 540)  # of the web view; the menu bar above it adds to the window's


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
