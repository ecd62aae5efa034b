#!/usr/bin/env python3
"""Draws the demo catalogue's part pictures: small 24-bit BMP files (the
format of part pictures), 64 by 64, each a simple shape on a light ground.
Run from this folder; the files are committed, so run it only to change them."""
import math
import struct


def bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):          # bottom-up rows
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


GROUND = (236, 238, 240)


def tank(x, y):
    # A rounded fuel tank with a filler cap.
    dx, dy = (x - 32) / 26, (y - 36) / 16
    if (x - 32) ** 2 + (y - 17) ** 2 < 16:
        return (90, 90, 96)
    if dx * dx + dy * dy < 1:
        return (196, 32, 40) if y > 30 or abs(x - 32) > 6 else (220, 70, 70)
    return GROUND


def wheel(x, y):
    # A wheel: tyre, rim and spokes.
    d = math.hypot(x - 32, y - 32)
    if d > 28:
        return GROUND
    if d > 22:
        return (30, 30, 34)
    if d < 4:
        return (150, 150, 160)
    angle = math.degrees(math.atan2(y - 32, x - 32)) % 72
    if angle < 8 or d > 20:
        return (180, 182, 190)
    return GROUND


def caliper(x, y):
    # A brake caliper over a disc.
    d = math.hypot(x - 32, y - 32)
    if 18 < x < 46 and 8 < y < 26:
        return (212, 160, 20)
    if d < 26:
        return (120, 124, 130) if d > 6 else GROUND
    return GROUND


def headlight(x, y):
    # A round headlight in its housing.
    d = math.hypot(x - 32, y - 32)
    if d < 14:
        return (255, 246, 190)
    if d < 22:
        return (200, 204, 210)
    if d < 26:
        return (40, 40, 44)
    return GROUND


def carburetor(x, y):
    # A carburettor body with its bell mouth.
    if 16 < x < 48 and 22 < y < 44:
        return (170, 172, 168)
    if 8 < x <= 16 and 26 < y < 40:
        return (120, 122, 118)
    if 24 < x < 40 and 10 < y <= 22:
        return (96, 98, 94)
    return GROUND


for name, draw in [("parts/fuel-tank.bmp", tank), ("parts/front-wheel.bmp", wheel),
                   ("parts/brake-caliper.bmp", caliper), ("parts/headlight.bmp", headlight),
                   ("mpn/carburetor.bmp", carburetor)]:
    bmp("media/" + name, 64, 64, draw)
