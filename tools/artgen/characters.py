"""The dog and the four kids (characters.svg): 18 frames each with walking, pushing, action,
arrival and departure animations, plus the exclamation mark (MarkGraphic).

Frames 1-4 stand, 5-8 act, 9-12 walk, 15-18 push (down, right, up, left), 13 arrives,
14 leaves. Animated frames carry a frame-only child clip with the cycle.
"""

import math
from common import *

DIRS = ["down", "right", "up", "left"]
HAIR = {"bigKid": "#4a2c17", "girlKid": "#8a3d1c", "heavyKid": "#e07b2a", "nerdKid": "#3b2a1e"}
SHIRT = CHARACTER_COLOURS
PANTS = {"bigKid": "#6d7fb8", "girlKid": "#f7d6e8", "heavyKid": "#8a94b0", "nerdKid": "#b89a6a"}


def mirror(body):
    return g(body, "translate(30 0) scale(-1 1)")


# ---------------------------------------------------------------- kids

def kid_face_front(cx, cy, r, who, mood):
    b = ""
    ex = r * 0.42
    if who == "nerdKid":
        b += circle(cx - ex, cy + 0.5, 2.5, "#e8f6ff", INK, 1.1) + circle(cx + ex, cy + 0.5, 2.5, "#e8f6ff", INK, 1.1)
        b += line(cx - ex + 2.5, cy + 0.5, cx + ex - 2.5, cy + 0.5, INK, 1)
    if mood == "blink":
        b += line(cx - ex - 1, cy + 0.6, cx - ex + 1, cy + 0.6, INK, 1.1) + line(cx + ex - 1, cy + 0.6, cx + ex + 1, cy + 0.6, INK, 1.1)
    elif mood == "scream":
        b += circle(cx - ex, cy, 1.2, INK, None) + circle(cx + ex, cy, 1.2, INK, None)
    else:
        b += circle(cx - ex, cy + 0.5, 1.05, INK, None) + circle(cx + ex, cy + 0.5, 1.05, INK, None)
    if mood == "scream":
        b += ellipse(cx, cy + r * 0.55, 2, 2.4, "#5a1a2a", INK, 0.9)
    elif mood == "effort":
        b += line(cx - 1.6, cy + r * 0.55, cx + 1.6, cy + r * 0.55, INK, 1)
    else:
        b += path(f"M{f(cx - 1.8)},{f(cy + r * 0.42)} Q{f(cx)},{f(cy + r * 0.7)} {f(cx + 1.8)},{f(cy + r * 0.42)}", "none", INK, 1)
    b += circle(cx - r * 0.62, cy + r * 0.35, 1.1, "#ff9aa0", None, extra='opacity="0.7"')
    b += circle(cx + r * 0.62, cy + r * 0.35, 1.1, "#ff9aa0", None, extra='opacity="0.7"')
    return b


def kid_head(cx, cy, r, who, view, mood):
    """view: front, side (facing right), back."""
    hair = HAIR[who]
    b = ""
    if who == "girlKid":  # pigtails: the girl's silhouette
        if view in ("front", "back"):
            b += circle(cx - r - 1.6, cy - 0.5, 2.6, hair, INK, 1.1) + circle(cx + r + 1.6, cy - 0.5, 2.6, hair, INK, 1.1)
            b += circle(cx - r - 0.3, cy - 2.4, 1.1, "#ffe36e", INK, 0.7) + circle(cx + r + 0.3, cy - 2.4, 1.1, "#ffe36e", INK, 0.7)
        else:
            b += circle(cx - r - 1.4, cy - 0.5, 2.6, hair, INK, 1.1)
    b += circle(cx, cy, r, SKIN, INK, LINE)
    if view == "front":
        if who == "bigKid":
            b += path(f"M{f(cx - r)},{f(cy - 1)} Q{f(cx - r)},{f(cy - r - 1.5)} {f(cx)},{f(cy - r - 0.8)} Q{f(cx + r)},{f(cy - r - 1.5)} {f(cx + r)},{f(cy - 1)} "
                      f"L{f(cx + 3)},{f(cy - 3.2)} L{f(cx)},{f(cy - 2)} L{f(cx - 3)},{f(cy - 3.2)} Z", hair, INK, 1.1)
        elif who == "girlKid":
            b += path(f"M{f(cx - r)},{f(cy)} Q{f(cx - r)},{f(cy - r - 1)} {f(cx)},{f(cy - r)} Q{f(cx + r)},{f(cy - r - 1)} {f(cx + r)},{f(cy)} "
                      f"Q{f(cx + 2)},{f(cy - 4.5)} {f(cx)},{f(cy - 2.5)} Q{f(cx - 2)},{f(cy - 4.5)} {f(cx - r)},{f(cy)} Z", hair, INK, 1.1)
        elif who == "heavyKid":
            b += path(f"M{f(cx - r + 0.5)},{f(cy - 2)} Q{f(cx)},{f(cy - r - 3)} {f(cx + r - 0.5)},{f(cy - 2)} Q{f(cx)},{f(cy - 4.5)} {f(cx - r + 0.5)},{f(cy - 2)} Z", hair, INK, 1.1)
        else:  # nerd: tall tuft
            b += path(f"M{f(cx - r + 0.5)},{f(cy - 1.5)} Q{f(cx - r)},{f(cy - r)} {f(cx - 1)},{f(cy - r - 0.5)} L{f(cx + 1)},{f(cy - r - 4.5)} L{f(cx + 2.5)},{f(cy - r)} "
                      f"Q{f(cx + r)},{f(cy - r + 1)} {f(cx + r - 0.5)},{f(cy - 1.5)} Q{f(cx)},{f(cy - 4)} {f(cx - r + 0.5)},{f(cy - 1.5)} Z", hair, INK, 1.1)
        b += kid_face_front(cx, cy + 1, r, who, mood)
    elif view == "back":
        b += path(f"M{f(cx - r)},{f(cy + 1.5)} Q{f(cx - r - 0.5)},{f(cy - r - 1)} {f(cx)},{f(cy - r - 0.8)} Q{f(cx + r + 0.5)},{f(cy - r - 1)} {f(cx + r)},{f(cy + 1.5)} Q{f(cx)},{f(cy + r * 0.6)} {f(cx - r)},{f(cy + 1.5)} Z", hair, INK, 1.1)
        if who == "nerdKid":
            b += poly([(cx - 1, cy - r - 0.3), (cx + 1, cy - r - 4.5), (cx + 2.5, cy - r)], hair, INK, 1)
    else:  # side, facing right: hair caps the back of the head, the face stays clear
        b += path(f"M{f(cx + r * 0.75)},{f(cy - r * 0.62)} A{f(r)},{f(r)} 0 0 0 {f(cx - r * 0.97)},{f(cy + r * 0.25)} "
                  f"Q{f(cx - r * 0.2)},{f(cy + r * 0.1)} {f(cx - r * 0.1)},{f(cy - r * 0.35)} Q{f(cx + r * 0.35)},{f(cy - r * 0.3)} {f(cx + r * 0.75)},{f(cy - r * 0.62)} Z", hair, INK, 1.1)
        if who == "nerdKid":
            b += poly([(cx - 0.5, cy - r - 0.2), (cx + 2, cy - r - 4.5), (cx + 3, cy - r + 0.5)], hair, INK, 1)
            b += circle(cx + r * 0.5, cy + 1, 2.6, "#e8f6ff", INK, 1.1) + line(cx - 1, cy + 0.5, cx + r * 0.5 - 2.6, cy + 1, INK, 1)
        if mood == "blink":
            b += line(cx + r * 0.5 - 1, cy + 1.2, cx + r * 0.5 + 1, cy + 1.2, INK, 1.1)
        else:
            b += circle(cx + r * 0.5, cy + 1.2, 1.1, INK, None)
        if mood == "scream":
            b += ellipse(cx + r * 0.72, cy + r * 0.6, 1.4, 2, "#5a1a2a", INK, 0.8)
        else:
            b += path(f"M{f(cx + r * 0.35)},{f(cy + r * 0.55)} Q{f(cx + r * 0.7)},{f(cy + r * 0.7)} {f(cx + r * 0.9)},{f(cy + r * 0.45)}", "none", INK, 1)
        b += circle(cx + r * 0.1, cy + r * 0.4, 1.1, "#ff9aa0", None, extra='opacity="0.7"')
        b += ellipse(cx - r * 0.25, cy + 1, 1.2, 1.6, SKIN_DARK, INK, 0.8)
    b += circle(cx, cy, r, "url(#gloss)", None)
    return b


def kid_body(who, view, top, bottom):
    """The torso for one view, between the shoulder line top and the hem bottom."""
    c = SHIRT[who]
    if who == "bigKid":
        w1, w2 = (8.5, 7) if view != "side" else (7, 6)
        d = f"M{f(15 - w1)},{f(top + 2)} Q{f(15 - w1)},{f(top)} {f(15 - w1 + 2)},{f(top)} L{f(15 + w1 - 2)},{f(top)} Q{f(15 + w1)},{f(top)} {f(15 + w1)},{f(top + 2)} L{f(15 + w2)},{f(bottom)} L{f(15 - w2)},{f(bottom)} Z"
        b = path(d, c, INK, LINE)
        if view == "front":
            b += text(15, top + 7.5, "B", 6, "#ffe9c8")
    elif who == "girlKid":
        w1, w2 = (3.5, 8) if view != "side" else (3, 6)
        d = f"M{f(15 - w1)},{f(top)} L{f(15 + w1)},{f(top)} L{f(15 + w2)},{f(bottom)} Q15,{f(bottom + 1.5)} {f(15 - w2)},{f(bottom)} Z"
        b = path(d, c, INK, LINE)
        b += line(15 - w2 + 1.5, bottom - 1.5, 15 + w2 - 1.5, bottom - 1.5, WHITE, 0.9)
    elif who == "heavyKid":
        rx = 10 if view != "side" else 8.5
        cy = (top + bottom) / 2 + 0.5
        b = ellipse(15, cy, rx, (bottom - top) / 2 + 1.5, c, INK, LINE)
        if view == "front":
            b += path(f"M{f(15 - 3)},{f(top + 0.5)} L15,{f(top + 3.5)} L{f(15 + 3)},{f(top + 0.5)}", "none", INK, 1)
            b += line(8, cy + 2.5, 22, cy + 2.5, darker(c, 0.8), 1.4)
    else:  # nerd: slim sweater vest with a pocket and pens
        w = 5 if view != "side" else 4
        b = rect(15 - w, top, 2 * w, bottom - top, c, INK, LINE, rx=2.2)
        if view == "front":
            b += path(f"M{f(15 - 2.5)},{f(top)} L15,{f(top + 3.5)} L{f(15 + 2.5)},{f(top)}", "#f4f4f4", INK, 0.9)
            b += rect(15.8, top + 4.5, 2.6, 2.6, darker(c, 0.8), INK, 0.7)
            b += line(16.6, top + 3.3, 16.6, top + 5, "#4ba3ff", 0.9) + line(17.6, top + 3.3, 17.6, top + 5, "#ff4a4a", 0.9)
        elif view == "back":
            b += rect(10, top + 1.5, 10, 8, "#b07a3a", INK, 1, rx=2)  # backpack
    return b


KID = {
    # head radius, head centre y, shoulder y, hem y, hip y for legs, leg half spacing
    "bigKid": dict(r=6.8, hy=7.0, top=13.0, hem=22.5, legs=3.6, legw=2.6),
    "girlKid": dict(r=6.3, hy=8.0, top=13.5, hem=22.0, legs=2.4, legw=1.8),
    "heavyKid": dict(r=6.3, hy=7.0, top=12.5, hem=25.0, legs=4.2, legw=2.6),
    "nerdKid": dict(r=6.3, hy=8.0, top=13.5, hem=22.0, legs=2.4, legw=1.9),
}


def kid(who, d, pose="stand", phase=0.0, mood="normal", lift=0.0):
    """One picture of a kid. d: down/right/up/left; pose: stand, walk, push, act."""
    if d == "left":
        return mirror(kid(who, "right", pose, phase, mood, lift))
    k = KID[who]
    view = {"down": "front", "up": "back", "right": "side"}[d]
    bob = 0.0
    step = 0.0
    if pose in ("walk", "push"):
        step = math.sin(phase * 2 * math.pi)
        bob = -abs(math.cos(phase * 2 * math.pi)) * 1.0
    lean = 2.2 if (pose == "push" and view == "side") else 0.0
    dy = bob - lift
    b = shadow(15, 27.3, 8.5 - lift * 0.25, 2.4 - lift * 0.08)
    pants = PANTS[who]
    foot = INK
    body_b = ""
    # legs
    if view == "side":
        for s, shade in ((-1, 0.75), (1, 1.0)):
            fx = 15 + s * step * 3.2
            ly = 26 + dy - (1.2 if s * step > 0.3 else 0)
            body_b += line(15 + lean * 0.3, k["hem"] + dy, fx, ly, INK, k["legw"] * 1.6 + 1.6)
            body_b += line(15 + lean * 0.3, k["hem"] + dy, fx, ly, darker(pants, shade), k["legw"] * 1.6)
            body_b += ellipse(fx + 1, 26.6 + dy - (1.2 if s * step > 0.3 else 0), 2.2, 1.3, foot, None)
    else:
        for s in (-1, 1):
            up = max(0.0, s * step) * 1.8
            x = 15 + s * k["legs"]
            body_b += line(x, k["hem"] + dy, x, 25.6 + dy - up, INK, k["legw"] * 1.6 + 1.6)
            body_b += line(x, k["hem"] + dy, x, 25.6 + dy - up, pants, k["legw"] * 1.6)
            body_b += ellipse(x, 26.3 + dy - up, 2.2, 1.3, foot, None)
    torso = kid_body(who, view, k["top"] + dy, k["hem"] + dy)
    # arms: hands as round mitts
    hands = ""
    hand_col = SKIN
    if view == "side":
        if pose == "push":
            hands += line(15 + lean, k["top"] + 3 + dy, 22 + lean, k["top"] + 4 + dy, darker(SHIRT[who], 0.85), 2.8)
            hands += circle(23 + lean, k["top"] + 4 + dy, 1.8, hand_col, INK, 1)
        else:
            # the near arm hangs at the back edge of the body and swings with the stride
            sw = step * 3.2
            back = {"bigKid": 5.5, "girlKid": 3.2, "heavyKid": 6.5, "nerdKid": 3.5}[who]
            hands += line(15 - back + 1.5, k["top"] + 1.5 + dy, 15 - back + 1 + sw, k["top"] + 6 + dy, darker(SHIRT[who], 0.8), 2.6)
            hands += circle(15 - back + 1 + sw, k["top"] + 6.8 + dy, 1.5, hand_col, INK, 0.8)
    else:
        spread = {"bigKid": 9.5, "girlKid": 6.5, "heavyKid": 11, "nerdKid": 7}[who]
        for s in (-1, 1):
            if pose == "push" and view == "back":
                hy = k["top"] - 1 + dy
                hx = 15 + s * (spread - 2.5)
            elif mood == "scream":
                hy = k["hy"] + 3 + dy
                hx = 15 + s * (k["r"] + 0.5)
            else:
                hy = k["top"] + 6.5 + dy + (s * step * 1.4 if pose == "walk" else 0)
                hx = 15 + s * spread
            hands += circle(hx, hy, 1.8, hand_col, INK, 1)
    head = kid_head(15 + lean, k["hy"] + dy, k["r"], who, view, mood)
    if view == "back":
        b += g(body_b + hands + torso + head)
    else:
        b += g(body_b + torso + hands + head) if view == "side" else g(body_b + torso + head + hands)
    return b


# ---------------------------------------------------------------- dog

DOG = CHARACTER_COLOURS["dog"]
DOG_DARK = "#9c5f22"
MUZZLE = "#fbe7cc"


def dog(d, pose="stand", phase=0.0, mood="normal", lift=0.0):
    if d == "left":
        return mirror(dog("right", pose, phase, mood, lift))
    step = math.sin(phase * 2 * math.pi) if pose in ("walk", "push") else 0.0
    bob = -abs(math.cos(phase * 2 * math.pi)) * 0.8 if pose in ("walk", "push") else 0.0
    b = shadow(15, 27, 10, 2.3)
    dy = bob
    if d == "right":
        wag = math.sin(phase * 4 * math.pi) * 3 if pose != "stand" else 1
        lean = 1.5 if pose == "push" else 0
        b += path(f"M5,{f(17 + dy)} Q{f(1 - wag * 0.3)},{f(12 + dy - wag)} {f(2 + wag * 0.3)},{f(9 + dy - wag)}", "none", INK, 3.4)
        b += path(f"M5,{f(17 + dy)} Q{f(1 - wag * 0.3)},{f(12 + dy - wag)} {f(2 + wag * 0.3)},{f(9 + dy - wag)}", "none", DOG, 1.8)
        for (x, s, shade) in ((8, -1, DOG_DARK), (19, -1, DOG_DARK), (10, 1, DOG), (21, 1, DOG)):
            fx = x + s * step * 2.2
            b += line(x, 20 + dy, fx, 26 + dy, shade, 3)
            b += ellipse(fx + 0.6, 26.3 + dy, 1.9, 1.1, INK, None)
        b += ellipse(14.5 + lean, 18.5 + dy, 9, 5.6, DOG, INK, LINE)
        b += ellipse(14 + lean, 20.5 + dy, 5.5, 2.8, MUZZLE, None)
        b += ellipse(14.5 + lean, 18.5 + dy, 9, 5.6, "url(#gloss)", None)
        hx, hy = 22 + lean, 12 + dy
        b += circle(hx, hy, 5.6, DOG, INK, LINE)
        b += ellipse(hx + 4.2, hy + 2, 3.4, 2.5, MUZZLE, INK, 1.1)
        b += circle(hx + 7, hy + 1.1, 1.3, INK, None)
        if mood == "bark":
            b += path(f"M{f(hx + 2)},{f(hy + 3.6)} L{f(hx + 7.5)},{f(hy + 6.5)} L{f(hx + 3)},{f(hy + 6.5)} Z", "#8b1f33", INK, 0.9)
        else:
            b += path(f"M{f(hx + 3.5)},{f(hy + 4)} Q{f(hx + 5)},{f(hy + 5)} {f(hx + 6.5)},{f(hy + 3.8)}", "none", INK, 0.9)
        if mood == "blink":
            b += line(hx + 0.6, hy - 0.8, hx + 2.6, hy - 0.8, INK, 1)
        else:
            b += circle(hx + 1.6, hy - 1, 1.1, INK, None)
        b += circle(hx, hy, 5.6, "url(#gloss)", None)
        b += path(f"M{f(hx - 3.5)},{f(hy - 3.5)} Q{f(hx - 6)},{f(hy + 1)} {f(hx - 3.5)},{f(hy + 5)} Q{f(hx - 1.5)},{f(hy + 1)} {f(hx - 1)},{f(hy - 4)} Z", DOG_DARK, INK, 1.1)
        b += rect(hx - 4.5, hy + 4.2, 3, 2, "#4ba3ff", INK, 0.8, rx=0.8)  # collar
    elif d == "down":
        sp = step * 1.6
        b += line(11, 21 + dy, 11, 26 + dy - max(0, sp), DOG_DARK, 3) + line(19, 21 + dy, 19, 26 + dy - max(0, -sp), DOG_DARK, 3)
        b += ellipse(11, 26.2 + dy - max(0, sp), 1.9, 1.1, INK, None) + ellipse(19, 26.2 + dy - max(0, -sp), 1.9, 1.1, INK, None)
        b += ellipse(15, 19.5 + dy, 7, 5.5, DOG, INK, LINE)
        b += ellipse(15, 21 + dy, 4, 3.4, MUZZLE, None)
        hy = 12 + dy
        b += ellipse(8.2, hy + 1.5, 2.8, 5, DOG_DARK, INK, 1.1, extra=f'transform="rotate(18 8.2 {f(hy + 1.5)})"')
        b += ellipse(21.8, hy + 1.5, 2.8, 5, DOG_DARK, INK, 1.1, extra=f'transform="rotate(-18 21.8 {f(hy + 1.5)})"')
        b += circle(15, hy, 6.3, DOG, INK, LINE)
        b += ellipse(15, hy + 3, 3.8, 2.9, MUZZLE, INK, 1)
        b += ellipse(15, hy + 1.6, 1.6, 1.1, INK, None)
        if mood == "bark":
            b += ellipse(15, hy + 4.3, 1.8, 1.6, "#8b1f33", INK, 0.8)
        if mood == "blink":
            b += line(11.4, hy - 1.1, 13.4, hy - 1.1, INK, 1) + line(16.6, hy - 1.1, 18.6, hy - 1.1, INK, 1)
        else:
            b += circle(12.4, hy - 1.3, 1.1, INK, None) + circle(17.6, hy - 1.3, 1.1, INK, None)
        b += circle(15, hy, 6.3, "url(#gloss)", None)
        b += rect(12, hy + 6.2, 6, 1.8, "#4ba3ff", INK, 0.8, rx=0.8)
    else:  # up: the dog's back, tail up
        sp = step * 1.6
        b += line(11, 21 + dy, 11, 26 + dy - max(0, sp), DOG_DARK, 3) + line(19, 21 + dy, 19, 26 + dy - max(0, -sp), DOG_DARK, 3)
        b += ellipse(11, 26.2 + dy - max(0, sp), 1.9, 1.1, INK, None) + ellipse(19, 26.2 + dy - max(0, -sp), 1.9, 1.1, INK, None)
        b += ellipse(15, 18.5 + dy, 7.3, 6.5, DOG, INK, LINE)
        wag = math.sin(phase * 4 * math.pi) * 2.5 if pose != "stand" else 0
        b += path(f"M15,{f(22 + dy)} Q{f(15 + wag)},{f(27 + dy)} {f(15 + wag * 1.5)},{f(25 + dy)}", "none", INK, 3.4)
        b += path(f"M15,{f(22 + dy)} Q{f(15 + wag)},{f(27 + dy)} {f(15 + wag * 1.5)},{f(25 + dy)}", "none", DOG, 1.8)
        hy = 11 + dy
        b += circle(15, hy, 6, DOG, INK, LINE)
        b += ellipse(9, hy + 1.5, 2.8, 5, DOG_DARK, INK, 1.1, extra=f'transform="rotate(18 9 {f(hy + 1.5)})"')
        b += ellipse(21, hy + 1.5, 2.8, 5, DOG_DARK, INK, 1.1, extra=f'transform="rotate(-18 21 {f(hy + 1.5)})"')
        b += circle(15, hy, 6, "url(#gloss)", None)
        b += rect(11.5, hy + 5.3, 7, 1.8, "#4ba3ff", INK, 0.8, rx=0.8)
    return b


# ---------------------------------------------------------------- actions

def bark_waves(d, t):
    """Little curved lines in front of the dog's mouth."""
    o = {"right": (29, 13, 0), "down": (15, 22, 90), "left": (1, 13, 180), "up": (15, 1, 270)}[d]
    x, y, rot = o
    b = ""
    for i, r in enumerate((3, 6)):
        rr = r + t * 2
        b += path(f"M{f(rr * 0.7)},{f(-rr * 0.7)} A{rr},{rr} 0 0 1 {f(rr * 0.7)},{f(rr * 0.7)}", "none", WHITE, 1.5,
                  extra=f'opacity="{f(1 - t * 0.6)}"')
    return g(b, f"translate({f(x)} {f(y)}) rotate({rot})")


def act_frames(who, d):
    """Subframes of the special action facing d."""
    out = []
    if who == "dog":
        for t in (0.0, 0.5, 1.0):
            out.append(dog(d, "stand", 0, "bark") + bark_waves(d, t))
    elif who == "bigKid":
        for k, lift in enumerate((0, 0, -1, -1.5, -1.5, 5, 10, 13, 14, 12, 7, 2)):
            crouch = "effort" if lift <= 0 else "normal"
            body = kid(who, d, "stand", 0, crouch, max(0, lift))
            if lift < 0:  # crouching: squash a little before take-off
                body = g(body, f"translate(15 27) scale(1.06 {f(1 + lift * 0.05)}) translate(-15 -27)")
            out.append(body)
    elif who == "girlKid":
        for t in range(4):
            shake = (-0.8, 0.8, -0.6, 0.6)[t]
            out.append(g(kid(who, d, "stand", 0, "scream"), f"translate({f(shake)} 0)"))
    elif who == "heavyKid":
        # the roll: he tucks into a ball that spins
        for t in range(4):
            a = t * 90
            c = SHIRT[who]
            b = shadow(15, 27, 10, 2.5)
            b += circle(15, 16, 10.5, c, INK, LINE)
            b += g(path("M5,16 Q15,9 25,16", "none", darker(c, 0.75), 2.2) + circle(15, 9, 3, SKIN, INK, 1)
                   + circle(15, 9, 3, HAIR[who], None, extra='opacity="0.5"') + circle(21, 21, 2, SKIN, INK, 1)
                   + circle(9, 21, 2, SKIN, INK, 1), f"rotate({a} 15 16)")
            b += circle(15, 16, 10.5, "url(#gloss)", None)
            back = {"right": (1, 0), "left": (-1, 0), "down": (0, 1), "up": (0, -1)}[d]
            for k in (-4, 0, 4):
                if back[1] == 0:
                    x0 = 15 - back[0] * 13
                    b += line(x0, 16 + k, x0 - back[0] * 5, 16 + k, WHITE, 1.2, 'opacity="0.7"')
                else:
                    y0 = 16 - back[1] * 13
                    b += line(15 + k, y0, 15 + k, y0 - back[1] * 5, WHITE, 1.2, 'opacity="0.7"')
            out.append(b)
    elif who == "nerdKid":
        for t in range(4):
            b = kid(who, d, "stand", 0, "effort")
            # a wrench and sparks at his feet where the wire is
            wx, wy = 20, 20
            b += g(rect(-0.8, -4, 1.6, 7, METAL, INK, 0.7) + circle(0, -4.5, 1.8, METAL, INK, 0.7) + circle(0, -4.5, 0.7, INK, None),
                   f"translate({wx} {wy}) rotate({(-25, 10, -25, 10)[t]})")
            for (sx, sy, r) in (((9, 25, 2.4), (22, 26, 1.6)), ((11, 26, 1.6), (21, 24.5, 2.4)), ((8, 24, 1.8), (23, 25.5, 2)), ((12, 25, 2.2), (20, 26, 1.6)))[t]:
                b += poly(star(sx, sy, r, r * 0.4, 4, t * 20), POWER, INK, 0.5)
            out.append(b)
    return out


def teleport(who, t, arriving):
    """Arrival (t from 0 to 1) or departure: a beam of light with the character in it."""
    b = ""
    beam = math.sin(min(1.0, t) * math.pi)
    vis = t if arriving else 1 - t
    body = (dog("down") if who == "dog" else kid(who, "down"))
    if vis > 0:
        b += g(body, opacity=max(0.0, min(1.0, vis * 1.3 - 0.15)))
    if beam > 0.02:
        b += rect(15 - 8 * beam, -30, 16 * beam, 58, "#d8fbff", None, rx=6 * beam, extra=f'opacity="{f(0.55 * beam)}"')
        b += rect(15 - 3.5 * beam, -30, 7 * beam, 58, WHITE, None, rx=3, extra=f'opacity="{f(0.7 * beam)}"')
        b += ellipse(15, 26.5, 10 * beam + 1, 3 * beam + 0.5, "#d8fbff", None, extra=f'opacity="{f(0.6 * beam)}"')
        for i in range(4):
            a = t * 720 + i * 90
            x = 15 + 9 * math.cos(math.radians(a))
            y = 24 - (t * 40 + i * 9) % 34
            b += poly(star(x, y, 2.2, 0.8, 4, a), WHITE, None, extra=f'opacity="{f(beam)}"')
    return b


def draw(who, d, pose="stand", phase=0.0, mood="normal"):
    return dog(d, pose, phase, mood) if who == "dog" else kid(who, d, pose, phase, mood)


def mark_frames():
    """The exclamation mark: pops up with a little bounce, then stays."""
    out = [None]
    for s in (0.3, 0.7, 1.15, 1.25, 1.05, 0.95, 1.0):
        b = g(path("M-5,-6 Q-5,-11 0,-11 Q5,-11 5,-6 L5,-1 Q5,3 0,3 L-2,3 L-4,6 L-3.6,2.4 Q-5,1.5 -5,-1 Z", "#fff3b0", INK, 1.2)
              + rect(-1.1, -9, 2.2, 6.5, DANGER, None, rx=1) + circle(0, 0.6, 1.3, DANGER, None),
              f"scale({f(s)})")
        out.append(b)
    return out


CLASS = {"dog": "DogGraphic", "bigKid": "BigGraphic", "girlKid": "GirlGraphic", "heavyKid": "HeavyGraphic", "nerdKid": "NerdGraphic"}
FRAME_DIRS = ["down", "right", "up", "left"]


def build(lib):
    docs = []
    fx = Doc("mark.svg", (-20, -20, 40, 40))
    refs = []
    for i, fr in enumerate(mark_frames()):
        refs.append(None if fr is None else fx.add(f"mark_{i + 1}", fr))
    lib.add("MarkGraphic", {"type": "clip", "loop": False, "playing": False, "fps": 20,
                            "frames": [{"art": r} for r in refs]})
    for who in CHARACTERS:
        d = Doc(f"{who}.svg", (-40, -60, 140, 130))
        docs.append(d)
        frames_ = []

        def anim(prefix, pics, fps, loop=True):
            sub = [{"art": d.add(f"{who}_{prefix}_{j + 1}", p)} for j, p in enumerate(pics)]
            entry = {"name": "pose_mc", "type": "clip", "fps": fps, "frames": sub}
            if not loop:
                entry["loop"] = False
            return entry

        for di in FRAME_DIRS:
            still = d.add(f"{who}_stand_{di}", draw(who, di))
            if di == "up":
                frames_.append({"label": "stand_" + di, "art": still})
                continue
            # an idle blink about every three seconds, on a child clip so the pose stays put
            blink = d.add(f"{who}_blink_{di}", draw(who, di, "stand", 0, "blink"))
            sub = [{"art": still}] * 28 + [{"art": blink}] * 2
            frames_.append({"label": "stand_" + di, "art": None,
                            "children": [{"name": "pose_mc", "type": "clip", "fps": 10, "frames": sub}]})
        for di in FRAME_DIRS:
            acts = act_frames(who, di)
            # the big kid's clip lasts his 600 ms action: 300 ms wind-up, then the flight
            fps = {"dog": 12, "bigKid": 20, "girlKid": 16, "heavyKid": 16, "nerdKid": 10}[who]
            frames_.append({"label": "action_" + di, "art": None,
                            "children": [anim("action_" + di, acts, fps, who not in ("bigKid",))]})
        for di in FRAME_DIRS:
            pics = [draw(who, di, "walk", p / 4) for p in range(4)]
            frames_.append({"label": "walk_" + di, "art": None, "children": [anim("walk_" + di, pics, 10)]})
        frames_.append({"label": "arrive", "art": None,
                        "children": [anim("arrive", [teleport(who, t / 15, True) for t in range(16)], 8, False)]})
        frames_.append({"label": "leave", "art": None,
                        "children": [anim("leave", [teleport(who, t / 15, False) for t in range(16)], 8, False)]})
        for di in FRAME_DIRS:
            pics = [draw(who, di, "push", p / 4) for p in range(4)]
            frames_.append({"label": "push_" + di, "art": None, "children": [anim("push_" + di, pics, 8)]})
        # The mark floats clear of the head: the pose clips of the frames stack above the
        # class's own children, so the two must not overlap.
        lib.add(CLASS[who], {"type": "clip", "playing": False, "frames": frames_,
                             "children": [{"name": "mark_mc", "class": "MarkGraphic", "x": 23, "y": -9}]})
    return docs + [fx]
