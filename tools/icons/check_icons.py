#!/usr/bin/python3
"""Checks the committed artwork: every PNG decodes (CRCs, filters, sizes) to 8-bit RGBA of the
expected size, the tray image is black with alpha only, icon.icns holds the expected entries, the
scalable icon holds only shapes and rendered by the desktop's SVG loader (GdkPixbuf's, as GTK's
icon theme renders it) shows the 512-pixel icon, and draw_icons.py reproduces every committed file
byte for byte.

Usage: check_icons.py [REPO]     (REPO defaults to the repository this script lives in)
"""

import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, HERE)
import draw_icons  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICON_SIZES = {
    "icons/16x16.png": 16,
    "icons/24x24.png": 24,
    "icons/32x32.png": 32,
    "icons/48x48.png": 48,
    "icons/64x64.png": 64,
    "icons/128x128.png": 128,
    "icons/128x128@2x.png": 256,
    "icons/icon.png": 512,
    "splash/icon.png": 128,
}
# 16 to 512 points at 1x and 2x: icp4 16, icp5 32, ic11 16@2x, ic12 32@2x, ic07 128, ic13 128@2x,
# ic08 256, ic14 256@2x, ic09 512, ic10 512@2x.
ICNS_SIZES = {
    b"icp4": 16, b"icp5": 32, b"ic07": 128, b"ic08": 256, b"ic09": 512, b"ic10": 1024,
    b"ic11": 32, b"ic12": 64, b"ic13": 256, b"ic14": 512,
}


class Bad(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """Returns (width, height, RGBA pixel bytes) of an 8-bit colour-type-6 PNG, or raises Bad."""
    if not data.startswith(PNG_SIGNATURE):
        raise Bad("no PNG signature")
    pos, ihdr, idat, ended = len(PNG_SIGNATURE), None, b"", False
    while pos < len(data):
        if pos + 12 > len(data):
            raise Bad("truncated chunk")
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise Bad(f"bad {kind!r} chunk")
        pos += 12 + length
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            ended = True
            break
    if ihdr is None or not ended or pos != len(data):
        raise Bad("missing IHDR or IEND, or bytes after IEND")
    width, height, depth, colour, compression, filtering, interlace = ihdr
    if (depth, colour, compression, filtering, interlace) != (8, 6, 0, 0, 0):
        raise Bad(f"not 8-bit non-interlaced RGBA: {ihdr}")
    raw = zlib.decompress(idat)
    stride = width * 4
    if len(raw) != height * (stride + 1):
        raise Bad("wrong amount of image data")
    pixels, prev = bytearray(), bytearray(stride)
    for y in range(height):
        ftype, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        if ftype > 4:
            raise Bad(f"unknown filter {ftype}")
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            pred = (0, a, b, (a + b) >> 1, _paeth(a, b, c))[ftype]
            line[i] = (line[i] + pred) & 0xFF
        pixels += line
        prev = line
    return width, height, bytes(pixels)


def check_icon(data, size, name=""):
    width, height, pixels = decode_png(data)
    if (width, height) != (size, size) or len(pixels) != size * size * 4:
        raise Bad(f"{name}{width}x{height}, expected {size}x{size}")
    corner, centre = pixels[3], pixels[((size // 2) * size + size // 2) * 4 + 3]
    if corner != 0 or centre != 255:
        raise Bad(f"{name}expected a transparent margin and an opaque body")


def check_tray(data):
    width, height, pixels = decode_png(data)
    if (width, height) != (44, 44):
        raise Bad(f"{width}x{height}, expected 44x44")
    alphas = pixels[3::4]
    if any(pixels[i] for i in range(len(pixels)) if i % 4 != 3):
        raise Bad("has pixels that are not black")
    if 255 not in alphas or not any(0 < a < 255 for a in alphas):
        raise Bad("expected opaque and anti-aliased pixels")


def check_icns(data, repo):
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        raise Bad("bad header")
    pos, seen = 8, {}
    while pos < len(data):
        kind, (length,) = data[pos : pos + 4], struct.unpack(">I", data[pos + 4 : pos + 8])
        if length < 8 or pos + length > len(data):
            raise Bad(f"bad entry {kind!r}")
        seen[kind] = data[pos + 8 : pos + length]
        pos += length
    if set(seen) != set(ICNS_SIZES):
        raise Bad(f"entries {sorted(seen)}, expected {sorted(ICNS_SIZES)}")
    for kind, size in ICNS_SIZES.items():
        check_icon(seen[kind], size, f"{kind.decode()}: ")
    with open(os.path.join(repo, "icons/icon.png"), "rb") as f:
        if seen[b"ic09"] != f.read():
            raise Bad("ic09 differs from icons/icon.png")


SVG = "{http://www.w3.org/2000/svg}"
SVG_ELEMENTS = {SVG + name for name in ("svg", "defs", "linearGradient", "stop", "rect", "polyline")}


def check_svg(data, repo):
    root = ET.fromstring(data)
    if root.tag != SVG + "svg" or root.get("viewBox") != "0 0 1024 1024":
        raise Bad("not an SVG of the 1024-unit canvas")
    for element in root.iter():
        if element.tag not in SVG_ELEMENTS:
            raise Bad(f"unexpected element {element.tag}")
        for name, value in element.attrib.items():
            if "href" in name or ("url(" in value and not value.startswith("url(#")):
                raise Bad(f"refers to something outside itself: {name}={value}")
    # Rendered at 512 pixels it is the 512-pixel icon, up to the anti-aliasing of a few edge pixels
    # (the smaller PNGs put edges on whole pixels, which a scalable drawing does not).
    import gi

    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, GLib

    try:
        loader = GdkPixbuf.PixbufLoader.new_with_mime_type("image/svg+xml")
        loader.set_size(512, 512)
        loader.write(data)
        loader.close()
    except GLib.Error as e:
        raise Bad(f"the SVG loader refuses it: {e.message}")
    pixbuf = loader.get_pixbuf()
    if (pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_n_channels()) != (512, 512, 4):
        raise Bad("does not render as 512 x 512 RGBA")
    stride, rendered = pixbuf.get_rowstride(), pixbuf.read_pixel_bytes().get_data()
    with open(os.path.join(repo, "icons/icon.png"), "rb") as f:
        _, _, drawn = decode_png(f.read())
    off = 0
    for y in range(512):
        row, ref = rendered[y * stride : y * stride + 512 * 4], drawn[y * 2048 : (y + 1) * 2048]
        off += sum(1 for i in range(0, 2048, 4) if max(abs(row[i + c] - ref[i + c]) for c in range(4)) > 32)
    if off > 512:
        raise Bad(f"rendered at 512 pixels, {off} pixels differ from icons/icon.png")


def main(argv):
    repo = argv[0] if argv else os.path.dirname(os.path.dirname(HERE))
    failures = []
    expected = draw_icons.artwork()
    for rel in sorted(expected):
        path = os.path.join(repo, rel)
        try:
            with open(path, "rb") as f:
                data = f.read()
            if rel == "icons/tray.png":
                check_tray(data)
            elif rel == "icons/icon.icns":
                check_icns(data, repo)
            elif rel == "icons/icon.svg":
                check_svg(data, repo)
            else:
                check_icon(data, ICON_SIZES[rel])
            if data != expected[rel]:
                raise Bad("differs from what draw_icons.py draws; rerun it")
        except (Bad, OSError, zlib.error, struct.error, ET.ParseError, ValueError) as e:
            failures.append(f"{rel}: {e}")
    for line in failures:
        print("FAIL", line)
    print(f"{len(expected) - len(failures)}/{len(expected)} artwork files ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
