"""Monsters (monsters.svg): patrol blob, genie, ghost and bull, goofy rather than scary.

Frames 1-4 face down, right, up, left; the further frames are asleep, stunned, charging and
slammed, each drawn so that its state reads by shape (closed eyes and "z", swirl eyes and
stars, lowered horns and dust).
"""

import math
from common import *


def mirror(body):
    return g(body, "translate(30 0) scale(-1 1)")


def dizzy_stars(cx, cy, t=0):
    # Big enough to count at 30 px: at 2.6 units the points merged into yellow specks.
    b = ""
    for i in range(3):
        a = math.radians(t + i * 120)
        x, y = cx + 9 * math.cos(a), cy + 2.8 * math.sin(a)
        b += poly(star(x, y, 4.2, 1.9), HAZARD_Y, INK, 1.2) + circle(x - 0.6, y - 0.6, 0.8, WHITE, None)
    return b


def squeezed_eye(x, y, s=1):
    """An eye screwed shut after a knock: a chevron pointing to the nose (s: 1 left eye)."""
    return polyline([(x - 1.8 * s, y - 1.6), (x + 1.2 * s, y), (x - 1.8 * s, y + 1.6)], INK, 1.3)


def swirl_eye(x, y, r=2.6):
    return circle(x, y, r, WHITE, INK, 1) + path(f"M{f(x)},{f(y)} m-1.4,0 a1.4,1.4 0 1 1 1.4,1.4 a0.7,0.7 0 1 1 -0.7,-0.7", "none", INK, 0.8)


def zzz(x, y, t=0.0):
    """Three Z's drifting up; t in [0, 1) loops.

    Capitals with an ink outline: thin pale z's vanished against the light floor cells, and
    "asleep" must read before the monster is close."""
    b = ""
    for i, size in enumerate((8, 6.5, 5)):
        k = (t + i / 3) % 1
        alpha = f(min(1, 3 * (1 - k)))
        b += text(x + k * 7, y - k * 8, "Z", size + 2 * (1 - k), "#eef3ff", stroke=INK, sw=1.6,
                  extra=f'fill-opacity="{alpha}" stroke-opacity="{alpha}"')
    return b


def speed_lines(d):
    """Streaks trailing a charging bull, on the side it comes from."""
    # (x1, y1, x2, y2) for a bull running right; the others are turned from it.
    streaks = ((-9, 10, -2, 10), (-12, 15.5, -3, 15.5), (-9, 21, -2, 21))
    b = ""
    for (x1, y1, x2, y2) in streaks:
        b += line(x1, y1, x2, y2, INK, 3.2) + line(x1, y1, x2, y2, WHITE, 1.6)
    turn = {"right": "", "left": "translate(30 0) scale(-1 1)",
            "down": "rotate(90 15 15)", "up": "rotate(-90 15 15)"}[d]
    return g(b, turn) if turn else b


# ---------------------------------------------------------------- patrol monster

PATROL = "#ff8a1f"
PATROL_DARK = "#c95a10"


def patrol(d, state="normal", t=0.0):
    if d == "left":
        return mirror(patrol("right", state, t))
    b = shadow(15, 27, 10, 2.5)
    # a round body with a crown of blunt spikes: danger has a shape
    pts = []
    for i in range(20):
        a = math.radians(i * 18 - 90)
        r = 12.5 if i % 2 == 0 else 10
        pts.append((15 + r * math.cos(a), 15.5 + r * 0.95 * math.sin(a)))
    b += poly(pts, PATROL, INK, LINE)
    b += circle(15, 15.5, 9.5, "url(#gloss)", None)
    ex = {"down": 15, "right": 19, "up": None}[d]
    if ex is not None:
        if state == "stunned":
            b += swirl_eye(ex, 13, 4)
        else:
            b += circle(ex, 13, 4.4, WHITE, INK, 1.1) + circle(ex + (1.2 if d == "right" else 0), 13.6, 2, INK, None) + circle(ex - 0.6, 12.4, 0.8, WHITE, None)
            b += path(f"M{f(ex - 5)},{f(7.5)} L{f(ex + 4.5)},{f(9)}", "none", INK, 1.6)
        # toothy grin
        mx = ex - 0.5
        b += path(f"M{f(mx - 5)},19 Q{f(mx)},25 {f(mx + 5)},19 Z", "#5a1420", INK, 1.1)
        for k in (-3, 0, 3):
            b += poly([(mx + k - 1.3, 19.3), (mx + k, 21.6), (mx + k + 1.3, 19.3)], WHITE, None)
    else:
        b += path("M9,12 Q15,9 21,12", "none", PATROL_DARK, 1.4) + path("M8,17 Q15,14 22,17", "none", PATROL_DARK, 1.4)
    # stubby feet go under the body
    feet = ellipse(10, 26, 3, 1.6, PATROL_DARK, INK, 1) + ellipse(20, 26, 3, 1.6, PATROL_DARK, INK, 1)
    sh = shadow(15, 27, 10, 2.5)
    b = sh + feet + b[len(sh):]
    if state == "stunned":
        b += dizzy_stars(15, 2, t * 120)
    # a springy squash while it waits and walks
    sq = 1 - 0.05 * math.sin(t * 2 * math.pi)
    return sh + g(b[len(sh):], f"translate(15 27) scale({f(2 - sq)} {f(sq)}) translate(-15 -27)")


# ---------------------------------------------------------------- genie

GENIE = "#a66bff"
GENIE_DARK = "#6d3fc4"
# A light face: the purple alone sinks into the blue floor under red-green filters.
GENIE_FACE = "#f1e2ff"


def genie(d, state="normal", t=0.0):
    if d == "left":
        return mirror(genie("right", state, t))
    bob = (0 if state != "asleep" else 2) - 1.2 * math.sin(t * 2 * math.pi)
    b = shadow(15, 27, 7, 2, 0.3)
    # a wispy tail curling down to the floor
    b += path(f"M9,{17 + bob} Q7,24 13,25 Q18,26 16,22 Q21,24 20,{18 + bob} Z", GENIE_DARK, INK, LINE)
    b += ellipse(15, 15 + bob, 8.5, 7, GENIE, INK, LINE)
    # folded arms / belly sash
    b += path(f"M7.5,{16 + bob} Q15,{20 + bob} 22.5,{16 + bob}", "none", HAZARD_Y, 1.6)
    hx = {"down": 15, "right": 17.5, "up": 15}[d]
    hy = 7 + bob
    b += circle(hx, hy, 6.5, GENIE_FACE, INK, LINE)
    b += circle(hx, hy, 6.5, "url(#skinlight)", None)
    # turban with a jewel
    b += path(f"M{f(hx - 6.5)},{f(hy - 1)} Q{f(hx - 6)},{f(hy - 8)} {f(hx)},{f(hy - 8.5)} Q{f(hx + 6)},{f(hy - 8)} {f(hx + 6.5)},{f(hy - 1)} Q{f(hx)},{f(hy - 3.5)} {f(hx - 6.5)},{f(hy - 1)} Z", "#ffe9c8", INK, 1.1)
    b += circle(hx, hy - 8.8, 1.2, "#ffe9c8", INK, 0.8)
    if d != "up":
        b += circle(hx + (0 if d == "down" else 2), hy - 3.5, 1.4, "#ff4fa0", INK, 0.7)
        ex = [hx - 2.6, hx + 2.6] if d == "down" else [hx + 1, hx + 4.4]
        for x in ex:
            if state == "asleep":
                b += path(f"M{f(x - 1.5)},{f(hy + 0.8)} Q{f(x)},{f(hy + 2.2)} {f(x + 1.5)},{f(hy + 0.8)}", "none", INK, 1.1)
            elif state == "stunned":
                b += swirl_eye(x, hy + 0.8, 1.9)
            else:
                b += ellipse(x, hy + 0.5, 1.9, 2.4, WHITE, INK, 1) + circle(x + (0.5 if d == "right" else 0), hy + 0.9, 1.0, INK, None)
        mx = hx + (0 if d == "down" else 2.5)
        if state == "asleep":
            b += ellipse(mx, hy + 4, 1, 0.8, "#3a1a5a", None)
        else:
            b += path(f"M{f(mx - 3)},{f(hy + 3.2)} Q{f(mx)},{f(hy + 6.5)} {f(mx + 3)},{f(hy + 3.2)} Z", "#3a1a5a", INK, 0.9)
        # curly moustache
        b += path(f"M{f(mx)},{f(hy + 3)} q-2,-1.5 -3.5,0.5 M{f(mx)},{f(hy + 3)} q2,-1.5 3.5,0.5", "none", INK, 1)
    if state == "asleep":
        b += zzz(21, 2, t)
    if state == "stunned":
        b += dizzy_stars(hx, hy - 10, t * 120)
    return b


# ---------------------------------------------------------------- ghost

GHOST = "#eef2ff"


def ghost(d, state="normal", t=0.0):
    if d == "left":
        return mirror(ghost("right", state, t))
    low = 1.5 if state == "asleep" else 0
    b = shadow(15, 27.5, 7, 1.8, 0.25)
    body = (f"M5,{f(24 + low)} L5,{f(13 + low)} A10,10 0 0 1 25,{f(13 + low)} L25,{f(24 + low)} "
            f"Q23,{f(21 + low)} 21.5,{f(24 + low)} Q20,{f(27 + low)} 18,{f(24 + low)} Q16.5,{f(21 + low)} 15,{f(24 + low)} "
            f"Q13.5,{f(27 + low)} 12,{f(24 + low)} Q10,{f(21 + low)} 8.5,{f(24 + low)} Q7,{f(27 + low)} 5,{f(24 + low)} Z")
    b += path(body, GHOST, INK, LINE, extra='fill-opacity="0.88"')
    b += path(body, "url(#gloss)", None)
    if d != "up":
        ex = [11.5, 18.5] if d == "down" else [15.5, 21.5]
        for x in ex:
            if state == "asleep":
                b += path(f"M{f(x - 1.8)},{f(13 + low)} Q{x},{f(14.8 + low)} {f(x + 1.8)},{f(13 + low)}", "none", INK, 1.2)
            elif state == "stunned":
                b += swirl_eye(x, 12.5, 2.4)
            else:
                b += ellipse(x, 12.5, 2, 2.8, "#1b1d3a", None) + circle(x - 0.6, 11.5, 0.7, WHITE, None)
        mx = 15 if d == "down" else 18.5
        if state == "asleep":
            b += ellipse(mx, 18.5 + low, 1.2, 0.9, "#1b1d3a", None)
        else:
            b += ellipse(mx, 18.5, 2.2, 2.8, "#1b1d3a", None)
        b += circle(ex[0] - 2.5, 16 + low, 1.3, "#ffb3d0", None, extra='opacity="0.7"')
    else:
        b += path("M9,10 Q15,6 21,10", "none", "#c7cde8", 1.2)
    if state == "asleep":
        b += zzz(22, 4, t)
    if state == "stunned":
        b += dizzy_stars(15, 1, t * 120)
    sh = shadow(15, 27.5, 7, 1.8, 0.25)
    return sh + g(b[len(sh):], f"translate(0 {f(-1.5 * math.sin(t * 2 * math.pi))})")


# ---------------------------------------------------------------- bull

BULL = "#8a4a2e"
BULL_DARK = "#5e2e1b"
HORN = "#f3ead2"


def bull_front(state, t=0.0):
    """Head-on: a wide head with big horns."""
    b = shadow(15, 27.5, 12, 2.6)
    low = 3 if state == "charge" else 0
    flat = state == "slammed"
    b += ellipse(15, 20, 11, 7, BULL, INK, LINE)
    b += ellipse(9.5, 26, 2.5, 1.5, INK, None) + ellipse(20.5, 26, 2.5, 1.5, INK, None)
    hy = 12 + low
    for s in (-1, 1):
        b += path(f"M{f(15 + s * 6)},{f(hy - 3)} Q{f(15 + s * 14)},{f(hy - 4)} {f(15 + s * 13)},{f(hy - 11 + (6 if state == 'charge' else 0))}", "none", INK, 4)
        b += path(f"M{f(15 + s * 6)},{f(hy - 3)} Q{f(15 + s * 14)},{f(hy - 4)} {f(15 + s * 13)},{f(hy - 11 + (6 if state == 'charge' else 0))}", "none", HORN, 2.2)
    b += ellipse(15, hy, 8.5, 7.5 if not flat else 6, BULL, INK, LINE)
    b += ellipse(15, hy, 8.5, 7.5 if not flat else 6, "url(#gloss)", None)
    b += path(f"M11,{f(hy - 7)} Q15,{f(hy - 10)} 19,{f(hy - 7)} Q15,{f(hy - 5)} 11,{f(hy - 7)} Z", BULL_DARK, INK, 1)
    b += ellipse(15, hy + 4, 5.5, 3.5, "#e0a08a", INK, 1.1)
    b += ellipse(13, hy + 4, 1, 1.2, INK, None) + ellipse(17, hy + 4, 1, 1.2, INK, None)
    b += circle(15, hy + 7, 1.8, "none", "#ffd23f", 1.2)  # nose ring
    if state == "slammed":
        b += squeezed_eye(11.5, hy - 1.5, 1) + squeezed_eye(18.5, hy - 1.5, -1)
        b += path(f"M15.5,{f(hy + 6)} q0.5,3 2.2,2.6 q1,-0.6 0,-2.8 Z", "#ff7a8a", INK, 0.8)
    elif state == "stunned":
        b += swirl_eye(11.5, hy - 1.5, 2.2) + swirl_eye(18.5, hy - 1.5, 2.2)
    elif state == "charge":
        b += path(f"M8.5,{f(hy - 3.5)} L13,{f(hy - 1.5)}", "none", INK, 1.6) + path(f"M21.5,{f(hy - 3.5)} L17,{f(hy - 1.5)}", "none", INK, 1.6)
        b += circle(11.5, hy - 0.5, 1.4, "#ff4a2b", INK, 0.8) + circle(18.5, hy - 0.5, 1.4, "#ff4a2b", INK, 0.8)
    else:
        b += circle(11.5, hy - 1.5, 1.6, WHITE, INK, 0.8) + circle(18.5, hy - 1.5, 1.6, WHITE, INK, 0.8)
        b += circle(11.8, hy - 1.2, 0.8, INK, None) + circle(18.2, hy - 1.2, 0.8, INK, None)
    return b


def bull_back(state, t=0.0):
    b = shadow(15, 27.5, 12, 2.6)
    b += ellipse(9.5, 26, 2.5, 1.5, INK, None) + ellipse(20.5, 26, 2.5, 1.5, INK, None)
    b += ellipse(15, 17, 11, 9, BULL, INK, LINE)
    b += path("M15,24 Q16,28 14,29", "none", INK, 1.2) + circle(14, 29, 1.2, BULL_DARK, None)
    low = 2 if state == "charge" else 0
    for s in (-1, 1):
        b += path(f"M{f(15 + s * 5)},{f(9 + low)} Q{f(15 + s * 13)},{f(8 + low)} {f(15 + s * 12)},{f(1 + low)}", "none", INK, 4)
        b += path(f"M{f(15 + s * 5)},{f(9 + low)} Q{f(15 + s * 13)},{f(8 + low)} {f(15 + s * 12)},{f(1 + low)}", "none", HORN, 2.2)
    b += ellipse(15, 9 + low, 6.5, 4.5, BULL_DARK, INK, 1.2)
    b += ellipse(15, 17, 11, 9, "url(#gloss)", None)
    if state == "charge":  # dust kicked up towards the viewer
        wob = math.sin(t * 2 * math.pi)
        for (x, y, r) in ((5 - wob, 27, 2.8), (25 + wob, 27, 2.8), (2, 24.5, 1.8), (28, 24.5, 1.8)):
            b += circle(x, y, r, "#c9b79a", INK, 0.6, extra='opacity="0.85"')
    if state == "stunned":
        b += dizzy_stars(15, 1)
    return b


def bull_side(state, t=0.0):
    """Facing right."""
    b = shadow(15, 27.5, 13, 2.6)
    gallop = math.sin(t * 2 * math.pi) if state == "charge" else 0
    low = 3.5 if state == "charge" else 0
    for (x, s, c) in ((6, -1, BULL_DARK), (20, -1, BULL_DARK), (8.5, 1, BULL), (22.5, 1, BULL)):
        fx = x + s * gallop * 3
        b += line(x, 20, fx, 26, c, 3.4)
        b += ellipse(fx + 0.5, 26.4, 2, 1.2, INK, None)
    b += path("M2.5,15 Q-1,16 0,21", "none", INK, 1.4) + circle(0, 21.5, 1.2, BULL_DARK, None)
    b += ellipse(13, 17, 11.5, 7.5, BULL, INK, LINE)
    b += ellipse(13, 17, 11.5, 7.5, "url(#gloss)", None)
    hx, hy = 24, 12 + low
    # two short horns curving forward; the far one peeks out behind
    tip = 5 if state == "charge" else 0
    for dx, col in ((-3.2, "#d8ccb0"), (0.2, HORN)):
        hp = f"M{f(hx + dx - 1)},{f(hy - 4)} Q{f(hx + dx - 3)},{f(hy - 10)} {f(hx + dx + 3 + tip)},{f(hy - 11 + tip)}"
        b += path(hp, "none", INK, 3.6) + path(hp, "none", col, 1.9)
    b += ellipse(hx, hy, 6.5, 6, BULL, INK, LINE)
    b += ellipse(hx, hy, 6.5, 6, "url(#gloss)", None)
    b += ellipse(hx + 4, hy + 2.5, 3.6, 3, "#e0a08a", INK, 1.1)
    b += ellipse(hx + 5.5, hy + 2, 0.8, 1, INK, None)
    b += ellipse(hx - 4, hy - 3, 2.4, 1.4, BULL_DARK, INK, 0.9)  # ear
    if state == "slammed":
        b += squeezed_eye(hx + 1, hy - 2, -1)
        b += path(f"M{f(hx + 5)},{f(hy + 5)} q0.4,2.8 2.2,2.3 q0.9,-0.7 -0.3,-2.7 Z", "#ff7a8a", INK, 0.8)
    elif state == "stunned":
        b += swirl_eye(hx + 1, hy - 2, 2.1)
    elif state == "charge":
        b += path(f"M{f(hx - 1.5)},{f(hy - 4.5)} L{f(hx + 3)},{f(hy - 2.5)}", "none", INK, 1.6)
        b += circle(hx + 1.2, hy - 1.8, 1.3, "#ff4a2b", INK, 0.8)
        # steam from the nose and dust behind: he is charging
        b += circle(hx + 9, hy + 1, 1.6, WHITE, None, extra='opacity="0.7"') + circle(hx + 10.5, hy - 1.5, 1.1, WHITE, None, extra='opacity="0.5"')
        for (x, y, r) in ((-2, 25, 2.6), (-5, 23, 2), (-1, 21.5, 1.5)):
            b += circle(x - gallop, y, r, "#c9b79a", INK, 0.6, extra='opacity="0.85"')
    else:
        b += circle(hx + 1, hy - 2, 1.6, WHITE, INK, 0.8) + circle(hx + 1.5, hy - 1.8, 0.8, INK, None)
    return b


def bull(d, state="normal", t=0.0):
    if d == "left":
        return mirror(bull("right", state, t))
    body = {"down": bull_front, "up": bull_back, "right": bull_side}[d](state, t)
    if state == "slammed":
        # squashed flat against what it hit and wobbling back, with an impact burst on that side
        k = (0.74, 0.84, 0.92, 0.86)[int(t * 4) % 4]
        if d == "right":
            body = g(body, f"translate(30 27) scale({f(k)} {f(1 + (1 - k) * 0.4)}) translate(-30 -27)")
        else:
            body = g(body, f"translate(15 27) scale({f(2 - k)} {f(k)}) translate(-15 -27)")
        ix, iy = {"down": (15, 31), "up": (15, -1), "right": (31, 14)}[d]
        body += poly(star(ix, iy, 7 - (1 - k) * 4, 2.8, 7), HAZARD_Y, INK, 1.1)
    if state == "stunned" and d != "up":
        body += dizzy_stars(15, 0, t * 120)
    if state == "charge":
        # Lowered horns and dust alone were specks at 30 px; streaks say "coming through".
        body = speed_lines(d) + body
    return body


DIRS = ["down", "right", "up", "left"]


def looped(d, ident, fn, fps, n=4):
    """A frame that holds a looping child clip of n pictures fn(t)."""
    sub = [{"art": d.add(f"{ident}_{k + 1}", fn(k / n))} for k in range(n)]
    return {"art": None, "children": [{"name": "pose_mc", "type": "clip", "fps": fps, "frames": sub}]}


def build(lib):
    d = Doc("monsters.svg", (-40, -40, 140, 110))
    fr = [dict(label=di, **looped(d, f"patrol_{di}", lambda t, di=di: patrol(di, "normal", t), 6)) for di in DIRS]
    fr.append(dict(label="stunned", **looped(d, "patrol_stunned", lambda t: patrol("down", "stunned", t), 8)))
    lib.add("PatrolMonsterGraphic", {"type": "clip", "playing": False, "frames": fr})
    for name, fn, cls in (("genie", genie, "GenieMonsterGraphic"), ("ghost", ghost, "GhostMonsterGraphic")):
        fr = [dict(label=di, **looped(d, f"{name}_{di}", lambda t, di=di, fn=fn: fn(di, "normal", t), 5)) for di in DIRS]
        fr.append(dict(label="asleep", **looped(d, f"{name}_asleep", lambda t, fn=fn: fn("down", "asleep", t), 3)))
        fr.append(dict(label="stunned", **looped(d, f"{name}_stunned", lambda t, fn=fn: fn("down", "stunned", t), 8)))
        lib.add(cls, {"type": "clip", "playing": False, "frames": fr})
    fr = [{"label": "stand_" + di, "art": d.add(f"bull_{di}", bull(di))} for di in DIRS]
    for di in DIRS:
        fr.append(dict(label="charge_" + di, **looped(d, f"bull_charge_{di}", lambda t, di=di: bull(di, "charge", t), 12)))
    for di in DIRS:
        fr.append(dict(label="slammed_" + di, **looped(d, f"bull_slammed_{di}", lambda t, di=di: bull(di, "slammed", t), 8)))
    fr.append(dict(label="stunned", **looped(d, "bull_stunned", lambda t: bull("down", "stunned", t), 8)))
    lib.add("BullMonsterGraphic", {"type": "clip", "playing": False, "frames": fr})
    return [d]
