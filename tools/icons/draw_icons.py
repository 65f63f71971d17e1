#!/usr/bin/python3
"""Draws Voomi's artwork: the program icon in every size and as a scalable SVG, its macOS .icns
container, the copy shown on the startup page and the monochrome tray image.

Standard library only. Shapes are described by signed distance functions; a pixel's coverage is
taken from the distance at its centre (one pixel wide ramp), which is exact on straight edges that
sit on the pixel grid and a close area estimate on curves. Colours are composited premultiplied in
floating point and rounded once, so the output is the same bytes on every run.

Usage: draw_icons.py [--out DIR]     (DIR defaults to the repository root)
"""

import argparse
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Shapes


def _clamp01(v):
    return 0.0 if v <= 0.0 else 1.0 if v >= 1.0 else v


class RoundedRect:
    """Axis-aligned rectangle [x0, x1] x [y0, y1] with corner radius r (pixel units)."""

    def __init__(self, x0, y0, x1, y1, r):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.cx, self.cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        self.hx, self.hy = (x1 - x0) / 2.0, (y1 - y0) / 2.0
        self.r = min(r, self.hx, self.hy)

    def bbox(self):
        return self.x0, self.y0, self.x1, self.y1

    def distance(self, x, y):
        qx = abs(x - self.cx) - self.hx + self.r
        qy = abs(y - self.cy) - self.hy + self.r
        outside = math.sqrt(max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2)
        return outside + min(max(qx, qy), 0.0) - self.r


class Stroke:
    """Polyline of width w with round caps and joins (a union of capsules)."""

    def __init__(self, points, w):
        self.points = points
        self.h = w / 2.0

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs) - self.h, min(ys) - self.h, max(xs) + self.h, max(ys) + self.h

    def distance(self, x, y):
        best = None
        for (ax, ay), (bx, by) in zip(self.points, self.points[1:]):
            dx, dy = bx - ax, by - ay
            px, py = x - ax, y - ay
            t = _clamp01((px * dx + py * dy) / (dx * dx + dy * dy))
            ex, ey = px - dx * t, py - dy * t
            d = math.sqrt(ex * ex + ey * ey)
            if best is None or d < best:
                best = d
        return best - self.h


class Layer:
    """A shape filled with a colour: (r, g, b, a) in 0..1, or a vertical gradient between two."""

    def __init__(self, shape, top, bottom=None):
        self.shape = shape
        self.top = top
        self.bottom = bottom if bottom is not None else top
        x0, y0, x1, y1 = shape.bbox()
        self.ix0, self.iy0 = int(math.floor(x0)) - 1, int(math.floor(y0)) - 1
        self.ix1, self.iy1 = int(math.ceil(x1)) + 1, int(math.ceil(y1)) + 1
        self.gy0, self.gspan = y0, max(y1 - y0, 1e-9)

    def colour(self, y):
        if self.top is self.bottom:
            return self.top
        t = _clamp01((y - self.gy0) / self.gspan)
        return tuple(a + (b - a) * t for a, b in zip(self.top, self.bottom))


def rasterise(width, height, layers):
    """Composites layers (first is bottom-most) and returns straight-alpha RGBA rows (bytes)."""
    acc = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]
    for layer in layers:
        for iy in range(max(layer.iy0, 0), min(layer.iy1, height)):
            y = iy + 0.5
            r, g, b, a = layer.colour(y)
            row = iy * width
            for ix in range(max(layer.ix0, 0), min(layer.ix1, width)):
                cov = _clamp01(0.5 - layer.shape.distance(ix + 0.5, y))
                if cov <= 0.0:
                    continue
                sa = a * cov
                px = acc[row + ix]
                keep = 1.0 - sa
                px[0] = r * sa + px[0] * keep
                px[1] = g * sa + px[1] * keep
                px[2] = b * sa + px[2] * keep
                px[3] = sa + px[3] * keep
    rows = []
    for iy in range(height):
        out = bytearray()
        for ix in range(width):
            pr, pg, pb, pa = acc[iy * width + ix]
            a8 = int(pa * 255.0 + 0.5)
            if a8 == 0:
                out += b"\0\0\0\0"
                continue
            out += bytes(
                (
                    min(255, int(pr / pa * 255.0 + 0.5)),
                    min(255, int(pg / pa * 255.0 + 0.5)),
                    min(255, int(pb / pa * 255.0 + 0.5)),
                    a8,
                )
            )
        rows.append(bytes(out))
    return rows


# ---------------------------------------------------------------------------------------------
# PNG


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(ftype, row, prev, bpp=4):
    if ftype == 0:
        return row
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if ftype == 1:
            pred = a
        elif ftype == 2:
            pred = b
        elif ftype == 3:
            pred = (a + b) >> 1
        else:
            pred = _paeth(a, b, c)
        out[i] = (x - pred) & 0xFF
    return bytes(out)


def _filter_all(rows):
    """Every row under each of the five filters: [[row filtered by type 0..4] per row]."""
    prev = bytes(len(rows[0]))
    out = []
    for row in rows:
        out.append([_filter_row(ftype, row, prev) for ftype in range(5)])
        prev = row
    return out


def _filtered(candidates, strategy):
    """strategy 0..4 uses that filter on every row; 5 picks per row by least sum of |residual|."""
    out = bytearray()
    for per_type in candidates:
        if strategy < 5:
            best_type = strategy
        else:
            costs = [sum(v if v < 128 else 256 - v for v in cand) for cand in per_type]
            best_type = costs.index(min(costs))
        out.append(best_type)
        out += per_type[best_type]
    return bytes(out)


def encode_png(width, height, rows):
    """8-bit RGBA (colour type 6) PNG holding only IHDR, IDAT and IEND; the smallest of a few
    filter strategies and zlib settings, chosen deterministically."""
    candidates = _filter_all(rows)
    best = None
    for strategy in range(6):
        raw = _filtered(candidates, strategy)
        for zstrategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
            comp = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zstrategy)
            data = comp.compress(raw) + comp.flush()
            if best is None or len(data) < len(best):
                best = data
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", best) + _chunk(b"IEND", b"")


def encode_icns(entries):
    """entries: [(four-character type, PNG bytes)] -> .icns container bytes."""
    body = b"".join(kind + struct.pack(">I", len(png) + 8) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


# ---------------------------------------------------------------------------------------------
# Artwork


def _rgb(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, alpha)


BODY_TOP = _rgb("#2a2f36")
BODY_BOTTOM = _rgb("#1a1d21")
BAR_COLOURS = (_rgb("#f2545b"), _rgb("#3d8bfd"), _rgb("#f5c23e"), _rgb("#3cc26b"))
CHECK = _rgb("#ffffff")

# Geometry on a 1024-unit canvas, after the macOS icon grid: an 824-unit body with a 100-unit
# transparent margin and a corner radius of 22.5 % of the body.
CANVAS = 1024.0
BODY_MARGIN = 100.0
BODY_RADIUS = 185.0
BAR_LEFT = 212.0
BAR_LENGTHS = (600.0, 484.0, 392.0, 276.0)
BAR_HEIGHT = 118.0
BAR_PITCH = 178.0


def icon_layers(size):
    s = size / CANVAS
    snap = round  # straight edges on whole pixels keep small sizes crisp

    # The margin is rounded down and kept the same on both sides, so that 16 pixels still hold
    # the four bars inside the body's corners.
    m0 = math.floor(BODY_MARGIN * s)
    m1 = size - m0
    layers = [Layer(RoundedRect(m0, m0, m1, m1, BODY_RADIUS * s), BODY_TOP, BODY_BOTTOM)]

    height = max(2, snap(BAR_HEIGHT * s))
    pitch = max(height + 1, snap(BAR_PITCH * s))
    block = 3 * pitch + height
    top = (m0 + m1 - block + 1) // 2
    left = snap(BAR_LEFT * s)
    for i, (length, colour) in enumerate(zip(BAR_LENGTHS, BAR_COLOURS)):
        y0 = top + i * pitch
        x1 = left + snap(length * s)
        layers.append(Layer(RoundedRect(left, y0, x1, y0 + height, height / 2.0), colour))

    # The check mark sits in the rounded left end of the red bar. Down to a few pixels it is put
    # on pixel centres, one pixel wide, so that it stays a check rather than a smudge; a bar of two
    # rows (the 16-pixel icon) has no room for one.
    if height < 3:
        return layers
    if height <= 5:
        x, y = float(left), float(top)
        points = [(x + 1.5, y + height - 1.5), (x + 2.5, y + height - 0.5), (x + height + 1.5, y + 0.5)]
        width = 0.9
    else:
        cx, cy, h = left + height * 0.62, top + height / 2.0, float(height)
        points = [(cx - 0.27 * h, cy + 0.01 * h), (cx - 0.06 * h, cy + 0.22 * h), (cx + 0.31 * h, cy - 0.21 * h)]
        width = max(0.14 * h, 1.2)
    layers.append(Layer(Stroke(points, width), CHECK))
    return layers


def draw_icon(size):
    return encode_png(size, size, rasterise(size, size, icon_layers(size)))


# Every size the icon is drawn in: the desktop's icon theme sizes up to 512, for menus (16),
# panels (24), the window (16 to 128) and launchers (48 and up), and 1024 for the Mac's icns.
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512, 1024)


# The scalable icon: the same shapes on the 1024-unit canvas, written as SVG elements (a rounded
# rectangle is a rect with rx, a vertical gradient a linearGradient over the shape's box, a stroke
# with round caps and joins a polyline), so that it is the drawing the PNGs are rasterised from.


def _svg_number(v):
    text = "%.4f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


def _svg_colour(colour):
    r, g, b, a = (int(c * 255.0 + 0.5) for c in colour)
    return "#%02x%02x%02x" % (r, g, b), a / 255.0


def _svg_paint(attribute, colour):
    hex_colour, alpha = _svg_colour(colour)
    out = '%s="%s"' % (attribute, hex_colour)
    return out if alpha >= 1.0 else out + ' %s-opacity="%s"' % (attribute, _svg_number(alpha))


def draw_svg():
    size = int(CANVAS)
    n = _svg_number
    defs, body = [], []
    for i, layer in enumerate(icon_layers(size)):
        shape = layer.shape
        if isinstance(shape, RoundedRect):
            if layer.top is layer.bottom:
                paint = _svg_paint("fill", layer.top)
            else:
                stops = "".join(
                    '<stop offset="%d" stop-color="%s"/>' % (offset, _svg_colour(c)[0])
                    for offset, c in ((0, layer.top), (1, layer.bottom))
                )
                defs.append('<linearGradient id="g%d" x1="0" y1="0" x2="0" y2="1">%s</linearGradient>' % (i, stops))
                paint = 'fill="url(#g%d)"' % i
            body.append(
                '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>'
                % (n(shape.x0), n(shape.y0), n(shape.x1 - shape.x0), n(shape.y1 - shape.y0), n(shape.r), paint)
            )
        elif isinstance(shape, Stroke):
            points = " ".join("%s,%s" % (n(x), n(y)) for x, y in shape.points)
            body.append(
                '<polyline points="%s" fill="none" %s stroke-width="%s" stroke-linecap="round" '
                'stroke-linejoin="round"/>' % (points, _svg_paint("stroke", layer.top), n(2 * shape.h))
            )
        else:
            raise TypeError("no SVG form for %r" % shape)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % ((size,) * 4)]
    if defs:
        lines += ["<defs>"] + defs + ["</defs>"]
    lines += body + ["</svg>", ""]
    return "\n".join(lines).encode()


# The tray image: four lines of "text", black with alpha, on a 44 x 44 canvas.
TRAY_SIZE = 44
TRAY_BAR_HEIGHT = 6
TRAY_BAR_PITCH = 9
TRAY_BAR_WIDTHS = (36, 28, 32, 20)


def draw_tray():
    block = 3 * TRAY_BAR_PITCH + TRAY_BAR_HEIGHT
    top = (TRAY_SIZE - block) // 2
    left = (TRAY_SIZE - max(TRAY_BAR_WIDTHS)) // 2
    black = (0.0, 0.0, 0.0, 1.0)
    layers = [
        Layer(RoundedRect(left, y0, left + w, y0 + TRAY_BAR_HEIGHT, TRAY_BAR_HEIGHT / 2.0), black)
        for w, y0 in ((w, top + i * TRAY_BAR_PITCH) for i, w in enumerate(TRAY_BAR_WIDTHS))
    ]
    return encode_png(TRAY_SIZE, TRAY_SIZE, rasterise(TRAY_SIZE, TRAY_SIZE, layers))


def artwork():
    """Returns {relative path: bytes} for every file this script owns."""
    icons = {size: draw_icon(size) for size in ICON_SIZES}
    # Every size the Finder, the Dock and the App Switcher ask for, at 1x and 2x: 16 to 512 points.
    icns = encode_icns(
        [
            (b"icp4", icons[16]),
            (b"icp5", icons[32]),
            (b"ic11", icons[32]),
            (b"ic12", icons[64]),
            (b"ic07", icons[128]),
            (b"ic13", icons[256]),
            (b"ic08", icons[256]),
            (b"ic14", icons[512]),
            (b"ic09", icons[512]),
            (b"ic10", icons[1024]),
        ]
    )
    return {
        "icons/16x16.png": icons[16],
        "icons/24x24.png": icons[24],
        "icons/32x32.png": icons[32],
        "icons/48x48.png": icons[48],
        "icons/64x64.png": icons[64],
        "icons/128x128.png": icons[128],
        "icons/128x128@2x.png": icons[256],
        "icons/icon.png": icons[512],
        "icons/icon.icns": icns,
        "icons/icon.svg": draw_svg(),
        "icons/tray.png": draw_tray(),
        "splash/icon.png": icons[128],
    }


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=repo, help="directory to write into (default: repository root)")
    args = parser.parse_args(argv)
    for rel, data in sorted(artwork().items()):
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{rel}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
