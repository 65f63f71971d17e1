"""Reading screenshots of the main window: which of the startup page's states it shows, where the
"Try again" button is, and whether the app page of the stand-in service is on screen.

The startup page is light (#f7f7f5) with a dark (#1f2328) icon of 72 x 72 px at the centre column
(the dark square inside it is smaller, with a coloured glyph);
the offline notice adds a heading, a paragraph and a dark button below it. The stand-in's app
page has a header band in #2f6fdf.
"""

from __future__ import annotations

from dataclasses import dataclass

from PIL import Image

from .x11 import Geometry

DARK = (0x1F, 0x23, 0x28)
STARTUP_BACKGROUND = (0xF7, 0xF7, 0xF5)
APP_BAND = (0x2F, 0x6F, 0xDF)

CHECKING = "checking"  # the icon alone
OFFLINE = "offline"    # icon, heading, paragraph and the "Try again" button
APP = "app"            # the stand-in's app page
UNKNOWN = "unknown"


@dataclass(frozen=True)
class Box:
    """A rectangle in the coordinates of the image it was found in."""
    left: int
    top: int
    width: int
    height: int
    fill: float = 1.0  # the share of the box's pixels that have the colour looked for

    @property
    def centre(self) -> tuple[int, int]:
        return (self.left + self.width // 2, self.top + self.height // 2)

    @property
    def bottom(self) -> int:
        return self.top + self.height

    def moved(self, dx: int, dy: int) -> "Box":
        return Box(self.left + dx, self.top + dy, self.width, self.height, self.fill)


@dataclass(frozen=True)
class StartupView:
    state: str
    icon: Box | None = None
    button: Box | None = None
    text_lines: tuple[Box, ...] = ()  # bands of text between the icon and the button


def crop(image: Image.Image, window: Geometry) -> Image.Image:
    return image.crop((window.x, window.y, window.x + window.width, window.y + window.height))


def colour_mask(image: Image.Image, colour: tuple[int, int, int],
                tolerance: int = 10) -> Image.Image:
    """An "L" image, 255 where the pixel is within `tolerance` of `colour` in every channel."""
    bands = image.convert("RGB").split()
    masks = [b.point(lambda v, c=c: 255 if abs(v - c) <= tolerance else 0)
             for b, c in zip(bands, colour)]
    out = masks[0]
    for m in masks[1:]:
        out = Image.composite(m, Image.new("L", out.size, 0), out)
    return out


def blobs(mask: Image.Image, min_pixels: int = 200) -> list[Box]:
    """Connected areas (8-neighbourhood) of a mask, as bounding boxes with their fill ratio."""
    w, h = mask.size
    data = bytearray(mask.tobytes())
    out: list[Box] = []
    pos = data.find(255)
    while pos >= 0:
        stack = [pos]
        data[pos] = 0
        n = 0
        x0, y0, x1, y1 = w, h, -1, -1
        while stack:
            p = stack.pop()
            n += 1
            y, x = divmod(p, w)
            x0, x1 = min(x0, x), max(x1, x)
            y0, y1 = min(y0, y), max(y1, y)
            for dy in (-1, 0, 1):
                yy = y + dy
                if yy < 0 or yy >= h:
                    continue
                for dx in (-1, 0, 1):
                    xx = x + dx
                    if 0 <= xx < w:
                        q = yy * w + xx
                        if data[q]:
                            data[q] = 0
                            stack.append(q)
        if n >= min_pixels:
            bw, bh = x1 - x0 + 1, y1 - y0 + 1
            out.append(Box(x0, y0, bw, bh, n / (bw * bh)))
        pos = data.find(255, pos + 1)
    return out


def find_app_band(window_image: Image.Image, search_rows: int = 200) -> Box | None:
    """The stand-in app page's header band: rows near the top that are mostly #2f6fdf."""
    w, h = window_image.size
    top = window_image.crop((0, 0, w, min(h, search_rows)))
    mask = colour_mask(top, APP_BAND, tolerance=12)
    rows = [i for i in range(top.size[1])
            if sum(mask.crop((0, i, w, i + 1)).getdata()) // 255 >= 0.6 * w]
    if len(rows) < 20:
        return None
    return Box(0, rows[0], w, rows[-1] - rows[0] + 1)


def _text_lines(window_image: Image.Image, x0: int, x1: int, y0: int, y1: int) -> tuple[Box, ...]:
    """Bands of rows in [y0, y1) that hold ink: pixels far darker than the light background (a
    soft shadow is not ink)."""
    if y1 <= y0 or x1 <= x0:
        return ()
    region = window_image.convert("L").crop((x0, y0, x1, y1))
    ink_mask = region.point(lambda v: 255 if v < 170 else 0)
    w, h = region.size
    ink = [ink_mask.crop((0, i, w, i + 1)).getbbox() is not None for i in range(h)]
    lines, start = [], None
    for i, has_ink in enumerate(ink + [False]):
        if has_ink and start is None:
            start = i
        elif not has_ink and start is not None:
            if i - start >= 5:  # a line of text, not a stray row of antialiasing
                bbox = ink_mask.crop((0, start, w, i)).getbbox() or (0, 0, w, i - start)
                lines.append(Box(x0 + bbox[0], y0 + start, bbox[2] - bbox[0], i - start))
            start = None
    return tuple(lines)


def analyse_startup(window_image: Image.Image) -> StartupView:
    """Reads a screenshot of the window's inner area (see crop)."""
    if find_app_band(window_image) is not None:
        return StartupView(APP)
    w, h = window_image.size
    dark = blobs(colour_mask(window_image, DARK, tolerance=14), min_pixels=400)
    centre = w / 2

    def at_centre(b: Box) -> bool:
        return abs(b.left + b.width / 2 - centre) <= 12

    # The icon is drawn inside its 72 px box with a margin, and may carry a coloured glyph.
    icons = [b for b in dark if 40 <= b.width <= 84 and abs(b.width - b.height) <= 4
             and b.fill > 0.5 and at_centre(b)]
    if not icons:
        return StartupView(UNKNOWN)
    icon = min(icons, key=lambda b: b.top)
    buttons = [b for b in dark if 60 <= b.width <= 220 and 24 <= b.height <= 64 and b.fill > 0.6
               and b.top > icon.bottom and at_centre(b)]
    if not buttons:
        others = [b for b in dark if b is not icon]
        background = colour_mask(window_image, STARTUP_BACKGROUND, 6)
        background_share = sum(background.getdata()) / 255 / (w * h)
        state = CHECKING if not others and background_share > 0.95 else UNKNOWN
        return StartupView(state, icon=icon)
    button = min(buttons, key=lambda b: b.top)
    span = max(button.width, 500)
    lines = _text_lines(window_image, max(0, int(centre - span)), min(w, int(centre + span)),
                        icon.bottom + 1, button.top - 1)
    return StartupView(OFFLINE, icon=icon, button=button, text_lines=lines)


def classify(screenshot: Image.Image, window: Geometry) -> StartupView:
    """The startup view of a full-screen screenshot, inside the window's inner area. Boxes are in
    screen coordinates."""
    view = analyse_startup(crop(screenshot, window))

    def on_screen(b: Box | None) -> Box | None:
        return None if b is None else b.moved(window.x, window.y)
    return StartupView(view.state, on_screen(view.icon), on_screen(view.button),
                       tuple(b.moved(window.x, window.y) for b in view.text_lines))
