"""Floor, fixed tiles, switches, doors, wires, pickups and push blocks (tiles.svg)."""

import math
import random
from common import *

CELL_VB = (-40, -40, 140, 110)


def floor_tile():
    b = rect(0, 0, 30, 30, FLOOR, None)
    # a quiet tile: a faint raised rim and a few specks, so the cells read without busying
    # the floor under the things on it
    b += rect(1.5, 1.5, 27, 27, FLOOR_LIGHT, None, rx=2, extra='opacity="0.18"')
    b += rect(3, 3, 24, 24, FLOOR, None, rx=2)
    rnd = random.Random(7)
    for _ in range(5):
        x, y = rnd.uniform(5, 25), rnd.uniform(5, 25)
        b += circle(x, y, rnd.uniform(0.4, 0.7), FLOOR_DARK, None, extra='opacity="0.6"')
    b += line(0.5, 29.5, 29.5, 29.5, FLOOR_DARK, 1)
    b += line(29.5, 0.5, 29.5, 29.5, FLOOR_DARK, 1)
    return b


# Walls are joined into masses: each cell is drawn from four quarters, and each quarter
# looks at the two neighbours beside it and the one across its corner. A quarter is an outer
# corner, an edge along a row (the wall goes on to the side), an edge along a column (it goes
# on up or down), an inner corner (both go on, the corner cell does not) or inside. Seen from
# a little above, a wall shows its top face, and a front face where the cell below is open.
WALL_OUTER, WALL_ROW, WALL_COLUMN, WALL_INNER, WALL_INSIDE = range(5)
WALL_FACE_H = 7.0
WALL_EDGE = 0.8


def wall_quarter_state(side, across, corner):
    """side: the neighbour left/right of the quarter is wall; across: the one above/below."""
    if side and across:
        return WALL_INSIDE if corner else WALL_INNER
    if side:
        return WALL_ROW
    if across:
        return WALL_COLUMN
    return WALL_OUTER


def wall_quarters(n):
    """n: the eight neighbours (dict of 'l', 'r', 'u', 'd', 'ul', 'ur', 'dl', 'dr' -> bool).
    Returns the states of the top-left, top-right, bottom-left and bottom-right quarters."""
    return (wall_quarter_state(n["l"], n["u"], n["ul"]), wall_quarter_state(n["r"], n["u"], n["ur"]),
            wall_quarter_state(n["l"], n["d"], n["dl"]), wall_quarter_state(n["r"], n["d"], n["dr"]))


def wall_label(q):
    return "w" + "".join(str(s) for s in q)


def wall_top_quarter(state, lit):
    """The top-left quarter (x, y from 0 to 15; the open side is x < 0, y < 0)."""
    e, r, o = WALL_EDGE, 5.0, 15.5  # o: a little past the middle, so quarters overlap
    rim = WALL_RIM if lit else WALL_SHADE
    b = ""
    if state == WALL_OUTER:
        b += path(f"M{f(e)},{o} L{f(e)},{f(e + r)} Q{f(e)},{f(e)} {f(e + r)},{f(e)} L{o},{f(e)} L{o},{o} Z", WALL_TOP, None)
        b += path(f"M{f(e + 1.5)},{o} L{f(e + 1.5)},{f(e + r)} Q{f(e + 1.5)},{f(e + 1.5)} {f(e + r)},{f(e + 1.5)}", "none", rim, 1.2)
        b += line(e + r, e + 1.5, o, e + 1.5, WALL_RIM, 1.2)
        b += path(f"M{f(e)},{o} L{f(e)},{f(e + r)} Q{f(e)},{f(e)} {f(e + r)},{f(e)} L{o},{f(e)}", "none", INK, 1.3)
    elif state == WALL_ROW:
        b += rect(-0.5, e, o + 0.5, o - e, WALL_TOP, None)
        b += line(-0.5, e + 1.5, o, e + 1.5, WALL_RIM, 1.2)
        b += line(-0.5, e, o, e, INK, 1.3)
    elif state == WALL_COLUMN:
        b += rect(e, -0.5, o - e, o + 0.5, WALL_TOP, None)
        b += line(e + 1.5, -0.5, e + 1.5, o, rim, 1.2)
        b += line(e, -0.5, e, o, INK, 1.3)
    elif state == WALL_INNER:
        b += path(f"M-0.5,{f(e)} L0,{f(e)} Q{f(e)},{f(e)} {f(e)},0 L{f(e)},-0.5 L{o},-0.5 L{o},{o} L-0.5,{o} Z", WALL_TOP, None)
        b += path(f"M-0.5,{f(e)} L0,{f(e)} Q{f(e)},{f(e)} {f(e)},0 L{f(e)},-0.5", "none", INK, 1.3)
    else:
        b += rect(-0.5, -0.5, o + 0.5, o + 0.5, WALL_TOP, None)
    return b


def wall_bottom_quarter(state, lit):
    """The bottom-left quarter (x from 0 to 15, y from 15 to 30; open sides x < 0, y > 30)."""
    e, r, o, top = WALL_EDGE, 4.0, 14.5, 30 - WALL_FACE_H
    bottom = 30 - e
    rim = WALL_RIM if lit else WALL_SHADE
    b = ""
    if state == WALL_OUTER:
        b += path(f"M{f(e)},{o} L{f(e)},{f(bottom - r)} Q{f(e)},{f(bottom)} {f(e + r)},{f(bottom)} L15.5,{f(bottom)} L15.5,{o} Z", WALL_TOP, None)
        b += path(f"M{f(e)},{f(top)} L{f(e)},{f(bottom - r)} Q{f(e)},{f(bottom)} {f(e + r)},{f(bottom)} L15.5,{f(bottom)} L15.5,{f(top)} Z", WALL_FACE, None)
        b += line(e + 1.5, o, e + 1.5, top - 0.8, rim, 1.2)
        b += line(e, top, 15.5, top, WALL_FACE_EDGE, 1.0)
        b += path(f"M{f(e)},{o} L{f(e)},{f(bottom - r)} Q{f(e)},{f(bottom)} {f(e + r)},{f(bottom)} L15.5,{f(bottom)}", "none", INK, 1.3)
    elif state == WALL_ROW:
        b += rect(-0.5, o, 16, top - o, WALL_TOP, None)
        b += rect(-0.5, top, 16, bottom - top, WALL_FACE, None)
        b += line(-0.5, top, 15.5, top, WALL_FACE_EDGE, 1.0)
        b += line(-0.5, bottom, 15.5, bottom, INK, 1.3)
    elif state == WALL_COLUMN:
        b += rect(e, o, 15.5 - e, 30.5 - o, WALL_TOP, None)
        b += line(e + 1.5, o, e + 1.5, 30.5, rim, 1.2)
        b += line(e, o, e, 30.5, INK, 1.3)
    elif state == WALL_INNER:
        # the front face of the wall beside ends against this cell, which goes on down
        b += path(f"M-0.5,{o} L15.5,{o} L15.5,30.5 L{f(e)},30.5 L{f(e)},{f(top)} L-0.5,{f(top)} Z", WALL_TOP, None)
        b += path(f"M-0.5,{f(top)} L{f(e)},{f(top)} L{f(e)},30.5", "none", INK, 1.3)
    else:
        b += rect(-0.5, o, 16, 30.5 - o, WALL_TOP, None)
    return b


def wall_grain(q):
    """Faint pebbles on the top face, only where a quarter is inside the mass, each quarter
    its own, so a long wall reads as one stretch of rock rather than a row of bricks."""
    b = ""
    pebbles = (((4.5, 5, 1.6, 1.0), (10.5, 11, 1.0, 0.7)), ((20, 4.5, 1.1, 0.8), (25.5, 10, 1.7, 1.0)),
               ((6, 21, 1.2, 0.8), (11, 16.5, 0.8, 0.6)), ((19.5, 17.5, 1.7, 1.0), (25, 23, 1.0, 0.7)))
    for i, spots in enumerate(pebbles):
        if q[i] != WALL_INSIDE:
            continue
        for (x, y, rx, ry) in spots:
            b += ellipse(x, y, rx, ry, WALL_GRAIN, None)
    return b


def wall(q=(WALL_OUTER,) * 4):
    tl, tr, bl, br = q
    # What the mass leaves open of its cell (round corners, the thin margin outside its
    # outline) is the dark beside the rooms, not a sliver of floor.
    b = rect(0, 0, 30, 30, WALL_GROUND, None)
    b += wall_top_quarter(tl, True)
    b += mirror(wall_top_quarter(tr, False))
    b += wall_bottom_quarter(bl, True)
    b += mirror(wall_bottom_quarter(br, False))
    return b + wall_grain(q)


def wall_frames():
    """Every look a wall can have, the lone wall first; labelled by its quarters' states."""
    seen = [(WALL_OUTER,) * 4]
    keys = ("l", "r", "u", "d", "ul", "ur", "dl", "dr")
    for bits in range(256):
        q = wall_quarters({k: bool(bits >> i & 1) for i, k in enumerate(keys)})
        if q not in seen:
            seen.append(q)
    return seen


def mirror(body):
    return g(body, "translate(30 0) scale(-1 1)")


def bars():
    b = shadow(16, 27, 13, 2.5, 0.4)
    b += rect(1, 1.5, 28, 3, METAL_DARK, INK, 1.1, rx=1.2)
    b += rect(1, 24.5, 28, 3, METAL_DARK, INK, 1.1, rx=1.2)
    for x in (5, 11.5, 18, 24.5):
        b += rect(x - 1.6, 2, 3.2, 25, METAL, INK, 1.1, rx=1.5)
        b += line(x - 0.5, 4, x - 0.5, 25, METAL_LIGHT, 0.9)
    return b


def spikes():
    b = rect(1.5, 1.5, 27, 27, STONE_DARK, INK, 1.1, rx=3)
    b += rect(1.5, 1.5, 27, 27, "url(#sheen)", None, rx=3)
    for (cx, cy) in ((8, 9), (22, 9), (15, 16), (8, 23), (22, 23)):
        b += poly([(cx - 5, cy + 4), (cx, cy - 6), (cx + 5, cy + 4)], METAL, INK, 1.1)
        b += poly([(cx - 5, cy + 4), (cx, cy - 6), (cx, cy + 4)], METAL_LIGHT, None)
    return b


def stone_block():
    """A cell of the walls' rock with a door or a tunnel in it: the walls' colours, its own
    outline so it stays one thing in the wall."""
    b = rect(0, 0, 30, 30, WALL_GROUND, None)
    b += rect(0.7, 0.7, 28.6, 28.6, WALL_TOP, INK, 1.2, rx=2.5)
    b += path("M0.7,23 L29.3,23 L29.3,26.8 Q29.3,29.3 26.8,29.3 L3.2,29.3 Q0.7,29.3 0.7,26.8 Z", WALL_FACE, INK, 1.2)
    b += path("M2.2,21 L2.2,3.5 Q2.2,2.2 3.5,2.2 L27.5,2.2", "none", WALL_RIM, 1.2)
    return b


def tunnel():
    b = stone_block()
    b += path("M6,27 L6,15 A9,9 0 0 1 24,15 L24,27 Z", "#0a0f24", INK, 1.2)
    b += path("M8,27 L8,15.5 A7,7 0 0 1 15,8.5", "none", "#2b3a66", 1.2)
    b += path("M4,15 A11,11 0 0 1 26,15", "none", WALL_RIM, 1.2)
    for a in range(-150, -20, 26):
        r = math.radians(a)
        b += line(15 + 9 * math.cos(r), 15 + 9 * math.sin(r), 15 + 12 * math.cos(r), 15 + 12 * math.sin(r), WALL_FACE, 1)
    # a paw print says who fits through
    b += circle(15, 23.5, 1.6, "#2b3a66", None) + circle(13, 20.8, 0.8, "#2b3a66", None) + circle(17, 20.8, 0.8, "#2b3a66", None)
    return b


def power_source():
    b = shadow(16, 27, 12, 3)
    b += circle(15, 15, 13, "url(#glow)", None)
    b += rect(5, 6, 20, 20, METAL_DARK, INK, LINE, rx=4)
    b += rect(7, 8, 16, 16, "#123b55", INK, 1, rx=3)
    b += poly([(16.5, 9), (10.5, 17), (14.5, 17), (13, 23), (19.5, 14.5), (15.5, 14.5)], POWER, INK, 0.9)
    b += rect(5, 6, 20, 20, "url(#sheen)", None, rx=4)
    b += rect(12, 3, 6, 3.4, METAL, INK, 1, rx=1)
    return b


def wire_shape(r, l, u, d, glow=True):
    """A cable from the cell centre to each connected edge."""
    segs = []
    if r:
        segs.append((15, 15, 30, 15))
    if l:
        segs.append((0, 15, 15, 15))
    if u:
        segs.append((15, 0, 15, 15))
    if d:
        segs.append((15, 15, 15, 30))
    b = ""
    for s in segs:
        b += line(*s, INK, 5.2)
    for s in segs:
        b += line(*s, POWER_DARK, 3.2)
    for s in segs:
        b += line(*s, POWER, 1.3)
    if sum((r, l, u, d)) >= 3 or (r or l) and (u or d):
        b += circle(15, 15, 3.2, POWER_DARK, INK, 1.1) + circle(14.3, 14.3, 1.2, "#dffcff", None)
    return b


WIRE_FRAMES = [
    (1, 1, 0, 0), (0, 0, 1, 1), (1, 0, 1, 0), (1, 0, 0, 1), (0, 1, 0, 1), (0, 1, 1, 0),
    (1, 0, 1, 1), (1, 1, 0, 1), (0, 1, 1, 1), (1, 1, 1, 0), (1, 1, 1, 1),
]


def broken_wire(fixed):
    b = ""
    for s in ((0, 15, 9, 15), (21, 15, 30, 15), (15, 0, 15, 9), (15, 21, 15, 30)):
        b += line(*s, INK, 5.2)
        b += line(*s, POWER_DARK if fixed else "#3d5668", 3.2)
        if fixed:
            b += line(*s, POWER, 1.3)
    if fixed:
        b += circle(15, 15, 11, "url(#glow)", None)
    b += rect(8, 8, 14, 14, METAL_DARK, INK, LINE, rx=3)
    b += rect(8, 8, 14, 14, "url(#sheen)", None, rx=3)
    if fixed:
        b += rect(10.5, 10.5, 9, 9, "#123b55", INK, 0.9, rx=2)
        b += polyline([(11.5, 15), (13.5, 12.5), (16, 17.5), (18.5, 15)], POWER, 1.6)
        # tape around the mended spot
        b += rect(7, 13.5, 16, 3, "#e8e2c8", INK, 0.8, rx=1, extra='transform="rotate(-20 15 15)"')
    else:
        b += rect(10.5, 10.5, 9, 9, "#1a1e2e", INK, 0.9, rx=2)
        # a jagged crack and sparks: broken has a shape, not only a colour
        b += polyline([(11, 12), (14, 15), (12.5, 16.5), (16, 19)], DANGER, 1.6)
        for (x, y, a) in ((22.5, 6.5, 0), (6.5, 23.5, 40), (24, 24, 70)):
            b += poly(star(x, y, 3, 1.1, 4, a), HAZARD_Y, INK, 0.6)
    return b


def pressure_plate(on):
    if not on:
        b = rect(3.5, 5, 23, 23, "#2e3552", None, rx=4)
        b += rect(3.5, 3.5, 23, 22, "#c9cfdc", INK, LINE, rx=4)
        b += rect(3.5, 22, 23, 4.5, "#7d859c", INK, LINE, rx=2)
        b += rect(3.5, 3.5, 23, 22, "url(#sheen)", None, rx=4)
        b += rect(8, 8, 14, 12, "none", "#8c94aa", 1.2, rx=2)
    else:
        b = rect(3.5, 3.5, 23, 23, "#2e3552", INK, LINE, rx=4)
        b += rect(5, 6.5, 20, 19, "#8f97ab", None, rx=3)
        b += rect(3.5, 3.5, 23, 23, "none", POWER, 1.6, rx=4)
        b += rect(8, 10, 14, 12, "none", POWER, 1.4, rx=2)
        b += line(5.5, 6, 24.5, 6, "#1b2036", 2)
        # A push block covers the whole plate: glowing corner brackets just outside the
        # cell still say "pressed" around it.
        for (x, y, sx, sy) in ((-2, -2, 1, 1), (32, -2, -1, 1), (-2, 32, 1, -1), (32, 32, -1, -1)):
            pts = [(x + sx * 7, y), (x, y), (x, y + sy * 7)]
            b += polyline(pts, INK, 3.6) + polyline(pts, POWER, 1.8)
    return b


def floor_spikes(on):
    b = rect(2, 2, 26, 26, "#34405f", INK, 1.1, rx=3)
    b += rect(2, 2, 26, 26, "none", "url(#hazard)", 2.2, rx=3)
    b += rect(4.2, 4.2, 21.6, 21.6, "#2a3350", INK, 0.8, rx=2)
    spots = [(9, 9), (21, 9), (15, 15), (9, 21), (21, 21)]
    if not on:
        for (x, y) in spots:
            b += ellipse(x, y + 1, 2.6, 1.8, "#0c1226", None) + ellipse(x, y + 0.4, 2.6, 1.3, "#3c4868", None, extra='opacity="0.4"')
    else:
        for (x, y) in spots:
            b += ellipse(x, y + 3, 3.5, 1.4, "#000", None, extra='opacity="0.35"')
            b += poly([(x - 3.6, y + 3), (x, y - 7), (x + 3.6, y + 3)], METAL, INK, 1.0)
            b += poly([(x - 3.6, y + 3), (x, y - 7), (x, y + 3)], METAL_LIGHT, None)
            b += poly([(x - 1.3, y - 3.4), (x, y - 7), (x + 1.3, y - 3.4)], DANGER, INK, 0.6)
    return b


def door(vertical, open_):
    # A door drawn horizontally across its cell (a passage running up-down is closed by it).
    if not open_:
        b = rect(0, 11, 30, 12, "#000", None, extra='opacity="0.3"')
        b += rect(0, 7, 30, 14, METAL, INK, LINE, rx=2)
        b += rect(0, 7, 30, 14, "none", "url(#hazard)", 2.4, rx=2)
        b += rect(2.2, 9.2, 25.6, 9.6, METAL, INK, 0.8, rx=1)
        b += line(15, 9.4, 15, 18.6, METAL_DARK, 1.2)
        b += line(3, 10.5, 13.5, 10.5, METAL_LIGHT, 1)
        b += line(16.5, 10.5, 27, 10.5, METAL_LIGHT, 1)
        b += rect(0, 7, 30, 14, "url(#sheen)", None, rx=2)
    else:
        b = rect(0, 12, 30, 6, "#0f1733", None, extra='opacity="0.5"')
        b += line(6, 15, 24, 15, "#2e3d6b", 1.2, 'stroke-dasharray="2 2"')
        b += rect(-1, 8, 5.5, 14, METAL, INK, LINE, rx=1.5) + rect(-1, 8, 5.5, 14, "url(#hazard)", None, rx=1.5, extra='opacity="0.8"')
        b += rect(25.5, 8, 5.5, 14, METAL, INK, LINE, rx=1.5) + rect(25.5, 8, 5.5, 14, "url(#hazard)", None, rx=1.5, extra='opacity="0.8"')
    if vertical:
        b = g(b, "rotate(90 15 15)")
    return b


def locked_door(on):
    b = stone_block()
    if not on:
        b += rect(4, 4, 22, 23, "#6d4a2a", INK, 1.2, rx=2)
        for x in (9, 15, 21):
            b += line(x, 5, x, 26, "#4e321b", 1)
        b += rect(4, 4, 22, 23, "url(#sheen)", None, rx=2)
        # a big padlock in the middle
        b += path("M11,15 L11,11 A4,4 0 0 1 19,11 L19,15", "none", INK, 3.6)
        b += path("M11,15 L11,11 A4,4 0 0 1 19,11 L19,15", "none", METAL_LIGHT, 1.8)
        b += rect(9, 14, 12, 10, GOLD, INK, LINE, rx=2)
        b += rect(9, 14, 12, 10, "url(#sheen)", None, rx=2)
        b += circle(15, 18, 1.6, INK, None) + rect(14.3, 18, 1.4, 3.5, INK, None)
    else:
        b += rect(4, 4, 22, 23, "#0e1530", INK, 1.2, rx=2)
        b += rect(4, 4, 4, 23, "#6d4a2a", INK, 1, rx=1)
        b += rect(22, 4, 4, 23, "#6d4a2a", INK, 1, rx=1)
        b += path("M12,13 L12,9 A4,4 0 0 1 20,9 L20,10", "none", INK, 3.6)
        b += path("M12,13 L12,9 A4,4 0 0 1 20,9 L20,10", "none", METAL_LIGHT, 1.8)
        b += rect(10, 12, 12, 10, GOLD, INK, LINE, rx=2, extra='transform="rotate(12 16 17)"')
    return b


def sound_trigger(on):
    b = shadow(15, 26.5, 10, 2.5)
    b += rect(7, 10, 16, 16, METAL_DARK, INK, LINE, rx=3)
    b += circle(15, 15, 8.5, "#41507a", INK, LINE)
    b += circle(15, 15, 5.6, POWER if on else "#26314f", INK, 1)
    b += circle(15, 15, 2.2, "#dffcff" if on else "#18203a", None)
    b += circle(15, 15, 8.5, "url(#gloss)", None)
    if on:
        for r in (11, 14):
            b += path(f"M{f(15 + r * 0.7)},{f(15 - r * 0.7)} A{r},{r} 0 0 1 {f(15 + r * 0.7)},{f(15 + r * 0.7)}", "none", POWER, 1.6)
            b += path(f"M{f(15 - r * 0.7)},{f(15 - r * 0.7)} A{r},{r} 0 0 0 {f(15 - r * 0.7)},{f(15 + r * 0.7)}", "none", POWER, 1.6)
    else:
        b += path("M19.5,7 Q22,9 21,12", "none", "#8d97b5", 1.1) + path("M10.5,7 Q8,9 9,12", "none", "#8d97b5", 1.1)
    return b


def sound_alarm(on):
    b = shadow(15, 27, 10, 2.5)
    b += rect(8, 22, 14, 5, METAL_DARK, INK, 1.1, rx=1.5)
    if on:
        b += circle(15, 13, 15, "url(#hot)", None)
    col = DANGER if on else "#b4573c"
    bell = path("M7,22 L8,13 A7,7 0 0 1 22,13 L23,22 Z", col, INK, LINE)
    bell += path("M7,22 L8,13 A7,7 0 0 1 22,13 L23,22 Z", "url(#sheen)", None)
    bell += ellipse(12.5, 12, 2, 3.5, "#ffffff", None, extra='opacity="0.45"')
    if on:
        # Ringing reads by shape, not by a brighter orange: the bell swings on its pivot,
        # the clapper flies out to the side, and outlined zigzags shake around it.
        b += circle(21, 23.5, 2.3, HAZARD_Y, INK, 1)
        b += g(bell, "rotate(-16 15 5.5)")
        for side in (-1, 1):
            for pts in ([(15 + side * 10, 4), (15 + side * 13.5, 7), (15 + side * 10.5, 10), (15 + side * 14, 13)],
                        [(15 + side * 11.5, 17), (15 + side * 15, 20)]):
                b += polyline(pts, INK, 3.4) + polyline(pts, HAZARD_Y, 1.8)
    else:
        b += bell
        b += circle(15, 23.5, 1.6, "#6b3626", INK, 0.9)
    b += circle(15, 5.5, 1.8, METAL, INK, 1)
    return b


def hole_base():
    b = ellipse(15, 16, 14, 13, "#2b3452", INK, LINE)
    b += ellipse(15, 16.5, 11.8, 11, "url(#pit)", None)
    b += path("M4,13 A12,11 0 0 1 26,13", "none", "#56618a", 1.3)
    return b


def hole_with(what):
    """The hole with what fell in peeking up from the dark, eyes looking up."""
    c = CHARACTER_COLOURS.get(what)
    b = hole_base()
    inner = ""
    cx, cy = 15, 20

    def eyes(y, dx=2.6):
        return (circle(cx - dx, y, 1.7, WHITE, INK, 0.7) + circle(cx + dx, y, 1.7, WHITE, INK, 0.7)
                + circle(cx - dx, y - 0.7, 0.8, INK, None) + circle(cx + dx, y - 0.7, 0.8, INK, None))

    if what == "bullMonster":
        inner += ellipse(cx, cy + 1, 7.5, 5.5, "#8a4a2e", INK, 1.1)
        for s_ in (-1, 1):
            hp = f"M{f(cx + s_ * 5)},{f(cy - 1)} Q{f(cx + s_ * 11)},{f(cy - 3)} {f(cx + s_ * 9.5)},{f(cy - 9)}"
            inner += path(hp, "none", INK, 3.2) + path(hp, "none", "#f3ead2", 1.7)
        inner += ellipse(cx, cy + 3.5, 3.5, 2, "#e0a08a", INK, 0.8) + eyes(cy - 1)
    elif what == "dog":
        inner += ellipse(cx - 6.5, cy, 2.4, 4.5, "#9c5f22", INK, 1, extra=f'transform="rotate(25 {cx - 6.5} {cy})"')
        inner += ellipse(cx + 6.5, cy, 2.4, 4.5, "#9c5f22", INK, 1, extra=f'transform="rotate(-25 {cx + 6.5} {cy})"')
        inner += ellipse(cx, cy + 1, 6.5, 5.2, c, INK, 1.1) + ellipse(cx, cy + 3.4, 3, 2, "#fbe7cc", None)
        inner += ellipse(cx, cy + 2.4, 1.2, 0.8, INK, None) + eyes(cy - 1, 2.4)
    else:
        hair = {"nerdKid": "#3b2a1e", "girlKid": "#8a3d1c", "bigKid": "#4a2c17", "heavyKid": "#e07b2a"}[what]
        # each kid's head as in play: the girl's pigtails and bows, the big kid's flat top
        # and brows, the heavy kid's wide face and curl, the nerd's tuft and glasses
        if what == "girlKid":
            for s_ in (-1, 1):
                inner += ellipse(cx + s_ * 8, cy - 0.5, 2.6, 3.4, hair, INK, 0.9)
                inner += poly([(cx + s_ * 6.3, cy - 3.5), (cx + s_ * 9, cy - 6), (cx + s_ * 9.2, cy - 2.5)], "#ffe36e", INK, 0.7)
        rx = {"heavyKid": 8.6, "bigKid": 7.6}.get(what, 6.6)
        inner += ellipse(cx, cy + 1, rx, 5.5, SKIN, INK, 1.1)
        if what == "bigKid":
            inner += path(f"M{f(cx - rx)},{f(cy)} L{f(cx - rx + 0.4)},{f(cy - 4.4)} L{f(cx + rx - 0.4)},{f(cy - 4.4)} L{f(cx + rx)},{f(cy)} Q{f(cx)},{f(cy - 2)} {f(cx - rx)},{f(cy)} Z", hair, INK, 0.9)
            inner += line(cx - 4.3, cy - 1.3, cx - 1.2, cy - 0.8, INK, 1.4) + line(cx + 4.3, cy - 1.3, cx + 1.2, cy - 0.8, INK, 1.4)
        else:
            inner += path(f"M{f(cx - rx)},{f(cy)} A{f(rx)},5.5 0 0 1 {f(cx + rx)},{f(cy)} Q{f(cx)},{f(cy - 2.5)} {f(cx - rx)},{f(cy)} Z", hair, INK, 0.9)
        if what == "heavyKid":
            inner += path(f"M{f(cx)},{f(cy - 4.4)} Q{f(cx - 1.5)},{f(cy - 8)} {f(cx + 1.5)},{f(cy - 7.6)}", "none", hair, 1.6)
            inner += circle(cx - 5.5, cy + 2.6, 1.5, "#ff8a96", None, extra='opacity="0.8"') + circle(cx + 5.5, cy + 2.6, 1.5, "#ff8a96", None, extra='opacity="0.8"')
        if what == "nerdKid":
            inner += poly([(cx - 1, cy - 4.8), (cx + 1, cy - 9), (cx + 2.5, cy - 4.6)], hair, INK, 0.8)
            inner += circle(cx - 2.6, cy + 1, 2.3, "#e8f6ff", INK, 0.8) + circle(cx + 2.6, cy + 1, 2.3, "#e8f6ff", INK, 0.8)
            inner += circle(cx - 2.6, cy + 0.4, 0.8, INK, None) + circle(cx + 2.6, cy + 0.4, 0.8, INK, None)
        else:
            inner += eyes(cy + 1)
        # a hand waving from the dark, in the kid's colour sleeve
        inner += line(22.5, 19, 23.5, 13.5, c, 2.4) + circle(23.5, 12.5, 1.9, SKIN, INK, 0.9)
    b += inner
    b += ellipse(15, 16.5, 11.8, 11, "#000", None, extra='opacity="0.12"')
    return b


def key():
    b = shadow(15, 26, 9, 2.2)
    b += g(circle(10, 12, 6, GOLD, INK, LINE) + circle(10, 12, 2.4, "#1f3f8f", INK, 1)
           + rect(14, 10.4, 13, 3.4, GOLD, INK, LINE, rx=1)
           + rect(21, 13, 2.6, 4.5, GOLD, INK, 1.1) + rect(25, 13, 2.4, 3.5, GOLD, INK, 1.1)
           + circle(10, 12, 6, "url(#gloss)", None), "rotate(20 15 15)")
    b += poly(star(23, 6, 3.2, 1, 4, 0), WHITE, None)
    return b


def collectible(i):
    """Twelve treats; each has its own silhouette and its own colour."""
    b = shadow(15, 26.5, 8, 2)
    if i == 1:  # star
        b += poly(star(15, 15, 10, 4.6), GOLD, INK, LINE) + poly(star(15, 15, 10, 4.6), "url(#gloss)", None)
        b += circle(12.5, 14.5, 0.9, INK, None) + circle(17.5, 14.5, 0.9, INK, None)
    elif i == 2:  # gem
        b += poly([(8, 11), (12, 6), (18, 6), (22, 11), (15, 24)], "#e04ddb", INK, LINE)
        b += poly([(8, 11), (22, 11), (15, 24)], "#b02aad", INK, 0.9)
        b += poly([(12, 6), (15, 11), (18, 6)], "#f7a2f2", INK, 0.8)
        b += poly(star(10, 8, 2.4, 0.8, 4, 0), WHITE, None)
    elif i == 3:  # cupcake
        b += poly([(9, 16), (21, 16), (19.5, 25), (10.5, 25)], "#6ec7f0", INK, LINE)
        for x in (12, 15, 18):
            b += line(x, 17, x - 0.3 + (x - 15) * 0.1, 24, "#3f95c0", 0.9)
        b += path("M8,16.5 Q7,10 12,9.5 Q14,5.5 18,8.5 Q23,9 22,16.5 Z", "#ffe9f4", INK, LINE)
        b += circle(15, 6, 2.2, "#ff4060", INK, 1)
        b += path("M8,16.5 Q7,10 12,9.5 Q14,5.5 18,8.5 Q23,9 22,16.5 Z", "url(#gloss)", None)
    elif i == 4:  # coin
        b += ellipse(15, 15, 9, 10, GOLD_DARK, INK, LINE) + ellipse(14.2, 15, 8, 9.3, GOLD, INK, 1)
        b += text(14.2, 19, "\u2605", 10, GOLD_DARK, weight="normal")
        b += ellipse(14.2, 15, 8, 9.3, "url(#gloss)", None)
    elif i == 5:  # donut
        b += circle(15, 15, 10, "#d39a5a", INK, LINE)
        b += path("M6,13 Q7,6 15,5.5 Q23,6 24,13 Q22,16 19,14 Q15,17 11,14 Q8,16 6,13 Z", "#ff8fc8", INK, 1)
        b += circle(15, 15, 3.3, FLOOR, INK, 1)
        for (x, y, c) in ((10, 10, "#fff27a"), (19, 9, "#7ae0ff"), (13, 7.5, WHITE), (21, 12, "#fff27a")):
            b += rect(x, y, 2.2, 1, c, None, extra=f'transform="rotate(30 {x} {y})"')
        b += circle(15, 15, 10, "url(#gloss)", None)
    elif i == 6:  # lollipop
        b += line(15, 15, 15, 27, INK, 3.2) + line(15, 15, 15, 27, WHITE, 1.6)
        b += circle(15, 11, 8, "#ff6fb0", INK, LINE)
        b += path("M15,11 m-5,0 a5,5 0 1 1 5,5 a3,3 0 1 1 -3,-3", "none", WHITE, 1.8)
        b += circle(15, 11, 8, "url(#gloss)", None)
    elif i == 7:  # apple
        b += path("M15,9 Q9,5 6.5,11 Q5,19 10,24 Q13,26 15,24.5 Q17,26 20,24 Q25,19 23.5,11 Q21,5 15,9 Z", "#ff4a4a", INK, LINE)
        b += line(15, 9, 16, 4.5, INK, 1.6)
        b += path("M16,6 Q20,2.5 23,5 Q19,8 16,6 Z", "#8fe36a", INK, 1)
        b += path("M15,9 Q9,5 6.5,11 Q5,19 10,24 Q13,26 15,24.5 Q17,26 20,24 Q25,19 23.5,11 Q21,5 15,9 Z", "url(#gloss)", None)
    elif i == 8:  # ice cream cone
        b += poly([(9, 14), (21, 14), (15, 27)], "#e3a85a", INK, LINE)
        b += line(11, 16, 17.5, 22, "#b7772f", 0.9) + line(19, 16, 12.5, 22, "#b7772f", 0.9)
        b += circle(15, 10.5, 6.5, "#fff3d6", INK, LINE) + path("M9,12 Q11,15 13,12 Q15,15 17,12 Q19,15 21,12", "none", INK, 1)
        b += circle(15, 10.5, 6.5, "url(#gloss)", None) + circle(17, 4.5, 1.8, "#ff4060", INK, 0.9)
    elif i == 9:  # cookie
        b += circle(15, 15, 10, "#d8a060", INK, LINE)
        for (x, y) in ((11, 11), (18, 10), (14, 17), (20, 17), (10, 19)):
            b += ellipse(x, y, 1.6, 1.2, "#5a3215", None)
        b += circle(15, 15, 10, "url(#gloss)", None)
    elif i == 10:  # wrapped candy
        b += poly([(4, 9), (10, 13), (10, 17), (4, 21)], "#7ae0ff", INK, 1.1)
        b += poly([(26, 9), (20, 13), (20, 17), (26, 21)], "#7ae0ff", INK, 1.1)
        b += ellipse(15, 15, 6.5, 5.5, "#ffa43a", INK, LINE)
        b += path("M11,12 Q15,15 12,19 M16,10 Q19,14 17,20", "none", WHITE, 1.2)
        b += ellipse(15, 15, 6.5, 5.5, "url(#gloss)", None)
    elif i == 11:  # bone (a treat for the dog)
        b += g(rect(8, 12.5, 14, 5, "#f4efe0", INK, LINE, rx=1)
               + circle(8, 12.5, 3.2, "#f4efe0", INK, LINE) + circle(8, 17.5, 3.2, "#f4efe0", INK, LINE)
               + circle(22, 12.5, 3.2, "#f4efe0", INK, LINE) + circle(22, 17.5, 3.2, "#f4efe0", INK, LINE)
               + rect(8.5, 13.3, 13, 3.4, "#f4efe0", None), "rotate(-25 15 15)")
    elif i == 12:  # toy car, painted red: a blue one sank into the blue floor
        b += path("M5,19 L6,14 Q7,12 10,12 L12,8 L20,8 L23,12 L25,13 L25,19 Z", "#f2473f", INK, LINE)
        b += line(7, 16, 24, 16, WHITE, 1.2)
        b += poly([(13, 9.5), (16, 9.5), (16, 12), (11.5, 12)], "#dff6ff", INK, 0.8)
        b += poly([(17.5, 9.5), (19.5, 9.5), (21.5, 12), (17.5, 12)], "#dff6ff", INK, 0.8)
        b += circle(10, 20, 3, "#2a2d40", INK, 1) + circle(20, 20, 3, "#2a2d40", INK, 1)
        b += circle(10, 20, 1, METAL_LIGHT, None) + circle(20, 20, 1, METAL_LIGHT, None)
        b += path("M5,19 L6,14 Q7,12 10,12 L12,8 L20,8 L23,12 L25,13 L25,19 Z", "url(#sheen)", None)
    return b


def push_block(state):
    b = ""
    if state == 3:
        b += shadow(15, 27.5, 14, 3, 0.45)
        for (x, y, r) in ((-1, 26, 3), (2.5, 28.5, 2.2), (31, 26, 3), (27.5, 28.5, 2.2)):
            b += circle(x, y, r, "#c9d2ea", INK, 0.8, extra='opacity="0.8"')
    else:
        b += shadow(16, 28, 14, 2.5, 0.45)
    if state == 2:
        b += rect(-0.5, -0.5, 31, 31, "none", "#fff3b0", 2, rx=4, extra='opacity="0.9"')
    b += rect(1.5, 1.5, 27, 26, WOOD, INK, LINE, rx=2.5)
    b += rect(4.5, 4.5, 21, 20, WOOD_LIGHT, INK, 1, rx=1)
    for y in (11, 17):
        b += line(5, y, 25, y, WOOD_DARK, 0.9)
    b += line(5, 5, 25, 24, WOOD_DARK, 3.4) + line(5, 5, 25, 24, WOOD, 2)
    for (x, y) in ((4, 4), (26, 4), (4, 25), (26, 25)):
        b += circle(x, y, 1.1, METAL_DARK, None)
    b += rect(1.5, 1.5, 27, 26, "url(#sheen)", None, rx=2.5)
    if state == 2:
        # small push arrows: this block can be moved
        for (x, y, rot) in ((15, -3.5, 0), (15, 33, 180), (-3.5, 15, 270), (33.5, 15, 90)):
            b += poly([(x - 2.6, y + 1.5), (x, y - 1.6), (x + 2.6, y + 1.5)], "#fff3b0", INK, 0.8, extra=f'transform="rotate({rot} {x} {y})"')
    return b


def monster_wall(state):
    """Two cells of grumpy living stone: asleep, watching, afraid of something heavy."""
    b = rect(0, 0, 60, 30, "#4d5a52", None, rx=2)
    b += rect(0.7, 0.7, 58.6, 26, "#8a9a82", INK, LINE, rx=4)
    for (x1, y1, x2, y2) in ((1, 9, 14, 9), (46, 9, 59, 9), (8, 9, 8, 26), (52, 9, 52, 26), (1, 19, 9, 19), (50, 19, 59, 19)):
        b += line(x1, y1, x2, y2, "#5e6e58", 1)
    b += path("M2,8 L2,2.5 L57,2.5", "none", "#b8c7ad", 1.4)
    b += rect(0.7, 26.7, 58.6, 2.6, "#2f3a33", None, rx=1)
    b += rect(0.7, 0.7, 58.6, 26, "url(#sheen)", None, rx=4)
    # face
    if state == 1:
        b += path("M19,12 Q23,14.5 27,12", "none", INK, 1.8) + path("M33,12 Q37,14.5 41,12", "none", INK, 1.8)
        b += path("M24,21 Q30,19.5 36,21", "none", INK, 1.6)
        b += text(47, 8, "z", 6, "#dfe8ff", weight="bold") + text(51, 5, "z", 4.5, "#dfe8ff", weight="bold")
    elif state == 2:
        b += path("M17,8 L27,10.5", "none", INK, 2) + path("M43,8 L33,10.5", "none", INK, 2)
        b += ellipse(23, 14, 3.8, 3.4, WHITE, INK, 1.2) + ellipse(37, 14, 3.8, 3.4, WHITE, INK, 1.2)
        b += circle(24, 14.5, 1.7, INK, None) + circle(36, 14.5, 1.7, INK, None)
        b += rect(23, 19.5, 14, 4, "#2a1f1f", INK, 1.2, rx=1.2)
        for x in (26, 29.5, 33):
            b += poly([(x, 19.6), (x + 1.6, 22), (x + 3.2, 19.6)], WHITE, None)
    else:
        b += path("M18,10 L27,7.5", "none", INK, 1.8) + path("M42,10 L33,7.5", "none", INK, 1.8)
        b += circle(23, 14, 4.2, WHITE, INK, 1.2) + circle(37, 14, 4.2, WHITE, INK, 1.2)
        b += circle(23, 14, 1.2, INK, None) + circle(37, 14, 1.2, INK, None)
        b += ellipse(30, 21.5, 3.5, 3, "#2a1f1f", INK, 1.2)
        b += path("M45,11 Q47,14 45,16 Q43,14 45,11 Z", "#9fe6ff", INK, 0.8)
        b += polyline([(6, 3), (10, 10), (7, 15), (11, 22)], INK, 1.3)
        b += polyline([(54, 4), (50, 11), (54, 17)], INK, 1.3)
    return b


def tutorial(i):
    """Chalk pictures painted on the floor, 3 x 2 cells from the tutorial's cell."""
    chalk = "#cfe0ff"
    dim = 'opacity="0.85"'

    def keycap(x, y, w, label, size=9):
        return (rect(x, y, w, 16, "#0f2160", chalk, 1.3, rx=3) +
                rect(x + 1.5, y + 1.5, w - 3, 11, "none", "#6f8fd8", 0.8, rx=2) +
                text(x + w / 2, y + 11, label, size, chalk))

    import characters

    def who_at(c, x, y, s=1.0, d="down", pose="stand"):
        return g(characters.draw(c, d, pose, 0.25), f"translate({f(x - 15 * s)} {f(y - 16 * s)}) scale({f(s)})")

    b = rect(1, 1, 88, 58, "#0b1c55", chalk, 1.2, rx=6, extra='opacity="0.55" stroke-dasharray="3 2"')
    if i == 1:  # moving: arrow keys
        b += keycap(37, 6, 16, "\u2191") + keycap(19, 24, 16, "\u2190") + keycap(37, 24, 16, "\u2193") + keycap(55, 24, 16, "\u2192")
        b += text(45, 53, "MOVE", 9, chalk)
    elif i == 2:  # switching characters
        for n in range(5):
            b += keycap(6 + n * 16, 8, 14, str(n + 1), 9)
        for n, c in enumerate(CHARACTERS):
            b += who_at(c, 13 + n * 16, 36, 0.62)
        b += text(45, 53, "SWITCH", 9, chalk)
    elif 3 <= i <= 7:  # each character's action: space + picture of the action
        c = CHARACTERS[i - 3]
        b += keycap(8, 34, 40, "SPACE", 7)
        if c == "heavyKid":
            b += circle(66, 23, 9, CHARACTER_COLOURS[c], INK, 1.2) + path("M58,23 Q66,17 74,23", "none", INK, 1.2) + circle(66, 23, 9, "url(#gloss)", None)
        else:
            b += who_at(c, 66, 23, 0.85, "right" if c == "dog" else "down")
        word = {"dog": "BARK", "bigKid": "JUMP", "girlKid": "SCREAM", "heavyKid": "ROLL", "nerdKid": "REPAIR"}[c]
        if c in ("dog", "girlKid"):
            for r in (11, 15):
                b += path(f"M{66 + r * 0.7:.1f},{22 - r * 0.7:.1f} A{r},{r} 0 0 1 {66 + r * 0.7:.1f},{22 + r * 0.7:.1f}", "none", chalk, 1.3)
        elif c == "bigKid":
            b += path("M52,44 Q60,2 80,40", "none", chalk, 1.3, 'stroke-dasharray="3 2"') + ellipse(66, 45, 6, 2.5, "#02040c", chalk, 1)
        elif c == "heavyKid":
            for y in (17, 22, 27):
                b += line(44, y, 55, y, chalk, 1.3)
        else:
            b += polyline([(74, 32), (77, 29), (80, 33), (83, 30)], chalk, 1.3)
        b += text(28, 26, word, 9, chalk)
    elif i == 8:  # pushing
        b += who_at("bigKid", 24, 28, 0.9, "right", "push")
        b += rect(36, 19, 18, 18, WOOD, INK, 1.2, rx=2) + line(38, 21, 52, 35, WOOD_DARK, 2)
        b += polyline([(60, 28), (76, 28)], chalk, 1.6) + poly([(76, 24), (82, 28), (76, 32)], chalk, None)
        b += text(45, 53, "PUSH", 9, chalk)
    elif i == 9:  # keys open locked doors
        b += g(key(), "translate(4 9) scale(0.9)")
        b += polyline([(36, 24), (50, 24)], chalk, 1.6) + poly([(50, 20), (56, 24), (50, 28)], chalk, None)
        b += rect(62, 12, 18, 24, "#6d4a2a", INK, 1.1, rx=2) + rect(66, 22, 10, 8, GOLD, INK, 1, rx=1.5)
        b += path("M68,22 L68,19 A3,3 0 0 1 74,19 L74,22", "none", METAL_LIGHT, 1.4)
        b += text(45, 53, "KEYS", 9, chalk)
    return g(b, opacity=0.9)


TUTORIAL_FRAMES = 9


def build(lib):
    d = Doc("tiles.svg", CELL_VB)
    lib.add("TileBitmap", {"type": "clip", "bitmap": True, "frames": [{"art": d.add("floor", floor_tile())}]})
    lib.add("WallGraphic", {"type": "clip", "playing": False,
                            "frames": [{"label": wall_label(q), "art": d.add("wall" if i == 0 else "wall_" + wall_label(q), wall(q))}
                                       for i, q in enumerate(wall_frames())]})
    for name, ident, fn in (("BarsGraphic", "bars", bars), ("SpikesGraphic", "spikes", spikes),
                            ("TunnelGraphic", "tunnel", tunnel), ("PowerSourceGraphic", "power_source", power_source),
                            ("KeyGraphic", "key", key)):
        lib.add(name, {"type": "clip", "frames": [{"art": d.add(ident, fn())}]})
    lib.add("WireGraphic", {"type": "clip", "playing": False,
                            "frames": [{"art": d.add(f"wire_{i + 1}", wire_shape(*s))} for i, s in enumerate(WIRE_FRAMES)]})
    two = (("FloorSpikesGraphic", "floor_spikes", floor_spikes), ("PressurePlateGraphic", "pressure_plate", pressure_plate),
           ("BrokenWireGraphic", "broken_wire", broken_wire), ("SoundAlarmGraphic", "sound_alarm", sound_alarm),
           ("LockedDoorGraphic", "locked_door", locked_door), ("SoundTriggerGraphic", "sound_trigger", sound_trigger))
    for name, ident, fn in two:
        lib.add(name, {"type": "clip", "playing": False,
                       "frames": [{"label": "off", "art": d.add(ident + "_off", fn(False))},
                                  {"label": "on", "art": d.add(ident + "_on", fn(True))}]})
    lib.add("DoorGraphic", {"type": "clip", "playing": False, "frames": [
        {"label": "horizontalClosed", "art": d.add("door_h_closed", door(False, False))},
        {"label": "horizontalOpen", "art": d.add("door_h_open", door(False, True))},
        {"label": "verticalClosed", "art": d.add("door_v_closed", door(True, False))},
        {"label": "verticalOpen", "art": d.add("door_v_open", door(True, True))}]})
    hole = [{"art": d.add("hole", hole_base())}]
    for who in ("bullMonster", "nerdKid", "dog", "girlKid", "bigKid", "heavyKid"):
        hole.append({"label": who, "art": d.add("hole_" + who, hole_with(who))})
    lib.add("HoleGraphic", {"type": "clip", "playing": False, "frames": hole})
    lib.add("CollectibleGraphic", {"type": "clip", "playing": False,
                                   "frames": [{"art": d.add(f"collectible_{i}", collectible(i))} for i in range(1, 13)]})
    lib.add("PushBlockGraphic", {"type": "clip", "playing": False, "frames": [
        {"label": "idle", "art": d.add("push_block_idle", push_block(1))},
        {"label": "near", "art": d.add("push_block_near", push_block(2))},
        {"label": "moving", "art": d.add("push_block_moving", push_block(3))}]})
    lib.add("MonsterWallGraphic", {"type": "clip", "playing": False, "frames": [
        {"label": "idle", "art": d.add("monster_wall_idle", monster_wall(1))},
        {"label": "near", "art": d.add("monster_wall_near", monster_wall(2))},
        {"label": "heavyNear", "art": d.add("monster_wall_heavy", monster_wall(3))}]})
    lib.add("TutorialGraphic", {"type": "clip", "playing": False,
                                "frames": [{"art": d.add(f"tutorial_{i}", tutorial(i))} for i in range(1, TUTORIAL_FRAMES + 1)]})
    return [d]
