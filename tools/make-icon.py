#!/usr/bin/env python3
"""Draws the application icon and writes resources/orvinta.ico (ten images:
48, 32 and 16 pixels at 16 and 256 colours; 128, 48, 32 and 16 at 32-bit)
and the PNGs that the desktop entry uses. Needs only the standard library."""

import struct
import sys
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources"


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def pixel(size, px, py):
    """RGBA of one pixel: a monitor whose screen holds a shutter ring."""
    x = (px + 0.5) / size
    y = (py + 0.5) / size
    if inside_round_rect(x, y, 0.06, 0.10, 0.94, 0.74, 0.08):
        if inside_round_rect(x, y, 0.13, 0.17, 0.87, 0.67, 0.03):
            d = ((x - 0.5) ** 2 + (y - 0.42) ** 2) ** 0.5
            if 0.11 <= d <= 0.19:
                return (255, 160, 32, 255)
            shade = int(150 + 80 * (1 - y))
            return (40, shade - 40, shade + 20, 255)
        return (36, 44, 60, 255)
    if 0.42 <= x <= 0.58 and 0.74 < y <= 0.84:
        return (36, 44, 60, 255)
    if inside_round_rect(x, y, 0.26, 0.84, 0.74, 0.92, 0.03):
        return (36, 44, 60, 255)
    return (0, 0, 0, 0)


def draw(size):
    return [[pixel(size, x, y) for x in range(size)] for y in range(size)]


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]
CUBE = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
PALETTE256 = CUBE + [(i * 255 // 39, i * 255 // 39, i * 255 // 39) for i in range(40)]


def nearest(palette, rgb):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))


def and_mask(image):
    size = len(image)
    stride = ((size + 31) // 32) * 4
    rows = []
    for row in reversed(image):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits))
    return b"".join(rows)


def dib(image, bits):
    size = len(image)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, 0, 0)
    if bits == 32:
        body = b"".join(bytes((b, g, r, a)) for row in reversed(image) for (r, g, b, a) in row)
        return header + body + and_mask(image)
    palette = VGA16 if bits == 4 else PALETTE256
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    stride = ((size * bits + 31) // 32) * 4
    rows = []
    for row in reversed(image):
        indices = [nearest(palette, (r, g, b)) if a >= 128 else 0 for (r, g, b, a) in row]
        if bits == 4:
            packed = bytes((indices[i] << 4) | (indices[i + 1] if i + 1 < size else 0) for i in range(0, size, 2))
        else:
            packed = bytes(indices)
        rows.append(packed.ljust(stride, b"\0"))
    return header + table + b"".join(rows) + and_mask(image)


def ico(entries):
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = []
    for size, bits, blob in entries:
        colours = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return directory + b"".join(blobs)


def png(image):
    size = len(image)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in image)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = {size: draw(size) for size in (128, 48, 32, 16)}
    entries = [(s, b, dib(images[s], b)) for b in (4, 8) for s in (48, 32, 16)]
    entries += [(s, 32, dib(images[s], 32)) for s in (128, 48, 32, 16)]
    (OUT / "orvinta.ico").write_bytes(ico(entries))
    for size, image in images.items():
        (OUT / f"orvinta-{size}.png").write_bytes(png(image))
    return 0


if __name__ == "__main__":
    sys.exit(main())
