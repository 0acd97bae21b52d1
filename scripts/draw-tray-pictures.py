#!/usr/bin/env python3
"""Draws devicetray.ico and product.bmp into device/pictures. Run it after a change and commit the results."""

import math
import struct
from pathlib import Path

# The product id is written over the teal in black or in light grey, so that tone has to carry both.
TEAL, DEEP_TEAL, WHITE = (30, 128, 140), (16, 92, 104), (255, 255, 255)
ICON_SIZES = (16, 20, 24, 32, 48, 64)
PICTURE_SIZE = (600, 140)

# Strokes through points of the unit square.
LETTERS = {
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "E": [[(0.85, 0), (0.15, 0), (0.15, 1), (0.85, 1)], [(0.15, 0.5), (0.7, 0.5)]],
    "M": [[(0, 1), (0, 0), (0.5, 0.7), (1, 0), (1, 1)]],
    "O": [[(0.55 + 0.5 * math.cos(i * math.pi / 12), 0.5 + 0.5 * math.sin(i * math.pi / 12)) for i in range(25)]],
}


# A shape is a function that gives a point's distance from its outline, negative inside.
def box(left, top, width, height, radius):
    def distance(x, y):
        dx = abs(x - left - width / 2) - width / 2 + radius
        dy = abs(y - top - height / 2) - height / 2 + radius
        return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - radius

    return distance


def letter(name, left, top, size, weight):
    strokes = [[complex(left + x * size, top + y * size) for x, y in stroke] for stroke in LETTERS[name]]
    segments = [pair for stroke in strokes for pair in zip(stroke, stroke[1:])]

    def to_segment(point, start, end):
        along = min(max(((point - start) / (end - start)).real, 0), 1)
        return abs(point - start - along * (end - start))

    return lambda x, y: min(to_segment(complex(x, y), *segment) for segment in segments) - weight / 2


def monitor(left, top, size, body, mark):
    unit = size / 16
    return [
        (box(left, top + unit, 16 * unit, 11 * unit, 1.5 * unit), body),
        (box(left + 7 * unit, top + 11 * unit, 2 * unit, 3 * unit, 0), body),
        (box(left + 4 * unit, top + 13 * unit, 8 * unit, 2 * unit, unit), body),
        (letter("V", left + 5.25 * unit, top + 3.75 * unit, 5.5 * unit, 1.8 * unit), mark),
    ]


def render(width, height, layers):
    """Pixels as (blue, green, red, alpha), bottom row first."""
    for y in reversed(range(height)):
        for x in range(width):
            colour, alpha = TEAL, 0
            for shape, paint in layers:
                cover = min(max(0.5 - shape(x + 0.5, y + 0.5), 0), 1)
                colour = [old + (new - old) * cover for old, new in zip(colour, paint)]
                alpha += (1 - alpha) * cover
            yield (*map(round, reversed(colour)), round(255 * alpha))


def bitmap_header(width, height, bits, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, colours, 0)


def icon():
    directory, images = struct.pack("<HHH", 0, 1, len(ICON_SIZES)), b""
    for size in ICON_SIZES:
        pixels = b"".join(map(bytes, render(size, size, monitor(0, 0, size, TEAL, WHITE))))
        row_bytes = (size + 31) // 32 * 4
        rows = (pixels[4 * size * y + 3 : 4 * size * (y + 1) : 4] for y in range(size))
        bits = ("".join("0" if alpha else "1" for alpha in row).ljust(8 * row_bytes, "0") for row in rows)
        mask = b"".join(int(row, 2).to_bytes(row_bytes, "big") for row in bits)
        image = bitmap_header(size, 2 * size, 32) + pixels + mask
        offset = 6 + 16 * len(ICON_SIZES) + len(images)
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        images += image
    return directory + images


def product_picture():
    layers = [(box(420, -60, 260, 260, 130), DEEP_TEAL), *monitor(26, 42, 56, WHITE, TEAL)]
    layers += [(letter(name, 450 + 31 * i, 56, 20, 4), WHITE) for i, name in enumerate("VEMO")]
    # Coarser steps keep the smoothed edges within a palette.
    pixels = [bytes(min(round(part / 4) * 4, 255) for part in pixel[:3]) for pixel in render(*PICTURE_SIZE, layers)]
    palette = {colour: index for index, colour in enumerate(sorted(set(pixels)))}
    header = bitmap_header(*PICTURE_SIZE, 8, len(palette)) + b"".join(colour + b"\0" for colour in palette)
    offset = 14 + len(header)
    return struct.pack("<2sIII", b"BM", offset + len(pixels), 0, offset) + header + bytes(map(palette.get, pixels))


if __name__ == "__main__":
    pictures = Path(__file__).resolve().parents[1] / "device/pictures"
    (pictures / "devicetray.ico").write_bytes(icon())
    (pictures / "product.bmp").write_bytes(product_picture())
