"""Shared palette, SVG document builder and drawing helpers for the art generator.

Every graphic of the game is one element (a <g id=...>) of an SVG document, drawn where it
stands in the document's user space; the library manifest names frames as "file.svg#id".
"""

import json
import math
import os
import xml.etree.ElementTree as ET

# One palette for the whole game. Light comes from the top-left; every shape gets the same
# outline colour and weight so that things read as one family on the blue floor.
INK = "#1b1d3a"          # outline of everything
LINE = 1.4               # outline weight in content units (a 30 px cell)
FLOOR = "#1f3f8f"
FLOOR_DARK = "#17306f"
FLOOR_LIGHT = "#2a52ad"
STONE = "#8f98ad"
STONE_LIGHT = "#b9c1d3"
STONE_DARK = "#5d6680"
# Walls: a value step below the things that matter, and greyer, so the rooms' shapes stay
# calm behind the characters, the switches and the pickups.
WALL_TOP = "#4e5566"
WALL_RIM = "#687084"
WALL_SHADE = "#434958"
WALL_FACE = "#323746"
WALL_FACE_EDGE = "#252a38"
WALL_GRAIN = "#474d5d"
WALL_GROUND = "#141a33"
METAL = "#a7b3c4"
METAL_LIGHT = "#e3e9f1"
METAL_DARK = "#66728a"
POWER = "#5ff3ff"
POWER_DARK = "#1aa6c9"
DANGER = "#ff6a2b"
DANGER_DARK = "#c23a17"
HAZARD_Y = "#ffcd3a"
WOOD = "#c9863f"
WOOD_LIGHT = "#e8ad66"
WOOD_DARK = "#8c5424"
GOLD = "#ffc93c"
GOLD_DARK = "#c88a12"
WHITE = "#ffffff"
SKIN = "#f6c9a0"
SKIN_DARK = "#d99b6f"

CHARACTER_COLOURS = {
    "dog": "#e09a3e",
    "bigKid": "#e5483b",
    "girlKid": "#ff7cc8",
    "heavyKid": "#ffd23f",
    "nerdKid": "#52c46a",
}

def _roster():
    """The characters in key order, read from the game's one roster table."""
    import pathlib
    import re
    header = pathlib.Path(__file__).resolve().parents[2] / "src" / "world" / "CharacterRoster.h"
    rows = re.findall(r"^\s*\{\"(\w+)\",\s*'(\d)'", header.read_text(), re.M)
    if not rows:
        raise SystemExit(f"no characters found in {header}")
    return [name for name, _ in sorted(rows, key=lambda row: row[1])]


CHARACTERS = _roster()
MONSTERS = ["patrolMonster", "genieMonster", "ghostMonster", "bullMonster", "monsterWall"]

COMMON_DEFS = """
<radialGradient id="gloss" cx="0.3" cy="0.25" r="0.85">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/>
  <stop offset="0.45" stop-color="#ffffff" stop-opacity="0"/>
  <stop offset="0.75" stop-color="#000000" stop-opacity="0"/>
  <stop offset="1" stop-color="#000000" stop-opacity="0.3"/>
</radialGradient>
<radialGradient id="skinlight" cx="0.32" cy="0.28" r="0.8">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>
  <stop offset="0.5" stop-color="#ffffff" stop-opacity="0"/>
  <stop offset="0.8" stop-color="#8a4a2a" stop-opacity="0"/>
  <stop offset="1" stop-color="#8a4a2a" stop-opacity="0.22"/>
</radialGradient>
<linearGradient id="sheen" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.4"/>
  <stop offset="0.5" stop-color="#ffffff" stop-opacity="0"/>
  <stop offset="1" stop-color="#000000" stop-opacity="0.25"/>
</linearGradient>
<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#bffcff" stop-opacity="0.9"/>
  <stop offset="0.5" stop-color="#5ff3ff" stop-opacity="0.35"/>
  <stop offset="1" stop-color="#5ff3ff" stop-opacity="0"/>
</radialGradient>
<radialGradient id="hot" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#fff0a0" stop-opacity="0.95"/>
  <stop offset="0.5" stop-color="#ff6a2b" stop-opacity="0.45"/>
  <stop offset="1" stop-color="#ff6a2b" stop-opacity="0"/>
</radialGradient>
<radialGradient id="pit" cx="0.45" cy="0.4" r="0.6">
  <stop offset="0" stop-color="#02040c"/>
  <stop offset="0.7" stop-color="#070b1d"/>
  <stop offset="1" stop-color="#121a3a"/>
</radialGradient>
<pattern id="hazard" width="6" height="6" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
  <rect width="6" height="6" fill="#ffcd3a"/>
  <rect width="3" height="6" fill="#1b1d3a"/>
</pattern>
"""


SHAPES = {"circle", "ellipse", "rect", "path", "polygon", "polyline", "line", "text"}


def flatten_opacity(body):
    """Moves every opacity attribute down into fill-opacity and stroke-opacity of the shapes.

    librsvg 2.54 reports the ink box of an element that has an opacity attribute shifted by
    the document's viewBox origin, which makes a renderer that crops to the ink box cut such
    art off; shapes with only fill and stroke opacities are measured correctly.
    """
    root = ET.fromstring(f"<g>{body}</g>")

    def walk(el, k):
        k *= float(el.attrib.pop("opacity", 1))
        if el.tag in SHAPES and k < 0.999:
            for a in ("fill-opacity", "stroke-opacity"):
                el.set(a, f(round(float(el.get(a, 1)) * k, 3)))
        for c in el:
            walk(c, k)

    walk(root, 1.0)
    return "".join(ET.tostring(c, encoding="unicode") for c in root)


class Doc:
    """One SVG file of linked art: named groups, all in one user space."""

    def __init__(self, name, viewbox, defs=""):
        self.name = name
        self.viewbox = viewbox
        self.defs = defs
        self.items = []  # (id, body)
        self.ids = set()

    def add(self, ident, body, attrs=""):
        if ident in self.ids:
            raise ValueError(f"duplicate id {ident} in {self.name}")
        self.ids.add(ident)
        self.items.append((ident, flatten_opacity(body), attrs))
        return f"{self.name}#{ident}"

    def fragment(self, ident):
        for i, body, attrs in self.items:
            if i == ident:
                return f'<g {attrs}>{body}</g>'
        raise KeyError(ident)

    def text(self):
        x, y, w, h = self.viewbox
        out = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{w}" height="{h}" viewBox="{x} {y} {w} {h}">',
            f"<defs>{COMMON_DEFS}{self.defs}</defs>",
        ]
        for ident, body, attrs in self.items:
            out.append(f'<g id="{ident}" {attrs}>{body}</g>')
        out.append("</svg>")
        return "\n".join(out) + "\n"

    def write(self, folder):
        with open(os.path.join(folder, self.name), "w") as f:
            f.write(self.text())


def f(v):
    """Short number text."""
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def st(fill, stroke=INK, width=LINE, extra=""):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{f(width)}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (" " + extra if extra else "")


def circle(cx, cy, r, fill, stroke=INK, width=LINE, extra=""):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {st(fill, stroke, width, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=INK, width=LINE, extra=""):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {st(fill, stroke, width, extra)}/>'


def rect(x, y, w, h, fill, stroke=INK, width=LINE, rx=0, extra=""):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" '
            f'{st(fill, stroke, width, extra)}/>')


def path(d, fill, stroke=INK, width=LINE, extra=""):
    return f'<path d="{d}" {st(fill, stroke, width, extra)}/>'


def line(x1, y1, x2, y2, stroke=INK, width=LINE, extra=""):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{stroke}" '
            f'stroke-width="{f(width)}" stroke-linecap="round" {extra}/>')


def poly(points, fill, stroke=INK, width=LINE, extra=""):
    pts = " ".join(f"{f(x)},{f(y)}" for x, y in points)
    return f'<polygon points="{pts}" {st(fill, stroke, width, extra)}/>'


def polyline(points, stroke=INK, width=LINE, extra=""):
    pts = " ".join(f"{f(x)},{f(y)}" for x, y in points)
    return (f'<polyline points="{pts}" fill="none" stroke="{stroke}" stroke-width="{f(width)}" '
            f'stroke-linejoin="round" stroke-linecap="round" {extra}/>')


def g(body, transform="", opacity=None):
    a = f' transform="{transform}"' if transform else ""
    if opacity is not None:
        a += f' opacity="{f(opacity)}"'
    return f"<g{a}>{body}</g>"


def text(x, y, s, size, fill=WHITE, anchor="middle", weight="bold", family="DejaVu Sans",
         stroke=None, sw=0, extra=""):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    so = f' stroke="{stroke}" stroke-width="{f(sw)}" paint-order="stroke" stroke-linejoin="round"' if stroke else ""
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="{family}" font-size="{f(size)}" '
            f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{so} {extra}>{s}</text>')


def gloss_circle(cx, cy, r):
    return circle(cx, cy, r, "url(#gloss)", None)


def gloss_ellipse(cx, cy, rx, ry):
    return ellipse(cx, cy, rx, ry, "url(#gloss)", None)


def shadow(cx, cy, rx, ry, opacity=0.35):
    return ellipse(cx, cy, rx, ry, "#000814", None, extra=f'opacity="{f(opacity)}"')


def star(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def darker(hexcol, k=0.7):
    h = hexcol.lstrip("#")
    r, gg, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r * k), int(gg * k), int(b * k))


def lighter(hexcol, k=0.4):
    h = hexcol.lstrip("#")
    r, gg, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r + (255 - r) * k), int(gg + (255 - gg) * k), int(b + (255 - b) * k))


class Library:
    """The manifest: linked class name -> entry."""

    def __init__(self):
        self.classes = {}

    def add(self, name, entry):
        if name in self.classes:
            raise ValueError(f"duplicate class {name}")
        self.classes[name] = entry

    def write(self, folder):
        with open(os.path.join(folder, "library.json"), "w") as fh:
            json.dump({"classes": self.classes}, fh, indent=1, sort_keys=False)
            fh.write("\n")


def frames(refs, labels=None):
    out = []
    for i, r in enumerate(refs):
        fr = {"art": r}
        if labels and i < len(labels) and labels[i]:
            fr = {"label": labels[i], "art": r}
        out.append(fr)
    return out
