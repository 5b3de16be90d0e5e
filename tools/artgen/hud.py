"""The in-level HUD (hud.svg): the left column with level number, objective, key, the five
character buttons, menu and reset buttons, the touch buttons, the pause menu and the two
information panels. Also the shared button and panel pieces used by dialogs and screens.
"""

from common import *
import characters
import monsters

PANEL = "#16204f"
PANEL_LIGHT = "#24357a"
PANEL_EDGE = "#7f9cff"
BTN = "#3d7bff"
BTN_GREEN = "#35b86b"   # never the only cue: buttons also carry a label and an icon
BTN_ORANGE = "#ff9a2e"
BTN_GREY = "#6b7594"


def panel(x, y, w, h, fill=PANEL, edge=PANEL_EDGE, rx=10):
    b = rect(x + 2, y + 4, w, h, "#000000", None, rx=rx, extra='opacity="0.35"')
    b += rect(x, y, w, h, fill, INK, 2, rx=rx)
    b += rect(x + 3, y + 3, w - 6, h - 6, "none", edge, 1.2, rx=rx - 2, extra='opacity="0.6"')
    return b


def button_art(x, y, w, h, label, colour, state, size=None, icon=""):
    """A chunky rounded button; over is brighter, down is pressed in."""
    size = size or min(h * 0.45, 20)
    dy = 2 if state == "down" else 0
    col = lighter(colour, 0.25) if state == "over" else (darker(colour, 0.85) if state == "down" else colour)
    b = ""
    if state != "down":
        b += rect(x, y + 3, w, h, darker(colour, 0.5), INK, 1.6, rx=h * 0.3)
    b += rect(x, y + dy, w, h, col, INK, 1.6, rx=h * 0.3)
    b += rect(x + 3, y + dy + 2, w - 6, h * 0.42, WHITE, None, rx=h * 0.2, extra='opacity="0.22"')
    if icon:
        b += g(icon, f"translate({f(x)} {f(y + dy)})")
    if label:
        b += text(x + w / 2, y + dy + h / 2 + size * 0.36, label, size, WHITE, stroke=darker(colour, 0.45), sw=2.2)
    return b


def add_button(lib, doc, cls, ident, x, y, w, h, label, colour, size=None, icon_fn=None):
    """A button class whose art is drawn around (x, y) = its top-left corner at (0, 0) + offset."""
    arts = {}
    for s in ("up", "over", "down"):
        icon = icon_fn(s) if icon_fn else ""
        arts[s] = doc.add(f"{ident}_{s}", button_art(x, y, w, h, label, colour, s, size, icon))
    arts["hit"] = doc.add(f"{ident}_hit", rect(x, y, w, h + 3, "#000", None, rx=h * 0.3, extra='opacity="0.05"'))
    lib.add(cls, {"type": "button", **arts})


def portrait(who, scale=1.0, x=0.0, y=0.0):
    art = characters.draw(who, "down") if who in CHARACTERS else {
        "patrolMonster": lambda: monsters.patrol("down"),
        "genieMonster": lambda: monsters.genie("down"),
        "ghostMonster": lambda: monsters.ghost("down"),
        "bullMonster": lambda: monsters.bull("down"),
        "monsterWall": None}[who]()
    return g(art, f"translate({f(x)} {f(y)}) scale({f(scale)})")


def monster_wall_portrait(scale, x, y):
    import tiles
    return g(tiles.monster_wall(2), f"translate({f(x)} {f(y)}) scale({f(scale)})")


NAMES = {"dog": "DOG", "bigKid": "BIG KID", "girlKid": "GIRL", "heavyKid": "HEAVY KID", "nerdKid": "NERD KID",
         "patrolMonster": "PATROLLER", "genieMonster": "GENIE", "ghostMonster": "GHOST", "bullMonster": "BULL",
         "monsterWall": "MONSTER WALL"}

CHAR_INFO = {
    "dog": ["Small and quick: the only one", "who fits through tunnels.", "SPACE: bark to stun monsters", "and set off sound triggers."],
    "bigKid": ["Strong: pushes blocks and", "holds pressure plates down.", "SPACE: jump two cells, over", "holes and floor spikes."],
    "girlKid": ["Skinny: slips between bars.", "", "SPACE: scream! Stuns monsters", "and wakes triggers far away."],
    "heavyKid": ["Heavy: holds plates down.", "", "SPACE: roll in a straight line", "and smash monster walls."],
    "nerdKid": ["Sneaky: chasing monsters", "do not notice him.", "SPACE on a broken wire:", "repair it while he works."],
}
MONSTER_INFO = {
    "patrolMonster": ["Walks the same round again", "and again. Watch its path,", "then slip past it.", "A bark or scream stuns it."],
    "genieMonster": ["Sleeps until someone comes", "close, then chases them.", "The nerd kid can sneak by.", "A bark or scream stuns it."],
    "ghostMonster": ["Floats through walls and", "doors, and cannot be hurt.", "Only a hole can stop it.", "A bark or scream stuns it."],
    "bullMonster": ["Charges at anyone it sees", "along its row or column,", "until it slams into a wall.", "Closed doors hide you."],
    "monsterWall": ["A wall that is awake.", "It will not let you pass.", "The heavy kid's roll, or a", "charging bull, breaks it."],
}


def info_panel(doc, prefix, subject, lines, is_monster):
    w, h = 420, 300
    b = panel(-w / 2, -h / 2, w, h, PANEL)
    b += rect(-w / 2 + 14, -h / 2 + 14, w - 28, 44, PANEL_LIGHT, None, rx=8)
    title = ("NEW MONSTER!" if is_monster else "FREED!")
    b += text(0, -h / 2 + 45, title, 24, HAZARD_Y if is_monster else "#9ff0b8", stroke=INK, sw=3)
    # spotlight and portrait
    b += ellipse(-118, 10, 70, 70, "#2f4596", None, extra='opacity="0.8"')
    b += ellipse(-118, 62, 46, 10, "#0c1230", None, extra='opacity="0.6"')
    if subject == "monsterWall":
        b += monster_wall_portrait(2.1, -181, -22)
    else:
        b += portrait(subject, 3.6, -172, -56)
    b += text(70, -52, NAMES[subject], 22, WHITE, stroke=INK, sw=3)
    for i, ln in enumerate(lines):
        b += text(-40, -16 + i * 22, ln, 13, "#dfe6ff", anchor="start", weight="normal")
    return doc.add(f"{prefix}_{subject}", b)


def char_button_frames(doc, who):
    """Five frames: selectable, its hover, selected, selected hover, not available."""
    col = CHARACTER_COLOURS[who]
    out = []
    for k in range(1, 6):
        sel = k in (3, 4)
        hover = k in (2, 4)
        na = k == 5
        base = "#2a3566" if not sel else darker(col, 0.75)
        if hover and not na:
            base = lighter(base, 0.15)
        b = ""
        if sel:
            b += rect(-2, -2, 104, 46, "none", WHITE, 2.5, rx=11)
        b += rect(0, 0, 100, 42, base if not na else "#1b2145", INK, 1.6, rx=9)
        b += rect(3, 2.5, 94, 16, WHITE, None, rx=6, extra='opacity="0.12"')
        b += circle(22, 21, 17, "#16204f" if not sel else darker(col, 0.55), None)
        port = portrait(who, 1.15, 22 - 15 * 1.15, 21 - 16 * 1.15)
        if na:
            b += g(port, opacity=0.35)
            b += g(rect(-5, -1, 10, 8, "#8a93b0", INK, 1, rx=1.5) + path("M-3,-1 L-3,-4 A3,3 0 0 1 3,-4 L3,-1", "none", "#8a93b0", 1.6), "translate(22 23)")
        else:
            b += port
        b += text(70, 18, NAMES[who], 9 if len(NAMES[who]) > 6 else 11, WHITE if not na else "#6d7697")
        b += rect(60, 23, 20, 15, "#0f1740", "#8fa6ff" if not na else "#3a4470", 1, rx=3)
        b += text(70, 34.5, str(CHARACTERS.index(who) + 1), 11, WHITE if not na else "#4f5a82")
        out.append(doc.add(f"charbtn_{who}_{k}", b))
    return out


def pause_icon(s):
    return rect(16, 9, 5, 16, WHITE, INK, 1, rx=1.5) + rect(27, 9, 5, 16, WHITE, INK, 1, rx=1.5)


def reset_icon(s):
    return path("M33,17 A9,9 0 1 1 27,8.5", "none", INK, 4.6) + path("M33,17 A9,9 0 1 1 27,8.5", "none", WHITE, 2.4) + \
        poly([(24, 4), (31, 8.5), (24.5, 13)], WHITE, INK, 1)


def arrow(rot):
    return lambda s: g(poly([(-6, 4), (0, -5), (6, 4)], WHITE, INK, 1.2), f"translate(17 16) rotate({rot})")


def build(lib):
    d = Doc("hud.svg", (-400, -300, 1200, 860))
    # background column and the frame around the level view
    # The HUD lies over the level: only the margins around the 660 x 510 view are filled.
    bg = path("M0,0 H800 V550 H0 Z M120,20 V530 H780 V20 Z", "#0d1433", None, extra='fill-rule="evenodd"')
    bg += rect(119, 19, 662, 512, "none", "#3b4f9a", 2, rx=2)
    bg += rect(4, 4, 110, 542, PANEL, INK, 2, rx=10)
    bg += rect(7, 7, 104, 536, "none", PANEL_EDGE, 1, rx=8, extra='opacity="0.4"')
    bg += text(59, 22, "LEVEL", 11, "#9fb3ff")
    bg += rect(14, 26, 90, 32, "#0b1230", "#3b4f9a", 1.2, rx=7)
    bg += line(14, 154, 104, 154, "#3b4f9a", 1)
    bg += line(14, 384, 104, 384, "#3b4f9a", 1)
    lib_children = []
    lib_children.append({"name": "level_txt", "text": {"x": 14, "y": 27, "width": 90, "height": 30, "font": "DejaVu Sans Bold",
                                                       "size": 24, "color": "#ffffff", "align": "center", "bold": True, "text": "01"}})
    # objective: collectibles left, or the character still to be freed
    obj1 = d.add("objective_items", rect(0, 0, 96, 44, "#0b1230", "#3b4f9a", 1.2, rx=8) + text(50, 30, "\u00d7", 16, "#9fb3ff"))
    obj2 = d.add("objective_free", rect(0, 0, 96, 44, "#0b1230", "#3b4f9a", 1.2, rx=8) + text(68, 22, "FREE", 12, "#9ff0b8") + text(68, 36, "ME!", 12, "#9ff0b8"))
    faces = [{"label": c, "art": d.add(f"objective_face_{c}", portrait(c, 1.0, 0, 0))} for c in CHARACTERS]
    lib.add("ObjectiveCharacterGraphic", {"type": "clip", "playing": False, "frames": faces})
    lib_children.append({"name": "objective_mc", "x": 11, "y": 64, "type": "clip", "playing": False, "frames": [
        {"label": "collectibles", "art": obj1, "children": [
            {"name": "collectible_mc", "class": "CollectibleGraphic", "x": 8, "y": 5},
            {"name": "totalLeft_txt", "text": {"x": 56, "y": 8, "width": 38, "height": 28, "font": "DejaVu Sans Bold", "size": 20,
                                               "color": "#ffffff", "align": "left", "bold": True, "text": "0"}}]},
        {"label": "character", "art": obj2, "children": [
            {"name": "character_mc", "class": "ObjectiveCharacterGraphic", "x": 12, "y": 6}]}]})
    import tiles
    key_off = d.add("key_slot", rect(0, 0, 96, 34, "#0b1230", "#3b4f9a", 1.2, rx=8) +
                    g(tiles.key(), "translate(4 2)", opacity=0.25) + text(62, 22, "NO KEY", 10, "#5d6b9e"))
    key_on = d.add("key_held", rect(0, 0, 96, 34, "#3a2f10", GOLD, 1.6, rx=8) + circle(19, 17, 15, "url(#hot)", None, extra='opacity="0.5"') +
                   g(tiles.key(), "translate(4 2)") + text(62, 22, "KEY!", 12, GOLD))
    lib_children.append({"name": "key_mc", "x": 11, "y": 114, "type": "clip", "playing": False,
                         "frames": [{"label": "none", "art": key_off}, {"label": "held", "art": key_on}]})
    for i, who in enumerate(CHARACTERS):
        refs = char_button_frames(d, who)
        cls = "HudButton" + who[0].upper() + who[1:]
        lib.add(cls, {"type": "clip", "playing": False, "frames": [
            {"label": lab, "art": r} for lab, r in zip(("up", "over", "selected", "selectedOver", "unavailable"), refs)]})
        lib_children.append({"name": who, "class": cls, "x": 9, "y": 162 + i * 44})
    add_button(lib, d, "HudMenuButton", "hud_menu", 0, 0, 46, 32, "", BTN, icon_fn=pause_icon)
    add_button(lib, d, "HudResetButton", "hud_reset", 0, 0, 46, 32, "", BTN_ORANGE, icon_fn=lambda s: g(reset_icon(s), "translate(1 0)"))
    lib_children.append({"name": "menu_btn", "class": "HudMenuButton", "x": 12, "y": 392})
    lib_children.append({"name": "reset_btn", "class": "HudResetButton", "x": 62, "y": 392})

    # pause menu, centred on the level view
    add_button(lib, d, "PauseResumeButton", "pause_resume", -110, 0, 220, 40, "RESUME", BTN_GREEN, 18)
    add_button(lib, d, "PauseResetButton", "pause_reset", -110, 0, 220, 40, "RESTART", BTN_ORANGE, 18)
    add_button(lib, d, "PauseSettingsButton", "pause_settings", -110, 0, 220, 40, "SETTINGS", BTN, 18)
    add_button(lib, d, "PauseQuitButton", "pause_quit", -110, 0, 220, 40, "QUIT", BTN_GREY, 18)
    pause_art = d.add("pause_panel", panel(-150, -150, 300, 290) + text(0, -106, "PAUSED", 28, WHITE, stroke=INK, sw=3))
    lib_children.append({"name": "pause_mc", "x": 450, "y": 275, "type": "clip", "playing": False, "frames": [{"art": pause_art}],
                         "children": [
                             {"name": "resume_btn", "class": "PauseResumeButton", "x": 0, "y": -82},
                             {"name": "reset_btn", "class": "PauseResetButton", "x": 0, "y": -32},
                             {"name": "settings_btn", "class": "PauseSettingsButton", "x": 0, "y": 18},
                             {"name": "quit_btn", "class": "PauseQuitButton", "x": 0, "y": 68}]})
    add_button(lib, d, "PanelContinueButton", "panel_continue", -90, 0, 180, 40, "CONTINUE", BTN_GREEN, 18)
    mframes = [{"label": m, "art": info_panel(d, "monster_panel", m, MONSTER_INFO[m], True)} for m in MONSTERS]
    lib_children.append({"name": "monster_mc", "x": 450, "y": 275, "type": "clip", "playing": False, "frames": mframes,
                         "children": [{"name": "continue_btn", "class": "PanelContinueButton", "x": 70, "y": 90}]})
    cframes = [{"label": c, "art": info_panel(d, "character_panel", c, CHAR_INFO[c], False)} for c in CHARACTERS]
    lib_children.append({"name": "character_mc", "x": 450, "y": 275, "type": "clip", "playing": False, "frames": cframes,
                         "children": [{"name": "continue_btn", "class": "PanelContinueButton", "x": 70, "y": 90}]})
    lib_children.append({"name": "info_mc", "x": 450, "y": 275, "type": "clip", "playing": False,
                         "frames": [{"art": d.add("info_panel", panel(-150, -60, 300, 120) + text(0, 6, "INFO", 18, WHITE))}]})
    lib_children.append({"name": "KeymodeMc", "x": 0, "y": 0, "type": "clip", "playing": False, "frames": [{"art": None}]})
    lib.add("HudGraphic", {"type": "clip", "playing": False, "frames": [{"art": d.add("hud_bg", bg)}], "children": lib_children})

    # touch buttons: a direction pad and an action button in the bottom of the column
    keys = [("med", lambda s: text(17, 19, "X", 13, WHITE), 8, 434), ("UpBtn", arrow(0), 43, 434),
            ("krot", lambda s: text(17, 19, "Z", 13, WHITE), 78, 434), ("LeftBtn", arrow(270), 8, 464),
            ("DownBtn", arrow(180), 43, 464), ("RightBtn", arrow(90), 78, 464)]
    kchildren = []
    for name, icon, x, y in keys:
        up = d.add(f"touch_{name}_up", g(rect(0, 0, 34, 28, "#2a3566", INK, 1.4, rx=7, extra='opacity="0.85"') + g(icon("up"), "translate(0 -2)")))
        down = d.add(f"touch_{name}_down", g(rect(0, 0, 34, 28, BTN, WHITE, 1.6, rx=7) + g(icon("down"), "translate(0 -2)")))
        cls = "TouchButton" + name
        lib.add(cls, {"type": "clip", "playing": False, "frames": [{"label": "up", "art": up}, {"label": "held", "art": down}]})
        kchildren.append({"name": name, "class": cls, "x": x, "y": y})
    up = d.add("touch_space_up", rect(0, 0, 104, 30, "#2a3566", INK, 1.4, rx=8, extra='opacity="0.85"') + text(52, 20, "ACTION", 13, WHITE))
    down = d.add("touch_space_down", rect(0, 0, 104, 30, BTN_ORANGE, WHITE, 1.6, rx=8) + text(52, 20, "ACTION", 13, WHITE))
    lib.add("TouchButtonSpaceBtn", {"type": "clip", "playing": False, "frames": [{"label": "up", "art": up}, {"label": "held", "art": down}]})
    kchildren.append({"name": "SpaceBtn", "class": "TouchButtonSpaceBtn", "x": 7, "y": 496})
    lib.add("KeyMode", {"type": "clip", "playing": False, "frames": [{"art": None}], "children": kchildren})
    return [d]
