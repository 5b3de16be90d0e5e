"""One-shot effect animations (effects.svg), placed at the top-left corner of a cell.

Each plays once and ends on an empty-looking frame; the effect renderer removes the effect
when the last frame shows.
"""

import math
import random
from common import *


def ease_out(t):
    return 1 - (1 - t) ** 2


def push_block_death(t):
    """The crate bursts into planks and dust."""
    import tiles
    rnd = random.Random(3)
    b = ""
    e = ease_out(t)
    if t < 0.35:
        # the crate itself caves in first
        k = 1 - t / 0.35
        b += g(tiles.push_block(1), f"translate(15 22) scale({f(0.6 + 0.4 * k)} {f(0.3 + 0.7 * k)}) translate(-15 -22)", opacity=k)
    for i in range(6):
        a = math.radians(i * 60 + rnd.uniform(-15, 15))
        dist = 4 + e * 16
        x, y = 15 + dist * math.cos(a), 15 + dist * math.sin(a) + t * t * 8
        rot = i * 50 + t * 360 * (1 if i % 2 else -1)
        b += g(rect(-5, -1.6, 10, 3.2, WOOD_LIGHT, INK, 1, rx=0.8), f"translate({f(x)} {f(y)}) rotate({f(rot)})", opacity=1 - t * t)
    for i in range(5):
        a = math.radians(i * 72 + 20)
        r = 3 + e * 6
        b += circle(15 + (3 + e * 10) * math.cos(a), 17 + (3 + e * 8) * math.sin(a), r, "#d9d2c4", INK, 0.8, extra=f'opacity="{f(max(0, 0.85 - t))}"')
    return b


def pickup(t):
    """A ring and sparkles spreading from the treat."""
    e = ease_out(t)
    b = circle(15, 15, 4 + e * 13, "none", "#fff3b0", 2.4 * (1 - t) + 0.2, extra=f'opacity="{f(1 - t)}"')
    for i in range(8):
        a = math.radians(i * 45 + t * 40)
        d = 5 + e * 15
        r = 3.2 * (1 - t) + 0.3
        col = (GOLD, WHITE, "#ff7cc8", POWER)[i % 4]
        b += poly(star(15 + d * math.cos(a), 15 + d * math.sin(a) - t * 4, r, r * 0.4, 4, i * 10), col, None, extra=f'opacity="{f(1 - t)}"')
    return b


def key_pickup(t):
    """The key floats up, spinning, in a golden ring."""
    import tiles
    e = ease_out(t)
    b = circle(15, 15, 5 + e * 14, "none", GOLD, 2.6 * (1 - t) + 0.3, extra=f'opacity="{f(1 - t)}"')
    sx = math.cos(t * math.pi * 3)
    b += g(g(tiles.key(), f"translate(15 15) scale({f(sx)} 1) translate(-15 -15)"), f"translate(0 {f(-e * 16)})", opacity=1 - t * t)
    for i in range(5):
        a = math.radians(i * 72 - 90 + t * 60)
        d = 6 + e * 16
        b += poly(star(15 + d * math.cos(a), 15 + d * math.sin(a), 2.8 * (1 - t) + 0.3, 1, 4), WHITE, None, extra=f'opacity="{f(1 - t)}"')
    return b


def sound_wave(t):
    """Rings reaching three cells out in every direction."""
    b = ""
    for k in range(3):
        # each ring lives for 64 % of the clip, so the last frame is empty
        tt = (t - k * 0.18) / 0.64
        if 0 <= tt <= 1:
            r = 6 + ease_out(tt) * 100
            a = max(0.0, 1 - tt) * 0.9
            # a pale ring of 2.4 units inside a dark outline, so it reads on the blue floor,
            # on the walls and through colour filters alike
            b += circle(15, 15, r, "none", INK, 4.4, extra=f'opacity="{f(a * 0.85)}"')
            b += circle(15, 15, r, "none", "#dff4ff", 2.4, extra=f'opacity="{f(a)}"')
    return b


def poof(t, col, shade, sparkle):
    """A goofy cloud puff with stars spinning out of it."""
    e = ease_out(t)
    b = ""
    fade = max(0.0, 1 - max(0.0, t - 0.4) / 0.6)
    for i in range(7):
        a = math.radians(i * 51 + 10)
        d = 2 + e * 9
        r = 4 + e * 4 - t * 2
        b += circle(15 + d * math.cos(a), 15 + d * math.sin(a) - t * 4, r, col, INK, 1, extra=f'opacity="{f(fade)}"')
    b += circle(15, 14 - t * 4, 5 + e * 5, col, None, extra=f'opacity="{f(fade)}"')
    b += circle(13, 12 - t * 4, 2.5 + e * 2, WHITE, None, extra=f'opacity="{f(fade * 0.5)}"')
    for i in range(4):
        a = math.radians(i * 90 + t * 200)
        d = 6 + e * 14
        b += poly(star(15 + d * math.cos(a), 15 + d * math.sin(a) * 0.7 - t * 8, 3, 1.2), sparkle, INK, 0.6, extra=f'opacity="{f(fade)}"')
    if shade:
        b += path(f"M10,{f(14 - t * 4)} q2.5,-2 5,0 q2.5,2 5,0", "none", shade, 1.2, extra=f'opacity="{f(fade)}"')
    return b


def character_death(t):
    """A puff, and a little halo floating up out of it: out of the level, not hurt."""
    b = poof(t, "#f3f0ff", "#8a7fb8", HAZARD_Y)
    if t > 0.15:
        k = (t - 0.15) / 0.85
        y = 4 - k * 34
        fade = 1 - k * k
        b += ellipse(15, y, 6, 2, "none", INK, 2.6, extra=f'opacity="{f(fade)}"')
        b += ellipse(15, y, 6, 2, "none", GOLD, 1.5, extra=f'opacity="{f(fade)}"')
        for s_ in (-1, 1):
            b += path(f"M{f(15 + s_ * 2)},{f(y + 6)} q{f(s_ * 6)},-5 {f(s_ * 7)},1 q{f(-s_ * 3)},0 {f(-s_ * 7)},2 Z", "#cfe6ff", INK, 0.8,
                      extra=f'opacity="{f(fade * 0.9)}"')
    return b


def wall_rubble(t):
    """The monster wall crumbles over its two cells."""
    rnd = random.Random(11)
    b = ""
    e = ease_out(t)
    for i in range(12):
        x0 = 4 + i * 4.6
        vx = rnd.uniform(-10, 10)
        vy = rnd.uniform(-16, -6)
        x = x0 + vx * e
        y = 14 + vy * e + t * t * 26
        s = rnd.uniform(2.5, 4.5) * (1 - t * 0.4)
        b += g(rect(-s, -s, 2 * s, 2 * s * 0.8, "#8a9a82", INK, 0.9, rx=1), f"translate({f(x)} {f(y)}) rotate({f(i * 40 + t * 200)})", opacity=1 - t * t)
    for i in range(5):
        b += circle(8 + i * 11, 22 - e * 4, 3 + e * 5, "#c7c9c0", None, extra=f'opacity="{f(max(0, 0.7 - t))}"')
    return b


EFFECTS = [
    ("PushBlockDeathEffect", "fx_push_block", push_block_death, 12),
    ("CollectiblePickupEffect", "fx_pickup", pickup, 12),
    ("KeyPickupEffect", "fx_key_pickup", key_pickup, 14),
    ("SoundWaveEffect", "fx_sound_wave", sound_wave, 18),
    ("CharacterDeathEffect", "fx_character_death", character_death, 18),
    ("MonsterDeathEffect", "fx_monster_death", lambda t: poof(t, "#c9a8ff", "#5a3a99", WHITE), 14),
    ("MonsterWallDeathEffect", "fx_wall_rubble", wall_rubble, 14),
]


def build(lib):
    d = Doc("effects.svg", (-100, -100, 260, 230))
    for cls, ident, fn, n in EFFECTS:
        fr = [{"art": d.add(f"{ident}_{k + 1}", fn(k / (n - 1)))} for k in range(n)]
        lib.add(cls, {"type": "clip", "loop": False, "fps": 24, "frames": fr})
    return [d]
