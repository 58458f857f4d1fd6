#!/usr/bin/env python3
"""Draws the bundle's two snapshot images (a grey socket on black) into resource/snapshots/."""
import math
import os
import struct
import sys
import zlib

NAME = "BD34B9778CA655F7887C2923A7E3E577_snapshot"
GREY = (200, 200, 200)


def coverage(x, y, w, h):
    """How much of the socket covers the point (x, y); the drawing is in units of the height."""
    u = (x - w / 2) / h
    v = (y - h / 2) / h
    r = math.hypot(u, v)
    ring = 0.36 <= r <= 0.42                      # the socket's rim
    face = r < 0.30                               # its face
    holes = any(math.hypot(u - cx, v) < 0.065 for cx in (-0.12, 0.12))
    clips = abs(v) < 0.05 and 0.30 <= abs(u) <= 0.36   # the earthing clips at the sides
    return 1.0 if ring or (face and not holes) or clips else 0.0


def draw(w, h, samples=4):
    rows = []
    for y in range(h):
        row = bytearray([0])                      # filter type none
        for x in range(w):
            c = sum(coverage(x + (i + 0.5) / samples, y + (j + 0.5) / samples, w, h)
                    for i in range(samples) for j in range(samples)) / samples ** 2
            row += bytes(int(round(g * c)) for g in GREY)
        rows.append(bytes(row))
    return b"".join(rows)


def png(w, h, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)   # 8-bit RGB, not interlaced
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resource", "snapshots")
    for suffix, (w, h) in (("", (140, 89)), ("_2.0x", (280, 178))):
        with open(os.path.join(out, NAME + suffix + ".png"), "wb") as f:
            f.write(png(w, h, draw(w, h)))


if __name__ == "__main__":
    main()
