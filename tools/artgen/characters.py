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

def eye(x, y, mood, big=1.0):
    if mood == "blink":
        return line(x - 1.1 * big, y + 0.2, x + 1.1 * big, y + 0.2, INK, 1.1)
    if mood == "scream":
        return circle(x, y, 1.5 * big, WHITE, INK, 0.8) + circle(x, y, 0.6, INK, None)
    return circle(x, y, 1.15 * big, INK, None) + circle(x + 0.35, y - 0.4, 0.4, WHITE, None)


def kid_face_front(cx, cy, r, who, mood):
    """Eyes, brows, mouth and cheeks of a front view; each kid has a face of its own."""
    b = ""
    ex = r * 0.42
    ey = cy + 0.5
    if who == "nerdKid":  # big round glasses with white lenses, a bridge and buck teeth
        for s_ in (-1, 1):
            b += circle(cx + s_ * ex, ey, 2.9, "#f4fbff", INK, 1.2)
        b += line(cx - ex + 2.9, ey - 0.3, cx + ex - 2.9, ey - 0.3, INK, 1.1)
        b += eye(cx - ex, ey, mood, 0.85) + eye(cx + ex, ey, mood, 0.85)
    elif who == "girlKid":  # lashes
        b += eye(cx - ex, ey, mood) + eye(cx + ex, ey, mood)
        if mood not in ("blink",):
            for s_ in (-1, 1):
                x = cx + s_ * (ex + 1.1)
                b += line(x, ey - 0.8, x + s_ * 1.1, ey - 1.8, INK, 0.8)
    elif who == "bigKid":  # heavy brows, a confident look
        b += eye(cx - ex, ey, mood) + eye(cx + ex, ey, mood)
        for s_ in (-1, 1):
            b += line(cx + s_ * (ex - 1.6), ey - 2.6, cx + s_ * (ex + 1.5), ey - 2.1 - (0.6 if mood == "effort" else 0), INK, 1.5)
    else:  # heavy kid: small eyes high in a wide face, big cheeks
        b += eye(cx - ex, ey - 0.4, mood, 0.9) + eye(cx + ex, ey - 0.4, mood, 0.9)
    my = cy + r * 0.55
    if mood == "scream":
        b += ellipse(cx, my + 0.3, 2.3, 2.8, "#5a1a2a", INK, 0.9) + ellipse(cx, my + 1.6, 1.3, 0.8, "#ff7a8a", None)
    elif mood == "shout":
        b += ellipse(cx, my + 0.5, 2.8, 3.4, "#5a1a2a", INK, 0.9) + ellipse(cx, my + 2.1, 1.6, 1, "#ff7a8a", None)
    elif mood == "effort":
        b += rect(cx - 2.2, my - 0.6, 4.4, 1.8, WHITE, INK, 0.8, rx=0.6)
    elif who == "bigKid":  # a wide grin with teeth: a dark one would read as a beard at 30 px
        b += path(f"M{f(cx - 3)},{f(my - 0.8)} Q{f(cx)},{f(my + 2.2)} {f(cx + 3)},{f(my - 0.8)} Z", WHITE, INK, 0.9)
        b += path(f"M{f(cx - 1.8)},{f(my + 0.3)} Q{f(cx)},{f(my + 1.2)} {f(cx + 1.8)},{f(my + 0.3)}", "none", "#e0606e", 0.8)
    elif who == "heavyKid":  # a small round happy mouth
        b += ellipse(cx, my, 1.5, 1.1, "#d84a5e", None)
    elif who == "nerdKid":
        b += path(f"M{f(cx - 1.8)},{f(my - 0.4)} Q{f(cx)},{f(my + 1.2)} {f(cx + 1.8)},{f(my - 0.4)}", "none", INK, 1)
        b += rect(cx - 0.9, my + 0.1, 1.8, 1.2, WHITE, INK, 0.5)
    else:
        b += path(f"M{f(cx - 1.6)},{f(my - 0.5)} Q{f(cx)},{f(my + 1.3)} {f(cx + 1.6)},{f(my - 0.5)}", "none", INK, 1)
    ck = {"heavyKid": 1.7, "girlKid": 1.2}.get(who, 1.0)
    if who != "nerdKid":
        b += circle(cx - r * 0.64, cy + r * 0.3, ck, "#ff8a96", None, extra='opacity="0.75"')
        b += circle(cx + r * 0.64, cy + r * 0.3, ck, "#ff8a96", None, extra='opacity="0.75"')
    return b


def hair_front(cx, cy, r, who):
    hair = HAIR[who]
    if who == "bigKid":  # a flat top, square and broad
        return path(f"M{f(cx - r - 0.3)},{f(cy - 0.5)} L{f(cx - r - 0.6)},{f(cy - r + 1)} Q{f(cx - r)},{f(cy - r - 2.2)} {f(cx - 2)},{f(cy - r - 2)} "
                    f"L{f(cx + 2)},{f(cy - r - 2)} Q{f(cx + r)},{f(cy - r - 2.2)} {f(cx + r + 0.6)},{f(cy - r + 1)} L{f(cx + r + 0.3)},{f(cy - 0.5)} "
                    f"L{f(cx + r - 1.5)},{f(cy - 2.5)} L{f(cx + 2.5)},{f(cy - 3.2)} L{f(cx)},{f(cy - 2.4)} L{f(cx - 2.5)},{f(cy - 3.2)} L{f(cx - r + 1.5)},{f(cy - 2.5)} Z", hair, INK, 1.1)
    if who == "girlKid":  # a fringe
        return path(f"M{f(cx - r)},{f(cy)} Q{f(cx - r)},{f(cy - r - 1)} {f(cx)},{f(cy - r)} Q{f(cx + r)},{f(cy - r - 1)} {f(cx + r)},{f(cy)} "
                    f"Q{f(cx + 2)},{f(cy - 4.5)} {f(cx)},{f(cy - 2.5)} Q{f(cx - 2)},{f(cy - 4.5)} {f(cx - r)},{f(cy)} Z", hair, INK, 1.1)
    if who == "heavyKid":  # a small curl on a round head
        return (path(f"M{f(cx - r + 1.2)},{f(cy - 2.8)} Q{f(cx)},{f(cy - r - 2.2)} {f(cx + r - 1.2)},{f(cy - 2.8)} Q{f(cx)},{f(cy - 4.8)} {f(cx - r + 1.2)},{f(cy - 2.8)} Z", hair, INK, 1.1)
                + path(f"M{f(cx - 0.5)},{f(cy - r - 0.6)} Q{f(cx - 2)},{f(cy - r - 4)} {f(cx + 1)},{f(cy - r - 3.6)} Q{f(cx + 2.4)},{f(cy - r - 2.4)} {f(cx + 0.8)},{f(cy - r - 1.8)}", "none", INK, 2.4)
                + path(f"M{f(cx - 0.5)},{f(cy - r - 0.6)} Q{f(cx - 2)},{f(cy - r - 4)} {f(cx + 1)},{f(cy - r - 3.6)} Q{f(cx + 2.4)},{f(cy - r - 2.4)} {f(cx + 0.8)},{f(cy - r - 1.8)}", "none", hair, 1.1))
    # nerd: side parting and a tall tuft
    return path(f"M{f(cx - r + 0.5)},{f(cy - 1.5)} Q{f(cx - r)},{f(cy - r)} {f(cx - 1)},{f(cy - r - 0.5)} L{f(cx)},{f(cy - r - 6)} L{f(cx + 1.4)},{f(cy - r - 2.2)} L{f(cx + 3)},{f(cy - r - 4.6)} L{f(cx + 3.2)},{f(cy - r)} "
                f"Q{f(cx + r)},{f(cy - r + 1)} {f(cx + r - 0.5)},{f(cy - 1.5)} Q{f(cx)},{f(cy - 4)} {f(cx - r + 0.5)},{f(cy - 1.5)} Z", hair, INK, 1.1)


def pigtails(cx, cy, r, view, mood):
    hair = HAIR["girlKid"]
    up = -2.2 if mood in ("scream", "shout") else 0.0  # they fly up when she screams
    b = ""
    sides = (-1, 1) if view in ("front", "back") else (-1,)
    for s_ in sides:
        x = cx + s_ * (r + 2.6)
        y = cy + 0.5 + up
        b += path(f"M{f(cx + s_ * (r - 1))},{f(cy - 1)} Q{f(x)},{f(y - 3.5)} {f(x + s_ * 1.2)},{f(y + 1)} Q{f(x + s_ * 0.6)},{f(y + 5)} {f(x - s_ * 1.5)},{f(y + 4.5)} Q{f(cx + s_ * r)},{f(cy + 2)} {f(cx + s_ * (r - 1))},{f(cy - 1)} Z", hair, INK, 1.1)
        b += poly([(cx + s_ * (r - 0.2), cy - 2.8), (cx + s_ * (r + 2.4), cy - 4.6 + up * 0.5), (cx + s_ * (r + 2.2), cy - 0.6 + up * 0.5)], "#ffe36e", INK, 0.8)
    return b


def kid_head(cx, cy, r, who, view, mood):
    """view: front, side (facing right), back. The light on the skin sits under the hair
    and the face, so the features stay clear."""
    hair = HAIR[who]
    b = ""
    if who == "girlKid":
        b += pigtails(cx, cy, r, view, mood)
    rx, ry = (r * 1.1, r) if who == "heavyKid" else ((r * 1.05, r * 0.98) if who == "bigKid" else (r, r))
    b += ellipse(cx, cy, rx, ry, SKIN, INK, LINE)
    b += ellipse(cx, cy, rx, ry, "url(#skinlight)", None)
    if view == "front":
        b += hair_front(cx, cy, r, who)
        b += kid_face_front(cx, cy + 1, r, who, mood)
    elif view == "back":
        b += path(f"M{f(cx - rx)},{f(cy + 1.5)} Q{f(cx - rx - 0.5)},{f(cy - r - 1)} {f(cx)},{f(cy - r - 0.8)} Q{f(cx + rx + 0.5)},{f(cy - r - 1)} {f(cx + rx)},{f(cy + 1.5)} Q{f(cx)},{f(cy + r * 0.6)} {f(cx - rx)},{f(cy + 1.5)} Z", hair, INK, 1.1)
        if who == "nerdKid":
            b += poly([(cx - 1, cy - r - 0.3), (cx, cy - r - 6), (cx + 1.4, cy - r - 2.2), (cx + 3, cy - r - 4.6), (cx + 3.2, cy - r)], hair, INK, 1)
        elif who == "bigKid":
            b += rect(cx - rx + 0.5, cy - r - 1.6, 2 * rx - 1, 3, hair, INK, 1.1, rx=1.2)
        elif who == "heavyKid":
            b += path(f"M{f(cx - 0.5)},{f(cy - r - 0.4)} Q{f(cx - 2)},{f(cy - r - 4)} {f(cx + 1)},{f(cy - r - 3.6)}", "none", hair, 1.6)
        b += path(f"M{f(cx - rx * 0.55)},{f(cy - r * 0.55)} Q{f(cx - rx * 0.2)},{f(cy - r * 0.85)} {f(cx + rx * 0.2)},{f(cy - r * 0.8)}", "none", lighter(hair, 0.35), 1.1)
    else:  # side, facing right: hair caps the back of the head, the face stays clear
        b += path(f"M{f(cx + r * 0.75)},{f(cy - r * 0.62)} A{f(r)},{f(r)} 0 0 0 {f(cx - r * 0.97)},{f(cy + r * 0.25)} "
                  f"Q{f(cx - r * 0.2)},{f(cy + r * 0.1)} {f(cx - r * 0.1)},{f(cy - r * 0.35)} Q{f(cx + r * 0.35)},{f(cy - r * 0.3)} {f(cx + r * 0.75)},{f(cy - r * 0.62)} Z", hair, INK, 1.1)
        ex = cx + r * 0.5
        if who == "nerdKid":
            b += poly([(cx - 1, cy - r - 0.2), (cx + 0.5, cy - r - 6), (cx + 1.8, cy - r - 2.4), (cx + 3.4, cy - r - 4.4), (cx + 3.4, cy - r + 0.6)], hair, INK, 1)
            b += circle(ex, cy + 1, 2.9, "#f4fbff", INK, 1.2) + line(cx - 1.5, cy + 0.3, ex - 2.9, cy + 0.8, INK, 1)
            b += eye(ex + 0.2, cy + 1.1, mood, 0.85)
        elif who == "bigKid":
            b += rect(cx - r * 0.6, cy - r - 1.5, r * 1.5, 2.6, hair, INK, 1.1, rx=1)
            b += eye(ex, cy + 1.2, mood)
            b += line(ex - 1.6, cy - 1.4, ex + 1.4, cy - 1.1, INK, 1.5)
        elif who == "girlKid":
            b += eye(ex, cy + 1.2, mood)
            if mood != "blink":
                b += line(ex + 1, cy + 0.4, ex + 2.1, cy - 0.6, INK, 0.8)
        else:
            b += path(f"M{f(cx - 0.5)},{f(cy - r - 0.4)} Q{f(cx - 2)},{f(cy - r - 4)} {f(cx + 1)},{f(cy - r - 3.6)}", "none", hair, 1.6)
            b += eye(ex, cy + 0.8, mood, 0.9)
        if mood in ("scream", "shout"):
            b += ellipse(cx + r * 0.72, cy + r * 0.6, 1.6 if mood == "scream" else 2, 2.2 if mood == "scream" else 2.8, "#5a1a2a", INK, 0.8)
        elif mood == "effort":
            b += line(cx + r * 0.45, cy + r * 0.62, cx + r * 0.9, cy + r * 0.55, INK, 1.2)
        else:
            b += path(f"M{f(cx + r * 0.35)},{f(cy + r * 0.55)} Q{f(cx + r * 0.7)},{f(cy + r * 0.7)} {f(cx + r * 0.9)},{f(cy + r * 0.45)}", "none", INK, 1)
        if who != "nerdKid":
            b += circle(cx + r * 0.1, cy + r * 0.4, 1.5 if who == "heavyKid" else 1.1, "#ff8a96", None, extra='opacity="0.75"')
        b += ellipse(cx - r * 0.25, cy + 1, 1.2, 1.6, SKIN_DARK, INK, 0.8)
    return b


def kid_body(who, view, top, bottom):
    """The torso for one view, between the shoulder line top and the hem bottom."""
    c = SHIRT[who]
    if who == "bigKid":  # broad shoulders, a T of a torso
        w1, w2 = (10.5, 7) if view != "side" else (7, 6)
        d = f"M{f(15 - w1)},{f(top + 2.5)} Q{f(15 - w1)},{f(top)} {f(15 - w1 + 2.5)},{f(top)} L{f(15 + w1 - 2.5)},{f(top)} Q{f(15 + w1)},{f(top)} {f(15 + w1)},{f(top + 2.5)} L{f(15 + w2)},{f(bottom)} L{f(15 - w2)},{f(bottom)} Z"
        b = path(d, c, INK, LINE)
        b += path(d, "url(#sheen)", None)
        if view == "front":
            b += text(15, top + 7, "B", 6.5, "#ffe9c8", stroke=INK, sw=0.6)
        b += line(15 - w2 + 0.5, bottom - 0.8, 15 + w2 - 0.5, bottom - 0.8, darker(c, 0.7), 1.2)
    elif who == "girlKid":  # an A-line dress, wide at the hem
        w1, w2 = (3.5, 9.5) if view != "side" else (3, 7)
        d = f"M{f(15 - w1)},{f(top)} L{f(15 + w1)},{f(top)} L{f(15 + w2)},{f(bottom)} Q15,{f(bottom + 1.5)} {f(15 - w2)},{f(bottom)} Z"
        b = path(d, c, INK, LINE)
        b += path(d, "url(#sheen)", None)
        b += line(15 - w2 + 1.5, bottom - 1.5, 15 + w2 - 1.5, bottom - 1.5, WHITE, 0.9)
    elif who == "heavyKid":  # round as a ball
        rx = 11.5 if view != "side" else 9.5
        cy = (top + bottom) / 2 + 0.5
        ry = (bottom - top) / 2 + 1.8
        b = ellipse(15, cy, rx, ry, c, INK, LINE)
        b += ellipse(15, cy, rx, ry, "url(#gloss)", None)
        if view == "front":
            b += path(f"M{f(15 - 3)},{f(top + 0.5)} L15,{f(top + 3.5)} L{f(15 + 3)},{f(top + 0.5)}", "none", INK, 1)
            b += line(6, cy + 3, 24, cy + 3, darker(c, 0.8), 1.4)
    else:  # nerd: a slim sweater vest with a pocket and pens
        w = 4.2 if view != "side" else 3.6
        b = rect(15 - w, top, 2 * w, bottom - top, c, INK, LINE, rx=2)
        b += rect(15 - w, top, 2 * w, bottom - top, "url(#sheen)", None, rx=2)
        if view == "front":
            b += path(f"M{f(15 - 2.3)},{f(top)} L15,{f(top + 3.5)} L{f(15 + 2.3)},{f(top)}", "#f4f4f4", INK, 0.9)
            b += rect(15.6, top + 4.5, 2.4, 2.6, darker(c, 0.8), INK, 0.7)
            b += line(16.3, top + 3.3, 16.3, top + 5, "#4ba3ff", 0.9) + line(17.3, top + 3.3, 17.3, top + 5, "#ff4a4a", 0.9)
        elif view == "back":
            b += rect(10.5, top + 1.5, 9, 8, "#b07a3a", INK, 1, rx=2)  # backpack
    return b


KID = {
    # head radius and centre y, shoulder y, hem y, leg half spacing, leg width, arm spread
    "bigKid": dict(r=7.0, hy=7.0, top=13.0, hem=22.0, legs=4.2, legw=2.9, arms=12.0),
    "girlKid": dict(r=6.2, hy=8.2, top=14.0, hem=22.5, legs=2.4, legw=1.6, arms=6.5),
    "heavyKid": dict(r=6.4, hy=7.4, top=12.8, hem=25.0, legs=4.6, legw=2.8, arms=12.5),
    "nerdKid": dict(r=6.0, hy=6.8, top=12.8, hem=21.5, legs=2.2, legw=1.5, arms=6.4),
}


def kid(who, d, pose="stand", phase=0.0, mood="normal", lift=0.0):
    """One picture of a kid. d: down/right/up/left; pose: stand, walk, push.

    Walking, phase 0 and 0.5 are the contact poses (legs apart, body low) and 0.25 and 0.75
    the passing poses (legs together, the swinging foot lifted, body high)."""
    if d == "left":
        return mirror(kid(who, "right", pose, phase, mood, lift))
    k = KID[who]
    view = {"down": "front", "up": "back", "right": "side"}[d]
    stride = swing = bob = 0.0
    if pose in ("walk", "push"):
        stride = math.cos(phase * 2 * math.pi)          # +1 front leg forward, -1 back
        swing = math.sin(phase * 2 * math.pi)           # which foot is in the air
        bob = -(1 - abs(stride)) * (1.3 if pose == "walk" else 0.6)
        if who == "heavyKid":
            bob *= 0.5
    dy = bob - lift
    b = shadow(15, 27.3, (10 if who == "heavyKid" else 8.5) - lift * 0.25, 2.4 - lift * 0.08)
    pants = PANTS[who]
    legs = ""
    hem = k["hem"]
    if view == "side":
        reach = 3.6 if pose == "walk" else 2.6
        for s_, shade in ((-1, 0.72), (1, 1.0)):
            fx = 15 + s_ * stride * reach - (1.5 if pose == "push" else 0)
            up = max(0.0, s_ * swing) * 1.8
            ly = 26 + dy + bob * -1 - up
            legs += line(15, hem + dy, fx, ly, INK, k["legw"] * 1.6 + 1.6)
            legs += line(15, hem + dy, fx, ly, darker(pants, shade), k["legw"] * 1.6)
            legs += ellipse(fx + 1, ly + 0.6, 2.3, 1.3, INK, None)
    else:
        for s_ in (-1, 1):
            up = max(0.0, s_ * swing) * 2.0
            x = 15 + s_ * k["legs"]
            foot = 25.8 - bob - up + dy
            legs += line(x, hem + dy, x, foot, INK, k["legw"] * 1.6 + 1.6)
            legs += line(x, hem + dy, x, foot, pants, k["legw"] * 1.6)
            legs += ellipse(x, foot + 0.6, 2.3, 1.3, INK, None)
    torso = kid_body(who, view, k["top"] + dy, hem + dy)
    hands = ""
    sleeve = darker(SHIRT[who], 0.8)
    if view == "side":
        if pose == "push":
            sy = k["top"] + 2.5 + dy
            hands += line(16, sy, 24.5, sy + 1, INK, 4.2) + line(16, sy, 24.5, sy + 1, sleeve, 2.6)
            hands += circle(25, sy + 1, 1.9, SKIN, INK, 1)
        else:
            sw = -stride * (3.4 if pose == "walk" else 0)
            back = {"bigKid": 5.5, "girlKid": 3.2, "heavyKid": 7.0, "nerdKid": 3.2}[who]
            x0, y0 = 15 - back + 1.5, k["top"] + 1.5 + dy
            hands += line(x0, y0, x0 - 0.5 + sw, y0 + 5, INK, 4) + line(x0, y0, x0 - 0.5 + sw, y0 + 5, sleeve, 2.5)
            hands += circle(x0 - 0.5 + sw, y0 + 5.8, 1.6, SKIN, INK, 0.9)
    else:
        for s_ in (-1, 1):
            if pose == "push" and view == "back":     # hands high on the block ahead
                hy, hx = k["top"] - 2 + dy, 15 + s_ * (k["arms"] - 4)
            elif pose == "push":                       # hands low in front, towards us
                hy, hx = k["top"] + 5 + dy, 15 + s_ * 4.5
            elif mood in ("scream", "shout"):          # hands on the cheeks
                hy, hx = k["hy"] + 3 + dy, 15 + s_ * (k["r"] + 0.6)
            else:
                hy = k["top"] + 6.5 + dy + (s_ * stride * 1.4 if pose == "walk" else 0)
                hx = 15 + s_ * k["arms"]
            sx = 15 + s_ * (k["arms"] - 3.2)
            if pose != "push" and mood not in ("scream", "shout"):
                hands += line(sx, k["top"] + 1.5 + dy, hx, hy - 1, sleeve, 2.4)
            hands += circle(hx, hy, 1.8, SKIN, INK, 1)
    head = kid_head(15 + (1.5 if pose == "push" and view == "side" else 0), k["hy"] + dy, k["r"], who, view, mood)
    if view == "back":
        body = legs + hands + torso + head
    elif view == "side":
        body = legs + torso + hands + head
    else:
        body = legs + torso + head + hands
    # the heavy kid waddles: his whole body rocks from foot to foot
    if who == "heavyKid" and pose == "walk":
        body = g(body, f"rotate({f(swing * 6)} 15 27)")
    if pose == "push":  # a lean into the push, pivoting on the feet
        if view == "side":
            body = g(body, "translate(15 27) skewX(-14) translate(-15 -27)")
        elif view == "front":
            body = g(body, "translate(15 27) scale(1.04 0.94) translate(-15 -25.5)")
        else:
            body = g(body, "translate(0 -1.5)")
    return b + g(body)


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
        b += circle(hx, hy, 5.6, "url(#gloss)", None)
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
        b += circle(15, hy, 6.3, "url(#gloss)", None)
        b += ellipse(15, hy + 3, 3.8, 2.9, MUZZLE, INK, 1)
        b += ellipse(15, hy + 1.6, 1.6, 1.1, INK, None)
        if mood == "bark":
            b += ellipse(15, hy + 4.3, 1.8, 1.6, "#8b1f33", INK, 0.8)
        if mood == "blink":
            b += line(11.4, hy - 1.1, 13.4, hy - 1.1, INK, 1) + line(16.6, hy - 1.1, 18.6, hy - 1.1, INK, 1)
        else:
            b += circle(12.4, hy - 1.3, 1.1, INK, None) + circle(17.6, hy - 1.3, 1.1, INK, None)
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
        # 300 ms of wind-up (a crouch that gathers), the take-off stretched tall, the flight
        # tucked, and a squash as he lands
        def squat(sx, sy):
            return f"translate(15 27) scale({f(sx)} {f(sy)}) translate(-15 -27)"
        poses = ((0, "normal", 1, 1), (0, "effort", 1.06, 0.92), (0, "effort", 1.12, 0.84), (0, "effort", 1.14, 0.8),
                 (0, "effort", 1.14, 0.8), (1, "shout", 0.9, 1.14), (6, "shout", 0.92, 1.1), (11, "normal", 1, 1),
                 (14, "normal", 1.02, 0.97), (12, "normal", 0.95, 1.06), (6, "effort", 0.93, 1.08), (0, "effort", 1.16, 0.82))
        for lift, face, sx, sy in poses:
            body = kid(who, d, "stand", 0, face, lift)
            out.append(g(body, squat(sx, sy)) if (sx, sy) != (1, 1) else body)
    elif who == "girlKid":
        # the scream: she draws breath, lets go with her pigtails flying, and shakes with it
        for t, (mood, shake, sy, lines) in enumerate((("shout", 0, 0.96, 0), ("scream", -0.9, 1.06, 1),
                                                       ("scream", 0.9, 1.08, 2), ("shout", -0.5, 1.02, 1))):
            body = g(kid(who, d, "stand", 0, mood), f"translate({f(shake)} 0) translate(15 27) scale(1 {f(sy)}) translate(-15 -27)")
            for i in range(lines * 2):
                a = math.radians(-150 + i * 40 + t * 10)
                x0, y0 = 15 + 10 * math.cos(a), 8 + 9 * math.sin(a)
                x1, y1 = 15 + 13.5 * math.cos(a), 8 + 12.5 * math.sin(a)
                body += line(x0, y0, x1, y1, INK, 2.4) + line(x0, y0, x1, y1, WHITE, 1.1)
            out.append(body)
    elif who == "heavyKid":
        # the roll: he tucks into a ball that spins
        for t in range(4):
            a = t * 90
            c = SHIRT[who]
            b = shadow(15, 27, 10, 2.5)
            b += circle(15, 16, 10.5, c, INK, LINE)
            b += circle(15, 16, 10.5, "url(#gloss)", None)
            b += g(path("M5,16 Q15,9 25,16", "none", darker(c, 0.75), 2.2) + circle(15, 9, 3, SKIN, INK, 1)
                   + circle(15, 9, 3, HAIR[who], None, extra='opacity="0.5"') + circle(21, 21, 2, SKIN, INK, 1)
                   + circle(9, 21, 2, SKIN, INK, 1), f"rotate({a} 15 16)")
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
            pics = [draw(who, di, "walk", p / 8) for p in range(8)]
            frames_.append({"label": "walk_" + di, "art": None, "children": [anim("walk_" + di, pics, 20)]})
        frames_.append({"label": "arrive", "art": None,
                        "children": [anim("arrive", [teleport(who, t / 15, True) for t in range(16)], 8, False)]})
        frames_.append({"label": "leave", "art": None,
                        "children": [anim("leave", [teleport(who, t / 15, False) for t in range(16)], 8, False)]})
        for di in FRAME_DIRS:
            pics = [draw(who, di, "push", p / 8) for p in range(8)]
            frames_.append({"label": "push_" + di, "art": None, "children": [anim("push_" + di, pics, 16)]})
        # The mark floats clear of the head: the pose clips of the frames stack above the
        # class's own children, so the two must not overlap.
        lib.add(CLASS[who], {"type": "clip", "playing": False, "frames": frames_,
                             "children": [{"name": "mark_mc", "class": "MarkGraphic", "x": 23, "y": -9}]})
    return docs + [fx]
