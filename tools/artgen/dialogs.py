"""Modal dialogs (dialogs.svg), each drawn around its own centre, and the transition cover."""

from common import *
from hud import panel, add_button, portrait, BTN, BTN_GREEN, BTN_ORANGE, BTN_GREY, PANEL, PANEL_LIGHT


def speaker(on):
    def icon(s):
        b = poly([(-62, -5), (-56, -5), (-49, -11), (-49, 11), (-56, 5), (-62, 5)], WHITE, INK, 1.2)
        if on:
            b += path("M-45,-6 Q-41,0 -45,6", "none", WHITE, 2.2) + path("M-41,-10 Q-34,0 -41,10", "none", WHITE, 2.2)
        else:
            b += line(-45, -7, -35, 7, WHITE, 2.6) + line(-35, -7, -45, 7, WHITE, 2.6)
        return g(b, "translate(76 22)")
    return icon


# Icons are drawn in the button's own space: (0, 0) is its top-left corner.
def check_icon(x, h=44):
    c = h / 2
    return lambda s: polyline([(x - 7, c), (x - 2, c + 5), (x + 7, c - 6)], WHITE, 3.4)


def cross_icon(x, h=44):
    c = h / 2
    return lambda s: line(x - 6, c - 6, x + 6, c + 6, WHITE, 3.4) + line(x + 6, c - 6, x - 6, c + 6, WHITE, 3.4)


def arrow_icon(x, h=44):
    c = h / 2
    return lambda s: poly([(x - 6, c - 7), (x + 5, c), (x - 6, c + 7)], WHITE, INK, 1)


def title_band(y, w, label, colour):
    b = rect(-w / 2, y - 22, w, 44, colour, INK, 2, rx=12)
    b += rect(-w / 2 + 4, y - 19, w - 8, 16, WHITE, None, rx=8, extra='opacity="0.2"')
    b += text(0, y + 9, label, 24, WHITE, stroke=INK, sw=3.5)
    return b


def build(lib):
    d = Doc("dialogs.svg", (-300, -240, 600, 480))
    # settings
    art = panel(-180, -130, 360, 260) + title_band(-128, 240, "SETTINGS", BTN)
    art += text(0, -52, "Sound and music", 14, "#c9d4ff", weight="normal")
    art += text(0, 118, "Tarrowind 1.2", 10, "#7f8fc4", weight="normal")
    sd = d.add("settings_panel", art)
    add_button(lib, d, "SettingsSoundOnButton", "settings_sound_on", -100, -36, 200, 44, "SOUND: OFF", BTN_GREY, 16, speaker(False))
    add_button(lib, d, "SettingsSoundOffButton", "settings_sound_off", -100, -36, 200, 44, "SOUND: ON", BTN_GREEN, 16, speaker(True))
    add_button(lib, d, "DialogDoneButton", "dialog_done", -80, 36, 160, 44, "DONE", BTN, 18)
    lib.add("SettingsDB", {"type": "clip", "playing": False, "frames": [{"art": sd}], "children": [
        {"name": "soundOn_btn", "class": "SettingsSoundOnButton", "x": 0, "y": 0},
        {"name": "soundOff_btn", "class": "SettingsSoundOffButton", "x": 0, "y": 0},
        {"name": "done_btn", "class": "DialogDoneButton", "x": 0, "y": 0}]})

    # level won: the friends cheer, three big stars
    art = panel(-200, -150, 400, 300, "#1a2a5e") + title_band(-148, 300, "LEVEL COMPLETE!", "#2fa862")
    for i, (x, y, r) in enumerate(((-70, -72, 20), (0, -84, 26), (70, -72, 20))):
        art += poly(star(x, y, r, r * 0.45), GOLD, INK, 2) + poly(star(x, y, r, r * 0.45), "url(#gloss)", None)
    for i, who in enumerate(CHARACTERS):
        art += portrait(who, 1.6, -130 + i * 52, -50)
    art += text(0, 22, "Well done!", 15, "#dfe6ff", weight="normal")
    wd = d.add("level_win_panel", art)
    add_button(lib, d, "WinNextButton", "win_next", -80, 40, 160, 46, "NEXT", BTN_GREEN, 20, arrow_icon(138, 46))
    add_button(lib, d, "DialogRetryButton", "dialog_retry", -170, 100, 160, 38, "RETRY", BTN_ORANGE, 16)
    add_button(lib, d, "DialogLeaveButton", "dialog_leave", 10, 100, 160, 38, "LEVELS", BTN_GREY, 16)
    lib.add("LevelWinDB", {"type": "clip", "playing": False, "frames": [{"art": wd}], "children": [
        {"name": "next_btn", "class": "WinNextButton", "x": 0, "y": 0},
        {"name": "retry_btn", "class": "DialogRetryButton", "x": 0, "y": 0},
        {"name": "leave_btn", "class": "DialogLeaveButton", "x": 0, "y": 0}]})

    # level lost: a dizzy poof
    art = panel(-200, -150, 400, 300, "#2a1d4e") + title_band(-148, 240, "OH NO!", "#d9522c")
    art += circle(0, -62, 34, "#f3f0ff", INK, 2) + circle(-22, -50, 18, "#f3f0ff", INK, 2) + circle(22, -50, 18, "#f3f0ff", INK, 2)
    art += circle(0, -58, 30, "#f3f0ff", None)
    art += path("M-14,-66 m-4,0 a4,4 0 1 1 4,4 a2,2 0 1 1 -2,-2", "none", INK, 1.6) + path("M14,-66 m-4,0 a4,4 0 1 1 4,4 a2,2 0 1 1 -2,-2", "none", INK, 1.6)
    art += path("M-8,-46 Q0,-52 8,-46", "none", INK, 2)
    for (x, y) in ((-44, -94), (0, -104), (44, -94)):
        art += poly(star(x, y, 8, 3.5), HAZARD_Y, INK, 1.2)
    art += text(0, 10, "Someone left the level. Try again?", 14, "#dfe6ff", weight="normal")
    ld = d.add("level_lose_panel", art)
    add_button(lib, d, "LoseRetryButton", "lose_retry", -80, 32, 160, 46, "RETRY", BTN_ORANGE, 20)
    add_button(lib, d, "LoseSkipButton", "lose_skip", -170, 100, 160, 38, "SKIP", BTN, 16, arrow_icon(138, 38))
    add_button(lib, d, "LoseLeaveButton", "lose_leave", 10, 100, 160, 38, "LEVELS", BTN_GREY, 16)
    lib.add("LevelLoseDB", {"type": "clip", "playing": False, "frames": [{"art": ld}], "children": [
        {"name": "retry_btn", "class": "LoseRetryButton", "x": 0, "y": 0},
        {"name": "skip_btn", "class": "LoseSkipButton", "x": 0, "y": 0},
        {"name": "leave_btn", "class": "LoseLeaveButton", "x": 0, "y": 0}]})

    # yes / no question
    art = panel(-200, -120, 400, 240, "#1a2456")
    art += rect(-180, -100, 360, 44, "#d9522c", INK, 2, rx=12) + rect(-176, -97, 352, 16, WHITE, None, rx=8, extra='opacity="0.2"')
    yd = d.add("yes_no_panel", art)
    add_button(lib, d, "YesButton", "yes", -170, 52, 160, 44, "YES", BTN_ORANGE, 18, check_icon(28))
    add_button(lib, d, "NoButton", "no", 10, 52, 160, 44, "NO", BTN_GREY, 18, cross_icon(28))
    lib.add("YesNoDB", {"type": "clip", "playing": False, "frames": [{"art": yd}], "children": [
        {"name": "title_txt", "text": {"x": -176, "y": -94, "width": 352, "height": 34, "font": "DejaVu Sans Bold", "size": 22,
                                       "color": "#ffffff", "align": "center", "bold": True, "text": "ARE YOU SURE?"}},
        {"name": "text_txt", "text": {"x": -170, "y": -40, "width": 340, "height": 80, "font": "DejaVu Sans", "size": 16,
                                      "color": "#dfe6ff", "align": "center", "multiline": True, "text": ""}},
        {"name": "yes_btn", "class": "YesButton", "x": 0, "y": 0},
        {"name": "no_btn", "class": "NoButton", "x": 0, "y": 0}]})

    # a message with one button: what went wrong with a file opened from the desktop, say
    add_button(lib, d, "MessageOkButton", "message_ok", -80, 52, 160, 44, "OK", BTN_GREEN, 18, check_icon(28))
    lib.add("MessageDB", {"type": "clip", "playing": False, "frames": [{"art": yd}], "children": [
        {"name": "title_txt", "text": {"x": -176, "y": -94, "width": 352, "height": 34, "font": "DejaVu Sans Bold", "size": 22,
                                       "color": "#ffffff", "align": "center", "bold": True, "text": ""}},
        {"name": "text_txt", "text": {"x": -170, "y": -40, "width": 340, "height": 80, "font": "DejaVu Sans", "size": 15,
                                      "color": "#dfe6ff", "align": "center", "multiline": True, "text": ""}},
        {"name": "ok_btn", "class": "MessageOkButton", "x": 0, "y": 0}]})

    # the cover of screen transitions: black, larger than the stage so its blurred edge never shows
    cover = Doc("cover.svg", (-40, -40, 880, 630))
    lib.add("BlackGraphic", {"type": "clip", "frames": [{"art": cover.add("black", rect(-40, -40, 880, 630, "#000000", None))}]})
    return [d, cover]
