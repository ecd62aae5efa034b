#!/usr/bin/env python3
"""Draws the demo catalogue's part pictures: small 24-bit BMP files (the
format of part pictures), 48 by 48, each a simple shape on a light ground.
Run from this folder; the files are committed, so run it only to change them.
The research thumbnails in media/thumbs are four of them as JPEG, the format
eBay serves its thumbnails in, three times the size:
    vips resize media/parts/NAME.bmp "media/thumbs/NAME.jpg[Q=85,strip]" 3"""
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


def rotor(x, y):
    # A drilled brake disc.
    d = math.hypot(x - 32, y - 32)
    if d > 28 or d < 8:
        return GROUND
    if 14 < d < 24 and int(math.degrees(math.atan2(y - 32, x - 32)) + 360) % 30 < 6:
        return (90, 92, 98)
    return (176, 178, 184) if d > 12 else (60, 62, 66)


def mirror(x, y):
    # A mirror head on its stem.
    dx, dy = (x - 36) / 20, (y - 22) / 13
    if dx * dx + dy * dy < 1:
        return (150, 190, 220) if dx * dx + dy * dy < 0.7 else (30, 30, 34)
    if abs((x - 20) - (y - 34) * -0.5) < 3 and 34 < y < 58:
        return (60, 60, 64)
    return GROUND


def seat(x, y):
    # A saddle from the side.
    if 6 < x < 58 and 30 < y < 42:
        return (36, 34, 32)
    if 26 < x < 52 and 20 < y <= 30 and (x - 26) * 0.4 > 30 - y - 6:
        return (48, 44, 40)
    return GROUND


def muffler(x, y):
    # An exhaust can with its pipe.
    dx, dy = (x - 38) / 22, (y - 32) / 10
    if dx * dx + dy * dy < 1:
        return (196, 198, 204) if y < 30 else (150, 152, 160)
    if 2 < x < 20 and 29 < y < 35:
        return (120, 110, 100)
    return GROUND


def fender(x, y):
    # A curved fender over half a wheel.
    d = math.hypot(x - 32, y - 48)
    if y < 48 and 22 < d < 30:
        return (30, 60, 140)
    return GROUND


def taillight(x, y):
    # A rear lamp.
    if 12 < x < 52 and 22 < y < 42:
        return (200, 20, 24) if 16 < x < 48 and 26 < y < 38 else (40, 40, 44)
    return GROUND


def shock(x, y):
    # A coil-over shock.
    if 28 < x < 36 and 6 < y < 58:
        return (70, 70, 76)
    if 20 < x < 44 and 14 < y < 50 and (y // 4) % 2 == 0:
        return (214, 40, 30)
    return GROUND


def radiator(x, y):
    # A radiator core with its tanks.
    if 10 < x < 54 and 12 < y < 52:
        if y < 18 or y > 46:
            return (40, 40, 44)
        return (150, 154, 160) if x % 4 else (110, 112, 118)
    return GROUND


def engine(x, y):
    # A block with cooling fins.
    if 14 < x < 50 and 16 < y < 50:
        return (140, 142, 146) if (y // 3) % 2 else (100, 102, 106)
    return GROUND


def electrical(x, y):
    # A control unit with its plug.
    if 12 < x < 52 and 18 < y < 46:
        return (44, 48, 54)
    if 24 < x < 40 and 46 <= y < 52:
        return (200, 200, 200)
    if 16 < x < 48 and 22 < y < 26:
        return (220, 180, 40)
    return GROUND


def door(x, y):
    # A car door with its window.
    if 8 < x < 56 and 10 < y < 56:
        if 12 < x < 52 and 14 < y < 30:
            return (150, 190, 220)
        return (130, 20, 30)
    return GROUND


def bumper(x, y):
    # A bumper cover with its grille.
    if 4 < x < 60 and 24 < y < 44:
        return (24, 24, 28) if 20 < x < 44 and 30 < y < 38 else (200, 200, 206)
    return GROUND


def handlebar(x, y):
    # Handlebars with grips.
    if 6 < x < 58 and 28 < y < 34:
        return (30, 30, 30) if x < 16 or x > 48 else (170, 172, 178)
    if 28 < x < 36 and 34 <= y < 48:
        return (90, 92, 98)
    return GROUND


def alternator(x, y):
    # A round housing with its pulley.
    d = math.hypot(x - 30, y - 34)
    if d < 20:
        return (168, 170, 166) if d > 6 else (60, 60, 64)
    if 46 < x < 58 and 28 < y < 40:
        return (40, 40, 44)
    return GROUND


for name, draw in [("parts/fuel-tank.bmp", tank), ("parts/front-wheel.bmp", wheel),
                   ("parts/brake-caliper.bmp", caliper), ("parts/headlight.bmp", headlight),
                   ("parts/brake-rotor.bmp", rotor), ("parts/mirror.bmp", mirror), ("parts/seat.bmp", seat),
                   ("parts/muffler.bmp", muffler), ("parts/fender.bmp", fender), ("parts/taillight.bmp", taillight),
                   ("parts/shock.bmp", shock), ("parts/radiator.bmp", radiator), ("parts/engine.bmp", engine),
                   ("parts/electrical.bmp", electrical), ("parts/door.bmp", door), ("parts/bumper.bmp", bumper),
                   ("parts/handlebar.bmp", handlebar), ("parts/alternator.bmp", alternator),
                   ("mpn/carburetor.bmp", carburetor)]:
    bmp("media/" + name, 48, 48, lambda x, y, draw=draw: draw(x * 4 // 3, y * 4 // 3))
