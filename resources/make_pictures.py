#!/usr/bin/env python3
"""Draws the program's pictures and its confirmation sound.

Every picture is described here as ImageMagick drawing commands (MVG) and
rendered with ImageMagick's `convert`; the sound is synthesised with the
standard library. Run from anywhere:

    python3 resources/make_pictures.py

The generated files are committed; run this again only to change them.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")
CONDENSED = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")

# Palette
YELLOW = "#ffd21f"
AMBER = "#f0a500"
WHITE = "#ffffff"
LIGHT = "#e9edf2"
SILVER = "#c3cad2"
GREY = "#8d96a0"
SLATE = "#4a525c"
DARK = "#1c1f24"
INK = "#2b2f36"
GLASS = "#34495e"
BLUE = "#2f6fd6"
WATER = "#4fa8f0"
RED = "#d83a2e"
GREEN = "#2ea35a"


def convert():
    for candidate in ("/usr/bin/convert", shutil.which("convert")):
        if candidate and os.path.exists(candidate):
            return candidate
    sys.exit("ImageMagick's convert is needed")


# ---------------------------------------------------------------- MVG helpers

def q(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def style(fill="none", stroke="none", width=1, cap="round", join="round"):
    return (f"fill '{fill}'\nstroke '{stroke}'\nstroke-width {width}\n"
            f"stroke-linecap {cap}\nstroke-linejoin {join}\n")


def rect(x0, y0, x1, y1, fill="none", stroke="none", width=1, r=0):
    s = style(fill, stroke, width)
    if r:
        return s + f"roundrectangle {x0},{y0} {x1},{y1} {r},{r}\n"
    return s + f"rectangle {x0},{y0} {x1},{y1}\n"


def circle(cx, cy, r, fill="none", stroke="none", width=1):
    return style(fill, stroke, width) + f"circle {cx},{cy} {cx + r},{cy}\n"


def ellipse(cx, cy, rx, ry, fill="none", stroke="none", width=1):
    return style(fill, stroke, width) + f"ellipse {cx},{cy} {rx},{ry} 0,360\n"


def path(d, fill="none", stroke="none", width=1, cap="round", join="round"):
    return style(fill, stroke, width, cap, join) + f"path '{d}'\n"


def line(x0, y0, x1, y1, stroke, width=1, cap="round"):
    return style("none", stroke, width, cap) + f"line {x0},{y0} {x1},{y1}\n"


def poly(points, fill="none", stroke="none", width=1):
    pts = " ".join(f"{x:.2f},{y:.2f}" for x, y in points)
    return style(fill, stroke, width) + f"polygon {pts}\n"


def text(x, y, s, size, fill, font=BOLD, anchor="start"):
    return (f"font '{font}'\nfont-size {size}\nfill '{fill}'\nstroke none\n"
            f"text-anchor {anchor}\ntext {x},{y} {q(s)}\n")


_gradients = [0]


def gradient(x0, y0, x1, y1, stops, shape="rect", geometry=None):
    """A shape filled with a linear gradient from (x0,y0) to (x1,y1) by default
    covering that box; `geometry` gives another box for the shape."""
    _gradients[0] += 1
    gid = f"g{_gradients[0]}"
    gx0, gy0, gx1, gy1 = geometry or (x0, y0, x1, y1)
    out = "push defs\n"
    out += f"push gradient '{gid}' linear {x0},{y0} {x1},{y1}\n"
    for colour, offset in stops:
        out += f"stop-color '{colour}' {offset}\n"
    out += "pop gradient\npop defs\npush graphic-context\n"
    out += f"fill 'url(#{gid})'\nstroke none\n"
    if shape == "rect":
        out += f"rectangle {gx0},{gy0} {gx1},{gy1}\n"
    else:
        out += shape + "\n"
    out += "pop graphic-context\n"
    return out


def draw_chunks(mvg, limit=60000):
    """Splits the commands into pieces that fit one command-line argument:
    only after a drawing primitive (each piece starts with fresh settings,
    and every primitive here sets its own) and never inside a push/pop block."""
    primitives = ("rectangle", "roundrectangle", "circle", "ellipse", "path", "line", "polygon", "text", "pop")
    chunks, current, depth = [], [], 0
    size = 0
    for cmd in mvg.splitlines():
        if cmd.startswith("push "):
            depth += 1
        elif cmd.startswith("pop "):
            depth -= 1
        current.append(cmd)
        size += len(cmd) + 1
        if depth == 0 and size > limit and cmd.split(" ", 1)[0] in primitives:
            chunks.append("\n".join(current))
            current, size = [], 0
    if current:
        chunks.append("\n".join(current))
    args = []
    for chunk in chunks:
        args += ["-draw", chunk]
    return args


def render(name, w, h, mvg, background="none"):
    target = os.path.join(OUT, name)
    subprocess.run([convert(), "-size", f"{w}x{h}", f"xc:{background}", *draw_chunks(mvg),
                    "-strip", "-define", "png:exclude-chunks=date,time,tIME",
                    "-define", "png:compression-level=9", "png32:" + target], check=True)
    return target


# ----------------------------------------------------------------- shared bits

def gear_points(cx, cy, r_out, r_in, teeth, phase=0.0):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = phase + i * step
        for da, r in ((-0.30, r_in), (-0.18, r_out), (0.18, r_out), (0.30, r_in)):
            pts.append((cx + r * math.cos(a + da * step * 1.6),
                        cy + r * math.sin(a + da * step * 1.6)))
    return pts


def gear(cx, cy, size, fill=YELLOW, hole=DARK):
    r_out = size / 2
    return (poly(gear_points(cx, cy, r_out, r_out * 0.78, 8, -math.pi / 8), fill)
            + circle(cx, cy, r_out * 0.70, fill)
            + circle(cx, cy, r_out * 0.38, hole))


def wordmark(x, y, size, anchor="start"):
    """"Partwright" with "Part" white and "wright" yellow."""
    # DejaVu Sans Bold advance widths for the letters used, in em units.
    widths = {"P": 0.733, "a": 0.675, "r": 0.493, "t": 0.478, "w": 0.924,
              "i": 0.343, "g": 0.716, "h": 0.712}
    part = sum(widths[c] for c in "Part") * size
    whole = sum(widths[c] for c in "Partwright") * size
    if anchor == "middle":
        x -= whole / 2
    return (text(x, y, "Part", size, WHITE) + text(x + part, y, "wright", size, YELLOW))


def wheel(cx, cy, r, tyre="#15171a", rim=SILVER, edge="#d6dbe1"):
    return (circle(cx, cy, r, tyre, edge, 2)
            + circle(cx, cy, r * 0.55, rim)
            + circle(cx, cy, r * 0.20, SLATE))


def camera_sign(cx, cy, scale, colour=GREY, lens="#f2f4f6"):
    s = scale
    return (rect(cx - 20 * s, cy - 12 * s, cx + 20 * s, cy + 14 * s, colour, r=4 * s)
            + rect(cx - 8 * s, cy - 17 * s, cx + 6 * s, cy - 10 * s, colour, r=2 * s)
            + circle(cx, cy + 1 * s, 9 * s, lens)
            + circle(cx, cy + 1 * s, 5.5 * s, colour)
            + circle(cx + 13 * s, cy - 6 * s, 2 * s, lens))


# ------------------------------------------------------------------ the icon

def icon():
    mvg = rect(2, 2, 62, 62, DARK, r=12)
    mvg += gear(32, 32, 50)
    mvg += text(32, 40, "P", 22, YELLOW, BOLD, "middle")
    render("icon.png", 64, 64, mvg)


# ------------------------------------------------------------ toolbar banners

def banners():
    mvg = rect(0, 0, 219, 47, "#000000")
    mvg += circle(28, 24, 17, YELLOW)
    mvg += path("M 31,14 L 21,24 L 31,34", "none", "#000000", 5)
    mvg += text(56, 32, "BACK", 22, WHITE)
    render("back.png", 220, 48, mvg)

    mvg = rect(0, 0, 219, 47, "#000000")
    mvg += circle(191, 24, 17, YELLOW)
    mvg += path("M 188,14 L 198,24 L 188,34", "none", "#000000", 5)
    mvg += text(163, 32, "NEXT", 22, WHITE, BOLD, "end")
    render("next.png", 220, 48, mvg)

    mvg = rect(0, 0, 279, 47, "#000000")
    mvg += poly([(16, 24), (34, 8), (52, 24)], YELLOW)
    mvg += rect(20, 22, 48, 40, YELLOW)
    mvg += rect(30, 28, 38, 40, "#000000")
    mvg += wordmark(64, 34, 27)
    render("home.png", 280, 48, mvg)


# -------------------------------------------------------------- small tiles

def more_results():
    mvg = gradient(0, 0, 0, 119, [("#f7f9fb", 0), ("#dfe5ec", 1)],
                   "roundrectangle 1,1 178,118 10,10")
    mvg += rect(1, 1, 178, 118, "none", "#c3cad2", 2, r=10)
    mvg += circle(82, 44, 17, "none", INK, 5)
    mvg += line(95, 57, 108, 70, INK, 7)
    mvg += path("M 120,32 L 132,44 L 120,56", "none", BLUE, 5)
    mvg += path("M 132,32 L 144,44 L 132,56", "none", BLUE, 5)
    mvg += text(90, 100, "More results", 17, INK, BOLD, "middle")
    render("more_results.png", 180, 120, mvg)


def placeholders():
    mvg = rect(0, 0, 63, 63, "#eef1f4", "#d5dae0", 1)
    mvg += camera_sign(32, 34, 1.0)
    render("part_placeholder.png", 64, 64, mvg)

    mvg = rect(0, 0, 318, 239, "#f2f4f6")
    mvg += rect(0.5, 0.5, 317.5, 238.5, "none", "#d5dae0", 1)
    mvg += camera_sign(159, 92, 2.2)
    mvg += line(112, 46, 206, 140, "#f2f4f6", 9)
    mvg += line(112, 46, 206, 140, "#8d96a0", 4)
    mvg += text(159, 186, "No picture", 24, "#5f6873", BOLD, "middle")
    mvg += text(159, 210, "available", 15, "#8d96a0", REGULAR, "middle")
    render("no_picture.png", 319, 240, mvg)


# --------------------------------------------------------- tool buttons 24px

def crop_glyph(colour):
    return (path("M 7,2 L 7,17 L 22,17", "none", colour, 2.6, "square", "miter")
            + path("M 2,7 L 17,7 L 17,22", "none", colour, 2.6, "square", "miter"))


def buttons():
    mvg = rect(3, 3, 21, 21, BLUE, r=3)
    mvg += rect(7, 3, 17, 10, WHITE)
    mvg += rect(14, 4.5, 16, 8.5, BLUE)
    mvg += rect(7, 14, 17, 21, "#dce8fb")
    mvg += line(9, 16.5, 15, 16.5, BLUE, 1)
    mvg += line(9, 18.8, 15, 18.8, BLUE, 1)
    render("save.png", 24, 24, mvg)

    mvg = circle(8.5, 8.5, 6, "#ffffff", INK, 2.4)
    mvg += line(13, 13, 18.5, 19.5, INK, 3.6)
    render("magnifier.png", 21, 22, mvg)

    rays = ""
    for i in range(8):
        a = i * math.pi / 4
        rays += line(12 + 7.2 * math.cos(a), 12 + 7.2 * math.sin(a),
                     12 + 10.5 * math.cos(a), 12 + 10.5 * math.sin(a), AMBER, 2)
    render("brightness.png", 24, 24, rays + circle(12, 12, 5, YELLOW, AMBER, 1.5))

    rays = ""
    for i in range(8):
        a = i * math.pi / 4
        rays += line(8 + 5 * math.cos(a), 8 + 5 * math.sin(a),
                     8 + 7.5 * math.cos(a), 8 + 7.5 * math.sin(a), AMBER, 1.6)
    mvg = rays + circle(8, 8, 3.4, YELLOW, AMBER, 1.2)
    mvg += circle(17, 17, 6.5, BLUE)
    mvg += text(17, 21.3, "A", 11, WHITE, BOLD, "middle")
    render("auto_brightness.png", 24, 24, mvg)

    # Auto crop: off, every picture, first picture only.
    mvg = crop_glyph("#a0a8b2") + line(3, 21, 21, 3, RED, 2.4)
    render("autocrop_off.png", 24, 24, mvg)
    mvg = crop_glyph(INK) + circle(17.5, 17.5, 6, GREEN) + text(17.5, 21.4, "A", 10, WHITE, BOLD, "middle")
    render("autocrop_all.png", 24, 24, mvg)
    mvg = crop_glyph(INK) + circle(17.5, 17.5, 6, BLUE) + text(17.5, 21.4, "1", 10, WHITE, BOLD, "middle")
    render("autocrop_first.png", 24, 24, mvg)

    mvg = rect(6, 1, 18, 23, INK, r=2.5)
    mvg += rect(7.8, 4, 16.2, 18, "#8fc3ff")
    mvg += circle(12, 20.6, 1.1, "#d6dbe1")
    mvg += path("M 12,15 L 12,7.5 M 9.2,10.2 L 12,7.3 L 14.8,10.2", "none", INK, 1.6)
    render("phone.png", 24, 24, mvg)


def badges():
    mvg = rect(0, 0, 19, 19, YELLOW, DARK, 1, r=3)
    mvg += rect(4, 4, 12, 12, "none", DARK, 1.6, r=1)
    mvg += rect(7.5, 7.5, 15.5, 15.5, YELLOW, DARK, 1.6, r=1)
    render("badge_copy.png", 20, 20, mvg)

    mvg = rect(0, 0, 19, 19, AMBER, DARK, 1, r=3)
    mvg += rect(3.5, 3.5, 10.5, 10.5, "none", DARK, 1.5, r=1)
    mvg += rect(6.5, 6.5, 13.5, 13.5, AMBER, DARK, 1.5, r=1)
    mvg += line(12, 15.5, 16.5, 15.5, DARK, 1.5)
    mvg += line(15, 12.5, 16.5, 12.5, DARK, 1.5)
    mvg += line(4, 16, 9, 16, DARK, 1.5)
    render("badge_variations.png", 20, 20, mvg)


def features_banner():
    mvg = gradient(0, 0, 0, 51, [("#2a3038", 0), ("#101215", 1)], "roundrectangle 0,0 259,51 8,8")
    mvg += gear(28, 26, 34)
    mvg += wordmark(54, 27, 20)
    mvg += text(55, 44, "PRO FEATURES", 11, SILVER, BOLD)
    mvg += poly(star(232, 26, 11, 4.6), YELLOW)
    render("features.png", 260, 52, mvg)


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ------------------------------------------------------------ vehicle tiles
# 200 x 110, light bodies with a yellow accent, for the dark tiles.

BODY = LIGHT
TRIM = YELLOW


def vehicle_car():
    m = path("M 14,80 L 14,66 Q 16,57 30,55 L 62,52 L 84,35 Q 90,31 100,31 L 132,31 "
             "Q 142,31 150,39 L 164,52 L 182,56 Q 190,58 190,68 L 190,80 Z", BODY)
    m += path("M 70,52 L 88,37 L 113,37 L 113,52 Z", GLASS)
    m += path("M 119,37 L 133,37 Q 139,37 145,43 L 153,52 L 119,52 Z", GLASS)
    m += rect(16, 62, 188, 66, TRIM)
    m += circle(52, 82, 20, "#1b1d21") + circle(150, 82, 20, "#1b1d21")
    m += wheel(52, 82, 16) + wheel(150, 82, 16)
    return m


def vehicle_truck():
    m = path("M 10,82 L 10,54 L 98,54 L 104,30 Q 106,26 112,26 L 140,26 Q 146,26 150,32 "
             "L 160,50 L 184,54 Q 192,56 192,64 L 192,82 Z", BODY)
    m += path("M 112,32 L 138,32 L 149,50 L 108,50 Z", GLASS)
    m += rect(12, 62, 190, 66, TRIM)
    m += line(98, 56, 98, 80, SILVER, 2)
    m += circle(50, 84, 21, "#1b1d21") + circle(158, 84, 21, "#1b1d21")
    m += wheel(50, 84, 17) + wheel(158, 84, 17)
    return m


def vehicle_atv():
    m = path("M 58,66 L 70,52 L 122,52 L 138,64 L 130,72 L 68,72 Z", BODY)
    m += path("M 16,68 Q 40,42 74,62 L 74,68 Z", TRIM)
    m += path("M 124,66 Q 152,42 184,62 L 186,68 L 124,68 Z", TRIM)
    m += path("M 68,52 Q 86,40 112,47 L 112,52 Z", "#2a2e35")
    m += line(126, 50, 138, 34, SILVER, 4)
    m += line(130, 33, 152, 33, SILVER, 4)
    m += line(14, 58, 52, 58, SILVER, 3)
    m += wheel(44, 82, 19) + wheel(158, 82, 19)
    return m


def vehicle_utv():
    m = path("M 50,54 L 62,20 L 132,20 L 150,54", "none", SILVER, 4)
    m += line(97, 20, 97, 54, SILVER, 4)
    m += path("M 12,72 L 28,54 L 170,54 L 190,64 L 190,76 L 12,76 Z", BODY)
    m += rect(14, 66, 188, 70, TRIM)
    m += path("M 62,54 L 66,40 L 82,40 L 84,54 Z", "#2a2e35")
    m += path("M 104,54 L 108,40 L 124,40 L 126,54 Z", "#2a2e35")
    m += circle(46, 84, 20, "#1b1d21") + circle(158, 84, 20, "#1b1d21")
    m += wheel(46, 84, 17) + wheel(158, 84, 17)
    return m


def vehicle_cruiser():
    m = path("M 14,76 Q 26,50 60,58", "none", BODY, 7)
    m += path("M 150,62 Q 168,54 184,70", "none", BODY, 6)
    m += line(146, 36, 166, 82, SILVER, 5)
    m += path("M 136,30 L 146,36 L 158,30", "none", SILVER, 4)
    m += rect(82, 58, 116, 76, SLATE, r=4)
    m += path("M 88,58 L 94,44 M 108,58 L 114,44", "none", GREY, 6)
    m += ellipse(108, 48, 24, 10, TRIM)
    m += path("M 50,56 Q 66,66 92,56 L 84,48 Q 66,52 54,50 Z", "#2a2e35")
    m += line(64, 82, 150, 82, SILVER, 3)
    m += line(60, 86, 120, 88, GREY, 4)
    m += wheel(40, 80, 21) + wheel(166, 80, 21)
    return m


def vehicle_dirtbike():
    m = line(98, 50, 92, 72, SILVER, 5)
    m += line(92, 72, 42, 80, SILVER, 5)
    m += line(150, 30, 162, 80, SILVER, 5)
    m += line(140, 28, 160, 24, SILVER, 4)
    m += rect(84, 56, 110, 76, SLATE, r=3)
    m += path("M 18,38 L 70,42 L 98,50 L 98,57 L 66,54 Z", TRIM)
    m += path("M 56,40 L 112,35 Q 118,38 112,42 L 60,46 Z", "#2a2e35")
    m += path("M 104,40 L 138,33 L 148,48 L 118,60 L 104,56 Z", TRIM)
    m += path("M 146,46 L 188,41 L 182,50 L 152,53 Z", TRIM)
    m += circle(42, 80, 21, "#15171a", "#d6dbe1", 2) + circle(42, 80, 12, "none", SILVER, 2)
    m += circle(162, 80, 21, "#15171a", "#d6dbe1", 2) + circle(162, 80, 12, "none", SILVER, 2)
    m += circle(42, 80, 3, SILVER) + circle(162, 80, 3, SILVER)
    return m


def vehicle_sportbike():
    m = line(92, 70, 42, 82, SILVER, 5)
    m += line(152, 48, 164, 82, SILVER, 5)
    m += path("M 18,46 L 74,50 L 84,62 L 40,58 Z", BODY)
    m += path("M 64,48 Q 78,40 96,44 L 90,52 L 68,52 Z", "#2a2e35")
    m += path("M 72,70 L 96,42 Q 122,27 150,36 L 170,50 L 150,62 L 120,72 Z", TRIM)
    m += path("M 140,34 L 152,24 L 164,40 Z", GLASS)
    m += line(104, 58, 140, 50, "#2a2e35", 3)
    m += wheel(42, 82, 19) + wheel(164, 82, 19)
    return m


def vehicle_scooter():
    m = path("M 24,78 Q 22,54 44,52 L 96,52 Q 104,52 106,60 L 110,76 L 140,76 L 150,42 "
             "L 156,22 L 164,22 L 160,44 L 174,76 L 170,82 L 30,82 Z", BODY)
    m += path("M 40,52 Q 60,40 92,47 L 92,52 Z", "#2a2e35")
    m += line(146, 20, 172, 20, SILVER, 4)
    m += circle(161, 36, 4.5, TRIM)
    m += rect(104, 74, 142, 78, TRIM)
    m += circle(46, 86, 16, "#1b1d21") + circle(158, 86, 16, "#1b1d21")
    m += wheel(46, 86, 13) + wheel(158, 86, 13)
    return m


def vehicle_snowmobile():
    m = rect(20, 74, 122, 92, "#15171a", "#d6dbe1", 2, r=9)
    for x in range(30, 116, 12):
        m += line(x, 76, x, 90, SLATE, 3)
    m += line(150, 78, 152, 92, SILVER, 4)
    m += path("M 112,94 L 184,94 Q 194,94 194,84", "none", SILVER, 5)
    m += path("M 24,76 L 40,56 L 110,52 Q 150,50 178,72 L 178,80 L 24,80 Z", TRIM)
    m += path("M 40,56 L 98,52 L 94,45 L 46,47 Z", "#2a2e35")
    m += path("M 124,52 L 136,32 L 146,34 L 140,54 Z", GLASS)
    m += line(116, 42, 130, 38, SILVER, 4)
    m += rect(30, 66, 170, 70, DARK)
    return m


def waves(y, colour=WATER):
    d = f"M 6,{y} Q 21,{y - 7} 36,{y} T 66,{y} T 96,{y} T 126,{y} T 156,{y} T 186,{y} T 200,{y - 4}"
    return path(d, "none", colour, 4)


def vehicle_pwc():
    m = path("M 14,72 L 178,72 Q 192,72 188,62 L 160,50 L 122,46 L 106,30 L 96,30 L 92,46 "
             "L 42,50 Q 20,54 14,72 Z", BODY)
    m += rect(20, 62, 180, 66, TRIM)
    m += path("M 42,50 L 90,46 L 88,40 L 50,42 Z", "#2a2e35")
    m += line(94, 28, 112, 26, SILVER, 4)
    m += waves(86)
    m += waves(98, "#2f7fc4")
    return m


def vehicle_boat():
    m = path("M 10,58 L 190,58 L 170,86 L 32,86 Z", BODY)
    m += path("M 14,64 L 186,64 L 183,69 L 17,69 Z", TRIM)
    m += path("M 66,58 L 78,36 L 132,36 L 144,58 Z", BODY)
    m += path("M 82,40 L 100,40 L 100,54 L 74,54 Z", GLASS)
    m += path("M 106,40 L 128,40 L 136,54 L 106,54 Z", GLASS)
    m += line(108, 36, 108, 18, SILVER, 3)
    m += waves(94)
    return m


def vehicle_aircraft():
    m = path("M 88,55 L 62,14 L 78,14 L 126,55 L 78,96 L 62,96 Z", BODY)
    m += path("M 62,14 L 78,14 L 82,20 L 66,20 Z", TRIM)
    m += path("M 62,96 L 78,96 L 82,90 L 66,90 Z", TRIM)
    m += path("M 30,55 L 16,34 L 26,34 L 46,55 L 26,76 L 16,76 Z", BODY)
    m += ellipse(102, 55, 84, 10, BODY)
    m += path("M 170,50 Q 186,55 170,60 Z", GLASS)
    m += line(34, 55, 170, 55, TRIM, 3)
    return m


def vehicle_chopper():
    m = line(150, 30, 178, 84, SILVER, 4)
    m += path("M 138,10 L 148,28 L 160,12", "none", SILVER, 4)
    m += path("M 20,74 Q 30,52 62,60", "none", BODY, 6)
    m += rect(80, 60, 112, 78, SLATE, r=4)
    m += path("M 86,60 L 92,46 M 106,60 L 112,46", "none", GREY, 6)
    m += ellipse(116, 46, 20, 8, TRIM)
    m += path("M 44,58 Q 52,38 60,58 Z", SILVER)
    m += path("M 54,58 Q 70,66 92,56 L 86,50 Q 68,54 58,52 Z", "#2a2e35")
    m += line(112, 78, 150, 40, SILVER, 4)
    m += line(62, 84, 150, 84, GREY, 3)
    m += wheel(42, 82, 21) + circle(178, 84, 16, "#15171a", "#d6dbe1", 2) + circle(178, 84, 6, SILVER)
    return m


def vehicle_golfcart():
    m = rect(34, 16, 174, 24, BODY, r=3)
    m += line(50, 24, 50, 60, SILVER, 4)
    m += line(160, 24, 164, 60, SILVER, 4)
    m += rect(12, 36, 28, 64, "#2a2e35", r=3)
    m += line(16, 36, 14, 24, SILVER, 2) + line(22, 36, 24, 22, SILVER, 2)
    m += path("M 20,64 L 30,56 L 182,56 L 192,66 L 192,80 L 20,80 Z", BODY)
    m += rect(22, 70, 190, 74, TRIM)
    m += path("M 62,56 L 66,42 L 98,42 L 100,56 Z", "#2a2e35")
    m += line(140, 56, 150, 38, SILVER, 3)
    m += circle(54, 86, 16, "#1b1d21") + circle(160, 86, 16, "#1b1d21")
    m += wheel(54, 86, 13) + wheel(160, 86, 13)
    return m


def vehicle_apparel():
    m = path("M 72,18 L 88,14 Q 100,30 112,14 L 128,18 L 160,34 L 172,96 L 150,96 L 146,54 "
             "L 146,100 L 54,100 L 54,54 L 50,96 L 28,96 L 40,34 Z", BODY)
    m += path("M 88,14 Q 100,30 112,14 L 106,34 L 100,40 L 94,34 Z", "#2a2e35")
    m += line(100, 40, 100, 98, TRIM, 3)
    m += line(64, 66, 86, 66, SILVER, 3) + line(114, 66, 136, 66, SILVER, 3)
    m += line(40, 34, 52, 60, SILVER, 2) + line(160, 34, 148, 60, SILVER, 2)
    m += rect(54, 92, 146, 100, TRIM)
    return m


def vehicle_tires():
    m = circle(80, 56, 44, "#15171a", "#d6dbe1", 2)
    for i in range(24):
        a = i * math.pi / 12
        m += line(80 + 36 * math.cos(a), 56 + 36 * math.sin(a),
                  80 + 42 * math.cos(a), 56 + 42 * math.sin(a), SLATE, 3)
    m += circle(80, 56, 25, SILVER)
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        m += line(80, 56, 80 + 21 * math.cos(a), 56 + 21 * math.sin(a), GREY, 5)
    m += circle(80, 56, 7, SLATE) + circle(80, 56, 3, SILVER)
    # A wrench leaning on the tyre.
    m += line(130, 96, 172, 30, BODY, 9)
    m += circle(176, 24, 12, BODY)
    m += poly([(172, 10), (184, 12), (180, 26), (170, 22)], "none")
    m += path("M 171,12 L 178,24 L 188,18 L 186,10 Z", "#2a3038")
    m += circle(128, 99, 7, BODY)
    m += line(138, 84, 160, 48, TRIM, 3)
    return m


VEHICLES = [
    ("apparel", vehicle_apparel),
    ("atv", vehicle_atv),
    ("car", vehicle_car),
    ("cruiser", vehicle_cruiser),
    ("dirtbike", vehicle_dirtbike),
    ("pwc", vehicle_pwc),
    ("scooter", vehicle_scooter),
    ("snowmobile", vehicle_snowmobile),
    ("sportbike", vehicle_sportbike),
    ("tires", vehicle_tires),
    ("truck", vehicle_truck),
    ("utv", vehicle_utv),
    ("aircraft", vehicle_aircraft),
    ("boat", vehicle_boat),
    ("chopper", vehicle_chopper),
    ("golfcart", vehicle_golfcart),
]


def vehicles():
    for name, draw in VEHICLES:
        render(f"tile_{name}.png", 200, 110, draw())


# ------------------------------------------------------- first-run pages
# Layers of 1000 x 640 placed on top of each other.

W, H = 1000, 640


def setup_gradient():
    mvg = gradient(0, 0, 0, H, [("#2c333c", 0), ("#14171b", 0.55), ("#08090b", 1)], geometry=(0, 0, W, H))
    render("setup_gradient.png", W, H, mvg)


def setup_world():
    cx, cy, r = 500, 400, 250
    faint = "#ffffff16"
    mvg = circle(cx, cy, r, "#ffffff06", faint, 2)
    for k in (0.35, 0.7):
        mvg += ellipse(cx, cy, r * k, r, "none", faint, 1.5)
    mvg += line(cx, cy - r, cx, cy + r, faint, 1.5)
    for lat in (-60, -30, 0, 30, 60):
        y = cy + r * math.sin(math.radians(lat))
        half = r * math.cos(math.radians(lat))
        mvg += line(cx - half, y, cx + half, y, faint, 1.5)
    rnd = random.Random(7)
    for _ in range(90):
        a = rnd.uniform(0, 2 * math.pi)
        d = r * math.sqrt(rnd.uniform(0, 1))
        mvg += circle(cx + d * math.cos(a), cy + d * math.sin(a), rnd.uniform(1, 2.2), "#ffd21f22")
    render("setup_world.png", W, H, mvg)


def setup_logo():
    mvg = gear(66, 62, 52)
    mvg += wordmark(104, 76, 38)
    mvg += text(106, 98, "PARTS LISTING FOR DISMANTLERS", 12, GREY, BOLD)
    render("setup_logo.png", W, H, mvg)


def heading(title, subtitle):
    return (text(500, 140, title, 36, WHITE, BOLD, "middle")
            + text(500, 174, subtitle, 17, SILVER, REGULAR, "middle"))


def setup_getstarted():
    render("setup_getstarted.png", W, H,
           heading("Let's get started", "Tell us how buyers reach you and where they pay you."))


def setup_template():
    render("setup_template.png", W, H,
           heading("Choose your listing template", "Click a template. You can change it later in Settings."))


# Profile form fields: the page's inputs sit at left 350, top 237 + 60 i,
# 300 x 30; the boxes drawn here frame them.
FIELD_LEFT, FIELD_TOP, FIELD_WIDTH, FIELD_HEIGHT, FIELD_STEP = 350, 237, 300, 30, 60
FIELD_ICONS = ["person", "phone", "pin", "at"]


def field_icon(kind, x, y):
    if kind == "person":
        return circle(x, y - 4, 4.5, GREY) + path(f"M {x - 8},{y + 9} Q {x},{y - 4} {x + 8},{y + 9} Z", GREY)
    if kind == "phone":
        return rect(x - 5, y - 9, x + 5, y + 9, GREY, r=2) + rect(x - 3.5, y - 6, x + 3.5, y + 4, WHITE)
    if kind == "pin":
        return (path(f"M {x},{y + 10} L {x - 7},{y - 1} Q {x - 8},{y - 10} {x},{y - 10} "
                     f"Q {x + 8},{y - 10} {x + 7},{y - 1} Z", GREY) + circle(x, y - 3, 2.8, WHITE))
    return text(x, y + 7, "@", 19, GREY, BOLD, "middle")


def setup_entry():
    mvg = rect(290, 205, 710, 600, "#0b0d10c0", "#ffffff22", 1, r=14)
    for i, kind in enumerate(FIELD_ICONS):
        top = FIELD_TOP + FIELD_STEP * i
        mvg += rect(FIELD_LEFT - 40, top - 6, FIELD_LEFT + FIELD_WIDTH + 10, top + FIELD_HEIGHT + 6,
                    WHITE, YELLOW, 2, r=7)
        mvg += line(FIELD_LEFT - 8, top - 2, FIELD_LEFT - 8, top + FIELD_HEIGHT + 2, "#d5dae0", 1)
        mvg += field_icon(kind, FIELD_LEFT - 22, top + FIELD_HEIGHT / 2)
    render("setup_entry.png", W, H, mvg)


def setup_next():
    mvg = circle(46, 38, 34, YELLOW, AMBER, 2)
    mvg += path("M 40,22 L 56,38 L 40,54", "none", "#000000", 7)
    mvg += text(46, 87, "NEXT", 14, WHITE, BOLD, "middle")
    render("setup_next.png", 93, 90, mvg)


# The gallery: two columns of five banners. Columns are 496 wide from x = 7,
# rows 84 high from y = 200; the page maps a click to a template that way.
GRID_X, GRID_Y, CELL_W, CELL_H = 7, 200, 496, 84
TEMPLATES = ["Black Carbon", "Black Checker", "Black Diamond", "Moto GP", "Splatter",
             "Stainless Steel", "White Checker", "White Diamond", "Airborn", "Blueprint"]


def checker(x0, y0, x1, y1, size, a, b):
    m = rect(x0, y0, x1, y1, a)
    for j, y in enumerate(range(y0, y1, size)):
        for i, x in enumerate(range(x0, x1, size)):
            if (i + j) % 2:
                m += rect(x, y, min(x + size, x1) - 1, min(y + size, y1) - 1, b)
    return m


def diamond_plate(x0, y0, x1, y1, base, ridge, shade):
    m = rect(x0, y0, x1, y1, base)
    for j, y in enumerate(range(y0 + 8, y1 - 4, 14)):
        for x in range(x0 + 10 + (j % 2) * 12, x1 - 8, 24):
            if j % 2:
                pts = [(x - 7, y + 4), (x + 5, y - 4), (x + 7, y - 2), (x - 5, y + 6)]
            else:
                pts = [(x - 7, y - 4), (x + 5, y + 4), (x + 7, y + 2), (x - 5, y - 6)]
            m += poly([(px + 1, py + 1) for px, py in pts], shade)
            m += poly(pts, ridge)
    return m


def banner(index, x0, y0, x1, y1):
    name = TEMPLATES[index]
    if index == 0:     # carbon weave
        m = rect(x0, y0, x1, y1, "#161616")
        for j, y in enumerate(range(y0, y1, 8)):
            for i, x in enumerate(range(x0, x1, 8)):
                if (i + j) % 2:
                    m += rect(x + 1, y + 1, min(x + 7, x1), min(y + 4, y1), "#3a3a3a")
                else:
                    m += rect(x + 1, y + 1, min(x + 4, x1), min(y + 7, y1), "#2c2c2c")
    elif index == 1:
        m = checker(x0, y0, x1, y1, 12, "#121212", "#3a3a3a")
    elif index == 2:
        m = diamond_plate(x0, y0, x1, y1, "#262a2e", "#5d646c", "#0e1012")
    elif index == 3:   # racing livery
        m = rect(x0, y0, x1, y1, WHITE)
        for k, colour in enumerate((RED, "#1f3a8a", RED)):
            off = 250 + k * 34
            m += poly([(x0 + off, y0), (x0 + off + 22, y0), (x0 + off - 40, y1), (x0 + off - 62, y1)], colour)
        m += checker(x1 - 96, y0, x1, y1, 12, WHITE, "#111111")
    elif index == 4:   # paint splatter
        m = rect(x0, y0, x1, y1, WHITE)
        rnd = random.Random(4)
        for _ in range(70):
            cx = rnd.uniform(x0 + 4, x1 - 4)
            cy = rnd.uniform(y0 + 4, y1 - 4)
            rr = min(rnd.uniform(2, 11), cx - x0, x1 - cx, cy - y0, y1 - cy)
            colour = rnd.choice([RED, BLUE, GREEN, YELLOW, "#8e44ad", "#ff7f11"])
            m += circle(round(cx, 1), round(cy, 1), round(rr, 1), colour)
    elif index == 5:   # brushed steel
        m = gradient(x0, y0, x1, y0, [("#aab1b8", 0), ("#eef1f4", 0.45), ("#b9c0c7", 1)],
                     geometry=(x0, y0, x1, y1))
        for y in range(y0 + 3, y1, 4):
            m += line(x0, y, x1, y, "#ffffff30", 1, "butt")
    elif index == 6:
        m = checker(x0, y0, x1, y1, 12, WHITE, "#d9dde2")
    elif index == 7:
        m = diamond_plate(x0, y0, x1, y1, "#dfe3e7", "#fbfcfd", "#a9b0b8")
    elif index == 8:   # sky
        m = gradient(x0, y0, x0, y1, [("#3a95e0", 0), ("#bfe3ff", 1)], geometry=(x0, y0, x1, y1))
        for cx, cy, s in ((x0 + 300, y0 + 30, 1.0), (x0 + 410, y0 + 50, 0.8), (x0 + 250, y0 + 58, 0.6)):
            m += ellipse(cx, cy, 26 * s, 10 * s, "#ffffffd8") + ellipse(cx + 14 * s, cy - 7 * s, 16 * s, 10 * s, "#ffffffd8")
        m += path(f"M {x0 + 380},{y0 + 22} L {x0 + 420},{y0 + 14} L {x0 + 424},{y0 + 17} "
                  f"L {x0 + 392},{y0 + 26} Z", "#ffffff")
    else:              # blueprint
        m = rect(x0, y0, x1, y1, "#1f4e8c")
        for x in range(x0 + 12, x1, 12):
            m += line(x, y0, x, y1, "#ffffff22" if (x - x0) % 48 else "#ffffff44", 1, "butt")
        for y in range(y0 + 12, y1, 12):
            m += line(x0, y, x1, y, "#ffffff22" if (y - y0) % 48 else "#ffffff44", 1, "butt")
        m += circle(x1 - 70, (y0 + y1) / 2, 22, "none", "#ffffffa0", 1.5)
        m += line(x1 - 100, (y0 + y1) / 2, x1 - 40, (y0 + y1) / 2, "#ffffffa0", 1)
    m += rect(x0, y0, x1, y1, "none", "#ffffff55", 1)
    m += rect(x0 + 14, y0 + 16, x0 + 224, y1 - 16, "#000000a8", r=6)
    m += text(x0 + 30, (y0 + y1) / 2 + 8, name, 21, WHITE, BOLD)
    return m


def setup_templates():
    mvg = ""
    for col in range(2):
        for row in range(5):
            x = GRID_X + col * CELL_W
            y = GRID_Y + row * CELL_H
            mvg += banner(row + 5 * col, x + 10, y + 6, x + CELL_W - 10, y + CELL_H - 6)
    render("setup_templates.png", W, H, mvg)


# --------------------------------------------------------------- tag styles
# Inventory tag layouts on a 4 x 2-5/16 inch label.

def tag_frame():
    return rect(1, 1, 206, 118, WHITE, "#b9c0c7", 1.5, r=8)


def photo_box(x0, y0, x1, y1):
    m = rect(x0, y0, x1, y1, "#dfe5ec", r=3)
    m += poly([(x0 + 4, y1 - 4), (x0 + (x1 - x0) * 0.4, y0 + (y1 - y0) * 0.45), (x1 - 4, y1 - 4)], "#9aa6b4")
    m += circle(x1 - (x1 - x0) * 0.28, y0 + (y1 - y0) * 0.3, (x1 - x0) * 0.1, "#f5c518")
    return m


def barcode(x0, y0, x1, y1, seed):
    rnd = random.Random(seed)
    m = ""
    x = x0
    while x < x1 - 3:
        w = rnd.choice((1, 1, 2, 3))
        m += rect(x, y0, x + w - 0.01, y1, DARK)
        x += w + rnd.choice((1, 2, 2, 3))
    return m


def qr_block(x0, y0, cell, seed):
    rnd = random.Random(seed)
    n = 21
    m = rect(x0 - 2, y0 - 2, x0 + n * cell + 1, y0 + n * cell + 1, WHITE)
    finder = set()
    for fx, fy in ((0, 0), (n - 7, 0), (0, n - 7)):
        for j in range(7):
            for i in range(7):
                finder.add((fx + i, fy + j))
        m += rect(x0 + fx * cell, y0 + fy * cell, x0 + (fx + 7) * cell - 0.01, y0 + (fy + 7) * cell - 0.01, DARK)
        m += rect(x0 + (fx + 1) * cell, y0 + (fy + 1) * cell, x0 + (fx + 6) * cell - 0.01,
                  y0 + (fy + 6) * cell - 0.01, WHITE)
        m += rect(x0 + (fx + 2) * cell, y0 + (fy + 2) * cell, x0 + (fx + 5) * cell - 0.01,
                  y0 + (fy + 5) * cell - 0.01, DARK)
    for j in range(n):
        for i in range(n):
            if (i, j) in finder or (i < 8 and j < 8) or (i >= n - 8 and j < 8) or (i < 8 and j >= n - 8):
                continue
            if rnd.random() < 0.5:
                m += rect(x0 + i * cell, y0 + j * cell, x0 + (i + 1) * cell - 0.01, y0 + (j + 1) * cell - 0.01, DARK)
    return m


def tag_styles():
    # A: picture, title, stock number and price.
    m = tag_frame() + photo_box(10, 10, 74, 74)
    m += text(82, 24, "Front Brake Caliper", 10, DARK, BOLD)
    m += text(82, 40, "2006 Sportbike 600", 9, SLATE, REGULAR)
    m += text(82, 64, "$45.00", 18, DARK, BOLD)
    m += text(10, 96, "STOCK", 9, SLATE, BOLD)
    m += text(10, 110, "1042", 15, DARK, BOLD)
    m += barcode(70, 86, 198, 110, 1)
    render("tag_style_a.png", 208, 120, m)

    # B: the stock number large.
    m = tag_frame()
    m += text(104, 24, "STOCK NUMBER", 10, SLATE, BOLD, "middle")
    m += text(104, 72, "1042", 46, DARK, BOLD, "middle")
    m += line(20, 84, 188, 84, "#d5dae0", 1)
    m += text(104, 100, "Front Brake Caliper", 11, DARK, BOLD, "middle")
    m += text(104, 113, "Shelf B3", 9, SLATE, REGULAR, "middle")
    render("tag_style_b.png", 208, 120, m)

    # C: a scan code beside the item number and location.
    m = tag_frame() + qr_block(12, 14, 4, 3)
    m += text(110, 28, "ITEM", 9, SLATE, BOLD)
    m += text(110, 42, "3345 6789 01", 11, DARK, BOLD)
    m += text(110, 62, "STOCK", 9, SLATE, BOLD)
    m += text(110, 76, "1042", 13, DARK, BOLD)
    m += text(110, 96, "LOCATION", 9, SLATE, BOLD)
    m += text(110, 110, "Shelf B3", 11, DARK, BOLD)
    render("tag_style_c.png", 208, 120, m)

    # D: text only, vehicle and part number rows.
    m = tag_frame()
    m += text(12, 24, "Front Brake Caliper", 13, DARK, BOLD)
    m += line(12, 32, 196, 32, "#d5dae0", 1)
    rows = [("MAKE", "Sportbike"), ("MODEL", "600 RR"), ("YEAR", "2006"), ("MPN", "45100-ME1-013")]
    for i, (k, v) in enumerate(rows):
        y = 48 + i * 16
        m += text(12, y, k, 9, SLATE, BOLD) + text(62, y, v, 10, DARK, REGULAR)
    m += text(196, 106, "$45", 22, DARK, BOLD, "end")
    render("tag_style_d.png", 208, 120, m)


# --------------------------------------------------------------------- sound

def chime():
    rate = 22050
    notes = [(0.00, 880.0), (0.12, 1318.5)]
    length = 0.75
    n = int(rate * length)
    samples = [0.0] * n
    for start, freq in notes:
        s0 = int(start * rate)
        for i in range(s0, n):
            t = (i - s0) / rate
            env = math.exp(-t * 6.0) * min(1.0, t * 400)
            v = (math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
                 + 0.12 * math.sin(2 * math.pi * 3 * freq * t))
            samples[i] += 0.32 * env * v
    fade = int(0.03 * rate)
    for i in range(fade):
        samples[n - 1 - i] *= i / fade
    target = os.path.join(HERE, "sounds", "chime.wav")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with wave.open(target, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    icon()
    banners()
    more_results()
    placeholders()
    buttons()
    badges()
    features_banner()
    vehicles()
    setup_gradient()
    setup_world()
    setup_logo()
    setup_getstarted()
    setup_template()
    setup_entry()
    setup_next()
    setup_templates()
    tag_styles()
    chime()


if __name__ == "__main__":
    main()
