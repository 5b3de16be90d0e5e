"""The menu, level select, story and end screens (screens.svg), 800 x 550, in a storybook
style: a night valley of round hills and old towers, framed like a page.
"""

import math
import random
from common import *
from hud import add_button, portrait, panel, BTN, BTN_GREEN, BTN_ORANGE, BTN_GREY, NAMES
import monsters
import tiles

SCREEN_DEFS = """
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#0b1236"/><stop offset="0.6" stop-color="#24307a"/><stop offset="1" stop-color="#4a3f8f"/>
</linearGradient>
<linearGradient id="dawn" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2a3f9a"/><stop offset="0.65" stop-color="#d97aa8"/><stop offset="1" stop-color="#ffc98a"/>
</linearGradient>
<radialGradient id="moonglow" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#fff6d0" stop-opacity="0.6"/><stop offset="1" stop-color="#fff6d0" stop-opacity="0"/>
</radialGradient>
<linearGradient id="housewall" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#e0a878"/><stop offset="0.55" stop-color="#c98a5a"/><stop offset="1" stop-color="#9c6440"/>
</linearGradient>
<linearGradient id="roof" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#d0604e"/><stop offset="0.5" stop-color="#b0453a"/><stop offset="1" stop-color="#7e2c28"/>
</linearGradient>
<radialGradient id="lamp" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#ffe7a0" stop-opacity="0.75"/><stop offset="1" stop-color="#ffb84a" stop-opacity="0"/>
</radialGradient>
<linearGradient id="dungeon" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1a1f36"/><stop offset="1" stop-color="#2d3450"/>
</linearGradient>
<linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fff8e6"/><stop offset="1" stop-color="#f1e2c0"/>
</linearGradient>
"""

CREAM = "#fff3d6"


def sky(kind="night", seed=1):
    b = rect(0, 0, 800, 550, "url(#sky)" if kind == "night" else "url(#dawn)", None)
    rnd = random.Random(seed)
    if kind == "night":
        for _ in range(70):
            x, y = rnd.uniform(0, 800), rnd.uniform(0, 300)
            r = rnd.choice((0.7, 0.9, 1.2, 1.6))
            b += circle(x, y, r, "#fff8dc", None, extra=f'opacity="{f(rnd.uniform(0.4, 1))}"')
        for _ in range(5):
            x, y = rnd.uniform(0, 800), rnd.uniform(20, 220)
            b += poly(star(x, y, 4, 1.3, 4), "#fff8dc", None)
    return b


def moon(x, y, r):
    return circle(x, y, r * 2.6, "url(#moonglow)", None) + circle(x, y, r, "#fff1c2", INK, 2) + \
        circle(x - r * 0.3, y - r * 0.2, r * 0.18, "#f0dca0", None) + circle(x + r * 0.35, y + r * 0.3, r * 0.12, "#f0dca0", None)


def tower(x, base, w, h, roof="#6b4fb8", lit=True):
    b = rect(x, base - h, w, h, "#5d6680", INK, 2, rx=2)
    b += rect(x, base - h, w, h, "url(#sheen)", None)
    for i in range(int(h // 22)):
        b += line(x + 2, base - h + 12 + i * 22, x + w - 2, base - h + 12 + i * 22, "#4a5270", 1.2)
    b += poly([(x - 6, base - h), (x + w / 2, base - h - w * 1.1), (x + w + 6, base - h)], roof, INK, 2)
    b += poly([(x - 6, base - h), (x + w / 2, base - h - w * 1.1), (x + w / 2, base - h)], lighter(roof, 0.2), None)
    b += line(x + w / 2, base - h - w * 1.1, x + w / 2, base - h - w * 1.1 - 14, INK, 2)
    b += poly([(x + w / 2, base - h - w * 1.1 - 14), (x + w / 2 + 12, base - h - w * 1.1 - 10), (x + w / 2, base - h - w * 1.1 - 6)], DANGER, INK, 1.2)
    if lit:
        b += rect(x + w / 2 - 5, base - h + 18, 10, 14, "#ffd76a", INK, 1.5, rx=5)
        b += rect(x + w / 2 - 5, base - h + 52, 10, 14, "#ffd76a", INK, 1.5, rx=5) if h > 90 else ""
    return b


def hill(points_y, colour, base=550):
    """A rolling hill through (x, y) pairs, filled down to the bottom."""
    d = f"M-10,{base + 10} L-10,{points_y[0][1]}"
    for (x0, y0), (x1, y1) in zip(points_y, points_y[1:]):
        d += f" Q{f((x0 + x1) / 2)},{f(min(y0, y1) - 25)} {f(x1)},{f(y1)}"
    d += f" L810,{base + 10} Z"
    return path(d, colour, INK, 2)


def tree(x, y, s=1.0):
    return line(x, y, x, y - 18 * s, "#5a3a22", 4 * s) + circle(x, y - 26 * s, 13 * s, "#2f7a55", INK, 2) + \
        circle(x - 4 * s, y - 30 * s, 5 * s, "#4fa074", None)


def valley(seed=1, kind="night", moon_at=(650, 90)):
    b = sky(kind, seed)
    b += moon(moon_at[0], moon_at[1], 34) if kind == "night" else circle(400, 430, 120, "#ffe6a0", None, extra='opacity="0.6"')
    b += hill([(0, 330), (200, 300), (420, 340), (640, 290), (800, 320)], "#2a3c86")
    b += tower(90, 330, 40, 110) + tower(600, 300, 46, 140, "#3f6fcf") + tower(660, 310, 30, 80, "#c65a8a")
    b += hill([(0, 400), (260, 360), (520, 410), (800, 370)], "#2f5aa6")
    b += tree(40, 400, 1.1) + tree(740, 378, 0.9) + tree(300, 372, 0.8)
    b += hill([(0, 470), (300, 440), (560, 470), (800, 445)], "#3a6fc0")
    return b


def page_frame():
    """The storybook border around a screen."""
    b = path("M0,0 H800 V550 H0 Z M14,14 V536 H786 V14 Z", "#3b2a55", None, extra='fill-rule="evenodd"')
    b += rect(14, 14, 772, 522, "none", INK, 3, rx=14)
    b += rect(18, 18, 764, 514, "none", "#e8c888", 2, rx=12)
    for (x, y) in ((14, 14), (786, 14), (14, 536), (786, 536)):
        b += circle(x, y, 10, "#e8c888", INK, 2) + poly(star(x, y, 6, 2.5, 4, 45), "#fff3d6", None)
    return b


def logo(x, y, size=64):
    b = ""
    b += text(x + 3, y + 5, "TARROWIND", size, "#000000", extra='opacity="0.35"')
    b += text(x, y, "TARROWIND", size, GOLD, stroke=INK, sw=size * 0.16)
    b += text(x, y - size * 0.05, "TARROWIND", size, "#ffe27a")
    return b


def lineup(x, y, scale, who_list=CHARACTERS, gap=None):
    gap = gap or 34 * scale
    b = ""
    for i, who in enumerate(who_list):
        b += portrait(who, scale, x + i * gap, y)
    return b


def story_text_box(lines):
    b = rect(40, 400, 720, 118, "url(#paper)", INK, 2.5, rx=14)
    b += rect(46, 406, 708, 106, "none", "#d9b877", 1.5, rx=10)
    for i, ln in enumerate(lines):
        b += text(70, 438 + i * 28, ln, 19, "#3b2a1e", anchor="start", weight="normal", family="DejaVu Serif")
    return b


def build_menu(lib, d):
    bg = valley(3, moon_at=(205, 215))
    bg += lineup(250, 384, 2.4, gap=64)
    bg += g(monsters.patrol("left"), "translate(700 424) scale(1.6)")
    bg += g(monsters.ghost("left"), "translate(36 300) scale(1.4)", opacity=0.9)
    art = logo(400, 118, 72)
    art += text(400, 152, "five friends, one valley, a lot of doors", 16, "#dfe6ff", weight="normal", family="DejaVu Serif")
    art += text(772, 528, "Kelvadry Inc.  \u00b7  v1.2", 10, "#c9b48a", anchor="end", weight="normal")
    add_button(lib, d, "MenuPlayButton", "menu_play", 0, 0, 220, 64, "PLAY", BTN_GREEN, 30,
               lambda s: poly([(30, 20), (52, 32), (30, 44)], WHITE, INK, 1.5))
    add_button(lib, d, "MenuSettingsButton", "menu_settings", 0, 0, 150, 42, "SETTINGS", BTN, 15)
    add_button(lib, d, "MenuClearSaveButton", "menu_clear", 0, 0, 150, 42, "CLEAR SAVES", BTN_ORANGE, 14)
    add_button(lib, d, "MenuRankingButton", "menu_ranking", 0, 0, 150, 42, "RANKING", BTN_GREY, 15)
    # the background clip sits above the frame's art, so the title is part of it
    bg += art + page_frame()
    lib.add("MainMenuScreen", {"type": "clip", "playing": False, "frames": [{"art": None}], "children": [
        {"name": "background_mc", "x": 0, "y": 0, "type": "clip", "playing": False, "frames": [{"art": d.add("menu_background", bg)}]},
        {"name": "play_btn", "class": "MenuPlayButton", "x": 290, "y": 196},
        {"name": "settings_btn", "class": "MenuSettingsButton", "x": 150, "y": 480},
        {"name": "clearSave_btn", "class": "MenuClearSaveButton", "x": 325, "y": 480},
        {"name": "RankingBtn", "class": "MenuRankingButton", "x": 500, "y": 480}]})


def level_button_frames(d):
    """Seven frames: new, new hover, skipped, skipped hover, completed, completed hover, locked."""
    looks = [("new", "#3d7bff"), ("skipped", "#8a6bd6"), ("completed", "#f0a81e")]
    out = []
    for name, col in looks:
        for hover in (False, True):
            up = -2 if hover else 0
            c = lighter(col, 0.2) if hover else col
            b = rect(0, 3, 64, 54, darker(col, 0.5), INK, 1.6, rx=12)
            if hover:
                b += rect(-3, -5, 70, 62, "none", WHITE, 2, rx=14, extra='opacity="0.8"')
            b += rect(0, up, 64, 54, c, INK, 1.6, rx=12)
            b += rect(4, up + 3, 56, 18, WHITE, None, rx=8, extra='opacity="0.22"')
            # a small badge says the state by shape: star = new, arrows = skipped, tick = done
            b += circle(32, up + 43, 8, darker(col, 0.6), INK, 1.2)
            if name == "new":
                b += poly(star(32, up + 43, 6, 2.5), "#fff3b0", None)
            elif name == "skipped":
                b += poly([(26, up + 39), (31, up + 43), (26, up + 47)], WHITE, None) + poly([(32, up + 39), (37, up + 43), (32, up + 47)], WHITE, None)
            else:
                b += polyline([(28, up + 43), (31, up + 46.5), (36.5, up + 39.5)], WHITE, 2.4)
            out.append(d.add(f"level_btn_{name}{'_over' if hover else ''}", b))
    b = rect(0, 3, 64, 54, "#12183a", INK, 1.6, rx=12) + rect(0, 0, 64, 54, "#2a3050", INK, 1.6, rx=12)
    b += g(rect(-6, -1, 12, 9, "#8a93b0", INK, 1.2, rx=2) + path("M-3.5,-1 L-3.5,-4 A3.5,3.5 0 0 1 3.5,-4 L3.5,-1", "none", "#8a93b0", 2), "translate(32 42)")
    out.append(d.add("level_btn_locked", b))
    return out


# Who each row of eight levels is about: the first act frees the big kid beside the dog,
# each later act one more, and the last brings everybody together.
ACT_CAST = [["dog", "bigKid"], ["girlKid"], ["heavyKid"], ["nerdKid"], CHARACTERS]


def act_portraits(cast, x, y):
    """Portraits for a row's 52 x 52 box at (x, y): one large, two side by side, or a
    cluster of five (three over two)."""
    if len(cast) == 1:
        return portrait(cast[0], 1.45, x + 4, y)
    if len(cast) == 2:
        # the newcomer behind, the lead in front
        return portrait(cast[1], 0.95, x + 24, y + 12) + portrait(cast[0], 0.95, x - 1, y + 12)
    out = ""
    for i, who in enumerate(cast):
        top = i < 3
        col = i if top else i - 3
        out += portrait(who, 0.6, x + (0 if top else 9) + col * 17, y + (6 if top else 27))
    return out


def build_levels(lib, d):
    frames_ = level_button_frames(d)
    labels = ["new", "newOver", "skipped", "skippedOver", "completed", "completedOver", "locked"]
    lib.add("LevelButtonGraphic", {"type": "clip", "playing": False,
                                   "frames": [{"label": l, "art": a} for l, a in zip(labels, frames_)],
                                   "children": [{"name": "level_txt", "text": {"x": 0, "y": 4, "width": 64, "height": 28,
                                                                               "font": "DejaVu Sans Bold", "size": 20, "color": "#ffffff",
                                                                               "align": "center", "bold": True, "text": "01"}}]})
    bg = valley(5) + rect(0, 0, 800, 550, "#0b1236", None, extra='opacity="0.45"')
    bg += panel(40, 70, 720, 392, "#16204f")
    for row in range(5):
        y = 84 + row * 74
        bg += rect(54, y + 2, 52, 52, "#0f1740", "#3b4f9a", 1.2, rx=10)
        bg += act_portraits(ACT_CAST[row], 54, y + 2)
    bg += page_frame()
    children = [{"name": "background_mc", "x": 0, "y": 0, "type": "clip", "playing": False,
                 "frames": [{"art": d.add("levels_background", bg)}]}]
    for i in range(39):
        row, col = divmod(i, 8)
        children.append({"name": f"l{i}", "class": "LevelButtonGraphic", "x": 122 + col * 78, "y": 84 + row * 74})
    children.append({"name": "level_txt", "text": {"x": 200, "y": 24, "width": 400, "height": 40, "font": "DejaVu Sans Bold",
                                                   "size": 28, "color": "#ffe27a", "align": "center", "bold": True,
                                                   "text": "CHOOSE A LEVEL"}})
    cf = []
    for n in range(1, 6):
        b = rect(250, 470, 300, 60, "#0f1740", "#3b4f9a", 1.5, rx=12)
        for i, who in enumerate(CHARACTERS):
            x = 262 + i * 56
            if i < n:
                b += portrait(who, 1.5, x, 474)
            else:
                b += g(portrait(who, 1.5, x, 474), opacity=0.18) + text(x + 22, 506, "?", 20, "#8a93b0")
        cf.append({"label": f"unlocked{n}", "art": d.add(f"levels_characters_{n}", b)})
    children.append({"name": "characters_mc", "x": 0, "y": 0, "type": "clip", "playing": False, "frames": cf})
    add_button(lib, d, "LevelsMenuButton", "levels_menu", 0, 0, 130, 42, "MENU", BTN_GREY, 15,
               lambda s: poly([(24, 13), (14, 21), (24, 29)], WHITE, INK, 1))
    add_button(lib, d, "LevelsSettingsButton", "levels_settings", 0, 0, 130, 42, "SETTINGS", BTN, 15)
    children.append({"name": "menu_btn", "class": "LevelsMenuButton", "x": 60, "y": 478})
    children.append({"name": "settings_btn", "class": "LevelsSettingsButton", "x": 610, "y": 478})
    lib.add("LevelSelectScreen", {"type": "clip", "playing": False, "frames": [{"art": None}], "children": children})


def kid_in_cage(x, y, who, s=2.0):
    b = portrait(who, s, x, y)
    for k in range(5):
        b += rect(x + 4 + k * 11 * s / 2, y - 4, 3, 36 * s / 1.0 * 0.9, METAL, INK, 1.2, rx=1.5)
    b += rect(x - 2, y - 8, 60 * s / 2, 6, METAL_DARK, INK, 1.4, rx=2)
    return b


def rock_wall(x, y, w, h, seed=1):
    """A wall of big stones in the rock colours of the play field, lit from the top-left."""
    b = rect(x, y, w, h, WALL_FACE, INK, 2.5, rx=6)
    rnd = random.Random(seed)
    row_h = 34
    for r in range(int(h // row_h) + 1):
        yy = y + r * row_h
        off = (r % 2) * 28
        cx = x - off
        while cx < x + w:
            bw = rnd.choice((52, 60, 68))
            x0, x1 = max(x + 3, cx + 2), min(x + w - 3, cx + bw - 2)
            y1 = min(y + h - 3, yy + row_h - 2)
            if x1 - x0 > 8 and y1 - (yy + 2) > 8:
                b += rect(x0, yy + 2, x1 - x0, y1 - yy - 2, WALL_TOP, INK, 1.5, rx=5)
                b += line(x0 + 4, yy + 5, x1 - 5, yy + 5, WALL_RIM, 2)
            cx += bw
    return b


def torch(x, y):
    b = circle(x, y - 16, 60, "url(#lamp)", None)
    b += rect(x - 4, y - 6, 8, 26, "#6b4a2a", INK, 2, rx=2)
    b += path(f"M{f(x)},{f(y - 30)} Q{f(x + 10)},{f(y - 14)} {f(x)},{f(y - 6)} Q{f(x - 10)},{f(y - 14)} {f(x)},{f(y - 30)} Z", DANGER, INK, 1.5)
    b += path(f"M{f(x)},{f(y - 22)} Q{f(x + 4)},{f(y - 12)} {f(x)},{f(y - 8)} Q{f(x - 4)},{f(y - 12)} {f(x)},{f(y - 22)} Z", HAZARD_Y, None)
    return b


def dungeon(seed):
    """Inside the monsters' keep: stone walls, torches, a flagged floor."""
    b = rect(0, 0, 800, 550, "url(#dungeon)", None)
    b += rock_wall(-10, 20, 820, 300, seed)
    b += rect(-10, 320, 820, 240, "#1f3f8f", INK, 2.5)
    for i in range(12):
        b += line(-10 + i * 74, 320, -140 + i * 100, 560, "#17306f", 2)
    b += line(-10, 360, 810, 360, "#17306f", 2)
    b += torch(90, 120) + torch(710, 120)
    return b


def escape_scene():
    """Outside the keep: its great wall with the dog's tunnel and a door slammed shut."""
    b = sky("night", 21) + moon(120, 80, 28)
    b += hill([(0, 360), (400, 330), (800, 350)], "#2a3c86")
    b += rock_wall(150, 120, 500, 270, 5)
    b += g(tiles.door(False, False), "translate(470 250) scale(4)")
    b += path("M230,390 L230,300 A55,55 0 0 1 340,300 L340,390 Z", "#0a0f24", INK, 3)
    b += path("M242,390 L242,302 A43,43 0 0 1 285,259", "none", "#2b3a66", 3)
    b += hill([(0, 420), (300, 395), (800, 415)], "#2f5aa6")
    for k in range(3):  # the dog is in a hurry
        b += line(300 - k * 6, 330 + k * 16, 250 - k * 18, 330 + k * 16, WHITE, 4, 'opacity="0.8"')
    return b


def quest_board():
    """The way ahead as a map of rooms: floor cells, walls, a locked door and a shining key."""
    b = rect(0, 0, 800, 550, "#060814", None)
    cell = 50
    for r in range(8):
        for c in range(16):
            x, y = c * cell, r * cell
            shade = ("#1f3f8f", "#22449a", "#1c3a84")[(r * 7 + c * 3) % 3]
            b += rect(x, y, cell, cell, shade, "#17306f", 1.5)
    b += rect(0, 0, 800, 44, WALL_TOP, INK, 2.5) + rect(0, 30, 800, 14, WALL_FACE, None)
    b += rect(300, 44, 50, 250, WALL_TOP, INK, 2.5) + rect(300, 280, 50, 14, WALL_FACE, INK, 2)
    b += g(tiles.locked_door(False), f"translate(300 294) scale({f(cell / 30)})")
    b += circle(560, 150, 70, "url(#lamp)", None)
    return b


def doorway_scene():
    """The last door open, warm light pouring out over the friends."""
    b = sky("night", 31)
    b += rock_wall(-10, 40, 820, 360, 9)
    b += path("M300,400 L300,170 Q400,90 500,170 L500,400 Z", "#ffe7a0", INK, 3)
    b += path("M300,400 L500,400 L760,560 L40,560 Z", "#ffd76a", None, extra='opacity="0.35"')
    for x in (300, 500):  # the open jambs of the door
        b += rect(x - 16, 160, 32, 240, METAL, INK, 2.5, rx=4) + rect(x - 16, 160, 32, 240, "url(#hazard)", None, rx=4, extra='opacity="0.7"')
    return b


def hills_at_dawn():
    """Open country at sunrise, no towers: the road the monsters take away."""
    b = sky("dawn", 12)
    b += circle(560, 300, 90, "#ffe6a0", INK, 2) + circle(560, 300, 160, "url(#moonglow)", None)
    b += hill([(0, 300), (250, 270), (520, 310), (800, 280)], "#6b6fb8")
    b += hill([(0, 360), (300, 330), (560, 370), (800, 340)], "#4f7ac8")
    b += path("M0,430 Q300,380 420,340 Q500,320 640,300", "none", "#e8c888", 10)
    b += hill([(0, 440), (320, 410), (800, 430)], "#3a8f6a")
    b += tree(80, 430, 1.2) + tree(720, 424, 1.0)
    return b


def home_scene():
    """Home at dusk: the house shaded like the rest of the book, cocoa on the table in front
    of it and a big bone for the dog."""
    b = sky("dawn", 13)
    b += hill([(0, 300), (400, 270), (800, 290)], "#4f6ab8")
    hx, hy, hw, hh = 250, 130, 300, 165
    b += rect(hx + 215, hy - 52, 30, 70, "#8c5a3c", INK, 2.5, rx=2)  # chimney and its smoke
    b += rect(hx + 215, hy - 52, 30, 70, "url(#sheen)", None, rx=2)
    for k, (dx, r) in enumerate(((0, 9), (12, 12), (26, 14))):
        b += circle(hx + 230 + dx, hy - 64 - k * 18, r, "#f4ecff", INK, 1.5, extra='opacity="0.75"')
    b += rect(hx, hy, hw, hh, "url(#housewall)", INK, 3, rx=6)
    for i in range(1, 6):  # planks
        b += line(hx + 4, hy + i * 30, hx + hw - 4, hy + i * 30, "#a86e46", 1.5)
    b += poly([(hx - 25, hy + 8), (hx + hw / 2, hy - 72), (hx + hw + 25, hy + 8)], "url(#roof)", INK, 3)
    b += polyline([(hx - 18, hy + 2), (hx + hw / 2, hy - 65)], "#e88a70", 3, 'opacity="0.7"')
    b += rect(hx, hy + 8, hw, 10, "#000000", None, extra='opacity="0.18"')  # the eaves' shadow
    for wx in (hx + 45, hx + 195):
        b += circle(wx + 30, hy + 60, 50, "url(#lamp)", None)
        b += rect(wx, hy + 38, 60, 46, "#ffd76a", INK, 2.5, rx=4)
        b += line(wx + 30, hy + 38, wx + 30, hy + 84, INK, 2) + line(wx, hy + 61, wx + 60, hy + 61, INK, 2)
        b += rect(wx, hy + 38, 60, 46, "url(#sheen)", None, rx=4)
    b += rect(hx + 120, hy + 95, 60, 70, "#7a4a2a", INK, 2.5, rx=4) + rect(hx + 120, hy + 95, 60, 70, "url(#sheen)", None, rx=4)
    b += circle(hx + 168, hy + 132, 4, GOLD, INK, 1.5)
    b += ellipse(hx + hw / 2, hy + hh + 4, hw / 2 + 20, 10, "#000814", None, extra='opacity="0.25"')
    b += hill([(0, 330), (400, 310), (800, 325)], "#3a8f6a")
    # the table, and a mug of cocoa for each kid on it
    tx, ty = 300, 338
    b += ellipse(tx + 100, ty + 48, 110, 8, "#000814", None, extra='opacity="0.3"')
    b += rect(tx + 20, ty + 12, 10, 38, WOOD_DARK, INK, 2) + rect(tx + 170, ty + 12, 10, 38, WOOD_DARK, INK, 2)
    b += rect(tx, ty, 200, 14, WOOD, INK, 2.5, rx=3) + rect(tx, ty, 200, 14, "url(#sheen)", None, rx=3)
    for i in range(4):
        mx = tx + 22 + i * 44
        b += path(f"M{mx + 16},{ty - 20} q8,7 0,14", "none", INK, 2.4)
        b += rect(mx, ty - 26, 18, 26, "#ffffff", INK, 2, rx=3) + rect(mx + 2, ty - 24, 14, 6, "#6b3a1e", None, rx=2)
        b += rect(mx, ty - 26, 18, 26, "url(#sheen)", None, rx=3)
        for k in (0, 1):  # steam
            b += path(f"M{mx + 5 + k * 7},{ty - 32} q-4,-7 0,-14 q4,-7 0,-14", "none", WHITE, 2, 'opacity="0.85"')
    return b


def story_pages(which):
    pages = []
    if which == 1:
        b = valley(7) + text(400, 120, "TARROWIND", 54, GOLD, stroke=INK, sw=8) + text(400, 115, "TARROWIND", 54, "#ffe27a")
        pages.append((b, ["Far beyond the hills lies Tarrowind, a valley of", "old towers, winding tunnels and heavy doors."]))
        b = dungeon(8)
        for i, who in enumerate(["bigKid", "girlKid", "heavyKid", "nerdKid"]):
            b += kid_in_cage(150 + i * 140, 250, who, 2.2)
        b += g(monsters.patrol("left"), "translate(90 300) scale(2.2)") + g(monsters.genie("left"), "translate(660 210) scale(2.4)")
        b += g(monsters.bull("right"), "translate(560 300) scale(2.2)")
        pages.append((b, ["One night a band of goofy monsters crept in", "and locked four friends away behind heavy doors."]))
        b = escape_scene() + g(characters_dog(), "translate(330 300) scale(3.2)")
        pages.append((b, ["Only the dog was small enough to slip", "through a tunnel before the doors slammed shut."]))
        b = quest_board() + g(tiles.key(), "translate(500 90) scale(4)")
        b += lineup(380, 272, 2.2, gap=68)
        pages.append((b, ["Find the keys, open the doors, bring everyone home.", "Each friend has a trick, and you will need them all!"]))
    else:
        b = doorway_scene() + lineup(160, 250, 3.2, gap=100)
        for (x, y) in ((120, 120), (400, 60), (680, 120)):
            b += poly(star(x, y, 22, 9), GOLD, INK, 2)
        pages.append((b, ["The last door swung open,", "and the five friends were together again."]))
        b = hills_at_dawn()
        b += g(monsters.patrol("right"), "translate(380 310) scale(1.6)") + g(monsters.ghost("right"), "translate(470 280) scale(1.5)")
        b += g(monsters.genie("right"), "translate(550 260) scale(1.4)") + g(monsters.bull("right"), "translate(260 330) scale(2)")
        pages.append((b, ["The monsters, stunned and a little embarrassed,", "wandered off over the hills."]))
        b = home_scene()
        b += lineup(160, 290, 2.0, ["bigKid", "girlKid"], gap=66) + lineup(505, 290, 2.0, ["heavyKid", "nerdKid"], gap=64)
        b += portrait("dog", 2.0, 80, 318)
        b += g(tiles.collectible(11), "translate(40 322) scale(1.8) rotate(-20 15 15)")
        pages.append((b, ["Back home there was cocoa for the kids", "and a big bone for the dog. The end... for now!"]))
    return pages


def characters_dog():
    import characters
    return characters.dog("right", "walk", 0.25)


def build_stories(lib, d):
    add_button(lib, d, "StoryContinueButton", "story_continue", 0, 0, 150, 42, "NEXT", BTN_GREEN, 16,
               lambda s: poly([(120, 13), (131, 21), (120, 29)], WHITE, INK, 1))
    for which, cls in ((1, "Story1Screen"), (2, "Story2Screen")):
        fr = []
        pages = story_pages(which)
        for i, (art, lines) in enumerate(pages):
            body = art + story_text_box(lines) + page_frame()
            body += text(756, 512, f"{i + 1}/{len(pages)}", 12, "#8a6d45", anchor="end", weight="normal")
            fr.append({"label": f"page{i + 1}", "art": d.add(f"story{which}_page{i + 1}", body)})
        lib.add(cls, {"type": "clip", "playing": False, "frames": fr,
                      "children": [{"name": "continue_btn", "class": "StoryContinueButton", "x": 594, "y": 354}]})


def build_end(lib, d):
    b = valley(14) + rect(0, 0, 800, 550, "#0b1236", None, extra='opacity="0.25"')
    rnd = random.Random(4)
    for _ in range(30):
        x, y = rnd.uniform(40, 760), rnd.uniform(40, 300)
        b += rect(x, y, 6, 10, rnd.choice((GOLD, "#ff7cc8", POWER, "#9ff0b8", WHITE)), None, extra=f'transform="rotate({rnd.randint(0, 90)} {f(x)} {f(y)})"')
    b += text(400, 130, "THE END", 76, GOLD, stroke=INK, sw=10) + text(400, 124, "THE END", 76, "#ffe27a")
    b += text(400, 176, "Thank you for playing!", 22, WHITE, stroke=INK, sw=3)
    b += lineup(170, 300, 3.0, gap=96)
    b += rect(250, 420, 300, 64, "url(#paper)", INK, 2, rx=10)
    b += text(400, 446, "Tarrowind 1.2", 16, "#3b2a1e", family="DejaVu Serif")
    b += text(400, 470, "Kelvadry Inc.", 14, "#6b4a2e", weight="normal", family="DejaVu Serif")
    b += page_frame()
    add_button(lib, d, "EndContinueButton", "end_continue", 0, 0, 150, 42, "MENU", BTN_GREEN, 16)
    lib.add("EndScreen", {"type": "clip", "playing": False, "frames": [{"art": d.add("end_page", b)}],
                          "children": [{"name": "continue_btn", "class": "EndContinueButton", "x": 594, "y": 478}]})


def build(lib):
    d = Doc("screens.svg", (0, 0, 800, 550), SCREEN_DEFS)
    build_menu(lib, d)
    build_levels(lib, d)
    build_stories(lib, d)
    build_end(lib, d)
    return [d]
