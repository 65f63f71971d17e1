"""The main window's menu bar as a screen reader finds it (AT-SPI): where it and its menus are."""

from __future__ import annotations

from .session import DesktopSession, flatten, wait_until


def shown_node(session: DesktopSession, pid: int, role: str, name: str | None = None) -> dict | None:
    """The first node of the program's accessibility tree with `role` (and `name`) on screen."""
    for n in flatten(session.accessible_tree(pid)):
        if n["role"] == role and (name is None or n["name"] == name) and n["showing"]:
            return n
    return None


def menu_bar_height(session: DesktopSession, pid: int, timeout: float = 20) -> int:
    """The height of the window's menu bar, which sits above the web view inside the window."""
    bar = wait_until(lambda: shown_node(session, pid, "menu bar"), timeout, "the menu bar on screen")
    return bar["extents"][3]


__all__ = ["menu_bar_height", "shown_node"]
