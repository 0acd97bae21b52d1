#!/usr/bin/python3
"""Draws the logon splash's animation into device/pictures. Run it after a change and commit the result."""

import math
from pathlib import Path

from PIL import Image, ImageDraw

TEAL, SIDE, DOTS, OVERSAMPLING = (60, 190, 205), 48, 10, 4


def frame(brightest):
    side = SIDE * OVERSAMPLING
    picture = Image.new("RGB", (side, side))
    for dot in range(DOTS):
        angle, light = 2 * math.pi * dot / DOTS, 1 - (brightest - dot) % DOTS / DOTS
        x, y, radius = side * (0.5 + 0.4 * math.sin(angle)), side * (0.5 - 0.4 * math.cos(angle)), side * 0.08
        colour = tuple(round(part * light) for part in TEAL)
        ImageDraw.Draw(picture).ellipse((x - radius, y - radius, x + radius, y + radius), colour)
    return picture.reduce(OVERSAMPLING)


first, *others = map(frame, range(DOTS))
first.save(Path(__file__).parent.parent / "device/pictures/preloader.gif", save_all=True, append_images=others,
           duration=90, loop=0)
