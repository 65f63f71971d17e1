#!/usr/bin/python3
"""Prints the accessibility tree of the desktop (AT-SPI) as JSON: what a screen reader would read.

It runs as its own process inside a test's desktop session (its DISPLAY and session bus), because
the AT-SPI library keeps the first bus it finds for the life of a process.
Each node: {"role", "name", "text", "extents": [x, y, w, h] on screen, "showing", "children"};
the top nodes are applications and also carry "pid".
"""

import json
import sys
import warnings

warnings.simplefilter("ignore", DeprecationWarning)

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAX_DEPTH = 40


def node(acc, depth):
    out = {"role": "", "name": "", "text": "", "extents": None, "showing": False, "children": []}
    try:
        out["role"] = acc.get_role_name() or ""
        out["name"] = acc.get_name() or ""
    except GLib.Error:
        return out
    try:
        text = acc.get_text_iface()
        if text is not None:
            out["text"] = text.get_text(0, text.get_character_count()) or ""
    except GLib.Error:
        pass
    try:
        comp = acc.get_component_iface()
        if comp is not None:
            r = comp.get_extents(Atspi.CoordType.SCREEN)
            out["extents"] = [r.x, r.y, r.width, r.height]
    except GLib.Error:
        pass
    try:
        out["showing"] = acc.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        pass
    if depth < MAX_DEPTH:
        try:
            count = acc.get_child_count()
        except GLib.Error:
            count = 0
        for i in range(count):
            try:
                child = acc.get_child_at_index(i)
            except GLib.Error:
                continue
            if child is not None:
                out["children"].append(node(child, depth + 1))
    return out


def main():
    desktop = Atspi.get_desktop(0)
    apps = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        entry = node(app, 0)
        try:
            entry["pid"] = app.get_process_id()
        except GLib.Error:
            entry["pid"] = None
        apps.append(entry)
    json.dump(apps, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
