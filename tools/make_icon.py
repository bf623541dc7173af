#!/usr/bin/env python3
"""Draws the program's icon, a corrugated box seen from a corner with the
flutes showing at its cut edge, and writes it as a Windows .ico of PNG images.
    tools/make_icon.py OUT.ico [OUT.png]"""
import math
import struct
import sys
import zlib

KRAFT = (200, 150, 88)
KRAFT_DARK = (160, 112, 58)
KRAFT_LIGHT = (226, 186, 128)
EDGE = (92, 60, 28)
FLUTE = (120, 82, 40)


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def near_segment(x, y, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= width * width


# The drawing in a unit square: top face, left face, right face.
TOP = [(0.50, 0.10), (0.92, 0.28), (0.50, 0.46), (0.08, 0.28)]
LEFT = [(0.08, 0.28), (0.50, 0.46), (0.50, 0.92), (0.08, 0.74)]
RIGHT = [(0.50, 0.46), (0.92, 0.28), (0.92, 0.74), (0.50, 0.92)]
SEAM = [((0.29, 0.19), (0.71, 0.37))]  # where the top flaps meet
OUTLINE = [(TOP[0], TOP[1]), (TOP[1], RIGHT[2]), (RIGHT[2], RIGHT[3]), (RIGHT[3], LEFT[3]),
           (LEFT[3], LEFT[0]), (LEFT[0], TOP[0]), (LEFT[0], TOP[2]), (TOP[2], TOP[1]), (TOP[2], RIGHT[3])]


def flute(x, y):
    """The wave of the flutes along the right face's top edge."""
    if not (0.52 <= x <= 0.90):
        return False
    t = (x - 0.50) / 0.42
    top = 0.46 - t * 0.18 + 0.035
    wave = top + 0.022 + 0.018 * math.sin(t * math.pi * 2 * 6)
    return abs(y - wave) < 0.010 or abs(y - (top + 0.002)) < 0.006 or abs(y - (top + 0.044)) < 0.006


def colour(x, y, size):
    line = max(0.012, 1.2 / size)
    for a, b in OUTLINE:
        if near_segment(x, y, a, b, line):
            return EDGE
    for a, b in SEAM:
        if near_segment(x, y, a, b, line * 0.8):
            return KRAFT_DARK
    if inside(RIGHT, x, y):
        return FLUTE if size >= 32 and flute(x, y) else KRAFT_DARK
    if inside(LEFT, x, y):
        return KRAFT
    if inside(TOP, x, y):
        return KRAFT_LIGHT
    return None


def render(size):
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size, size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            row += bytes([r // a if a else 0, g // a if a else 0, b // a if a else 0, 255 * a // n])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    sizes = [16, 24, 32, 48, 64, 256]
    images = [render(s) for s in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for s, png in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(sys.argv[1], "wb") as out:
        out.write(header + entries + b"".join(images))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as out:
            out.write(images[-1])


if __name__ == "__main__":
    main()
