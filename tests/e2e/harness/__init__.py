"""The end-to-end harness: a throwaway desktop (DesktopSession), the local stand-in service
(StandInService, from tools/service) and readers for what the window shows (screen)."""

import sys
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO_ROOT / "tools" / "service"))

from voomi_service import StandInService  # noqa: E402

from . import screen  # noqa: E402
from .session import DesktopSession, flatten, wait_until  # noqa: E402
from .x11 import Geometry, SizeHints, X11  # noqa: E402

__all__ = ["DesktopSession", "StandInService", "Geometry", "SizeHints", "X11", "flatten",
           "screen", "wait_until", "REPO_ROOT"]
