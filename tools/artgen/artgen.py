#!/usr/bin/env python3
"""Writes every SVG of assets/graphics and its manifest library.json.

Usage: artgen.py [--out DIR] [--preview DIR]
--preview also writes scratch sheets (one SVG per document, every element side by side)
for looking at the art; keep those out of the repository.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common import Library  # noqa: E402
import tiles  # noqa: E402
import validate  # noqa: E402

import characters  # noqa: E402
import monsters  # noqa: E402
import effects  # noqa: E402
import hud  # noqa: E402
import dialogs  # noqa: E402
import screens  # noqa: E402

MODULES = [tiles, characters, monsters, effects, hud, dialogs, screens]


def preview(docs, folder, cell=100, cols=10):
    os.makedirs(folder, exist_ok=True)
    for d in docs:
        x, y, w, h = d.viewbox
        if w > 300:
            continue
        n = len(d.items)
        rows = (n + cols - 1) // cols
        out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * cell}" height="{rows * cell}">',
               f'<defs>{__import__("common").COMMON_DEFS}{d.defs}</defs>',
               f'<rect width="{cols * cell}" height="{rows * cell}" fill="#1f3f8f"/>']
        for i, (ident, body, attrs) in enumerate(d.items):
            cx, cy = (i % cols) * cell, (i // cols) * cell
            out.append(f'<g transform="translate({cx + 25},{cy + 25})"><rect width="30" height="30" fill="none" stroke="#ffffff" stroke-opacity="0.15"/>'
                       f'<g {attrs}>{body}</g></g>')
            out.append(f'<text x="{cx + 2}" y="{cy + cell - 4}" font-size="8" fill="#fff" font-family="DejaVu Sans">{ident}</text>')
        out.append("</svg>")
        with open(os.path.join(folder, "sheet_" + d.name), "w") as fh:
            fh.write("\n".join(out))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "graphics"))
    ap.add_argument("--preview")
    args = ap.parse_args()
    lib = Library()
    docs = []
    for m in MODULES:
        docs += m.build(lib)
    errors = validate.check(lib, docs)
    for e in errors:
        print("error:", e, file=sys.stderr)
    if errors:
        sys.exit(1)
    os.makedirs(args.out, exist_ok=True)
    for d in docs:
        d.write(args.out)
    lib.write(args.out)
    if args.preview:
        preview(docs, args.preview)
    print(f"{len(docs)} documents, {len(lib.classes)} classes")


if __name__ == "__main__":
    main()
