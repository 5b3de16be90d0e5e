"""Checks the manifest against what the game's code asks for: classes, frame counts, frame
labels and named children, and that every frame's art names an element that exists."""

from common import CHARACTERS, MONSTERS

CLIPS = {
    "TileBitmap": 1, "TutorialGraphic": 9, "HoleGraphic": 7, "FloorSpikesGraphic": 2, "PressurePlateGraphic": 2,
    "BrokenWireGraphic": 2, "SoundAlarmGraphic": 2, "LockedDoorGraphic": 2, "SoundTriggerGraphic": 2, "DoorGraphic": 4,
    "WireGraphic": 11, "PowerSourceGraphic": 1, "WallGraphic": 1, "BarsGraphic": 1, "SpikesGraphic": 1, "TunnelGraphic": 1,
    "KeyGraphic": 1, "CollectibleGraphic": 12, "PushBlockGraphic": 3, "MonsterWallGraphic": 3,
    "DogGraphic": 18, "BigGraphic": 18, "GirlGraphic": 18, "HeavyGraphic": 18, "NerdGraphic": 18,
    "PatrolMonsterGraphic": 5, "GenieMonsterGraphic": 6, "GhostMonsterGraphic": 6, "BullMonsterGraphic": 13,
    "PushBlockDeathEffect": 2, "CollectiblePickupEffect": 2, "KeyPickupEffect": 2, "SoundWaveEffect": 2, "CharacterDeathEffect": 2,
    "MonsterDeathEffect": 2, "MonsterWallDeathEffect": 2,
    "HudGraphic": 1, "KeyMode": 1, "SettingsDB": 1, "LevelWinDB": 1, "LevelLoseDB": 1, "YesNoDB": 1, "BlackGraphic": 1,
    "MainMenuScreen": 1, "LevelSelectScreen": 1, "Story1Screen": 2, "Story2Screen": 2, "EndScreen": 1,
}

CHILDREN = {
    "HudGraphic": ["level_txt", "objective_mc", "key_mc", *CHARACTERS, "menu_btn", "reset_btn", "pause_mc", "monster_mc",
                   "character_mc", "info_mc", "KeymodeMc"],
    "KeyMode": ["RightBtn", "LeftBtn", "UpBtn", "DownBtn", "SpaceBtn", "med", "krot"],
    "SettingsDB": ["done_btn", "soundOn_btn", "soundOff_btn"],
    "LevelWinDB": ["next_btn", "retry_btn", "leave_btn"],
    "LevelLoseDB": ["retry_btn", "skip_btn", "leave_btn"],
    "YesNoDB": ["title_txt", "text_txt", "yes_btn", "no_btn"],
    "MainMenuScreen": ["play_btn", "settings_btn", "clearSave_btn", "RankingBtn", "background_mc"],
    "LevelSelectScreen": [f"l{i}" for i in range(39)] + ["characters_mc", "menu_btn", "settings_btn", "level_txt"],
    "Story1Screen": ["continue_btn"], "Story2Screen": ["continue_btn"], "EndScreen": ["continue_btn"],
}


def child(entry, name):
    for c in entry.get("children", []):
        if c.get("name") == name:
            return c
    return None


def resolve(lib, c):
    return lib.classes[c["class"]] if "class" in c else c


def check(lib, docs):
    errors = []
    ids = {d.name: d.ids for d in docs}

    def check_art(where, art):
        for a in (art if isinstance(art, list) else [art]):
            if a is None:
                continue
            fn, _, ident = a.partition("#")
            if fn not in ids or (ident and ident not in ids[fn]):
                errors.append(f"{where}: art {a} does not exist")

    def walk(where, e):
        if e.get("type") == "button":
            for k in ("up", "over", "down", "hit"):
                if k in e:
                    check_art(f"{where}.{k}", e[k])
            return
        for i, fr in enumerate(e.get("frames", [])):
            check_art(f"{where} frame {i + 1}", fr.get("art"))
            for c in fr.get("children", []):
                if "class" not in c and "text" not in c:
                    walk(f"{where}>{c['name']}", c)
        for c in e.get("children", []):
            if "class" in c and c["class"] not in lib.classes:
                errors.append(f"{where}>{c['name']}: unknown class {c['class']}")
            elif "class" not in c and "text" not in c:
                walk(f"{where}>{c['name']}", c)

    for name, e in lib.classes.items():
        walk(name, e)
    for name, n in CLIPS.items():
        e = lib.classes.get(name)
        if e is None:
            errors.append(f"missing class {name}")
        elif len(e["frames"]) < n:
            errors.append(f"{name}: {len(e['frames'])} frames, needs {n}")
    for name, kids in CHILDREN.items():
        for k in kids:
            if name in lib.classes and child(lib.classes[name], k) is None:
                errors.append(f"{name}: no child {k}")
    for cls in ("DogGraphic", "BigGraphic", "GirlGraphic", "HeavyGraphic", "NerdGraphic"):
        mark = child(lib.classes[cls], "mark_mc")
        if mark is None or resolve(lib, mark)["frames"][0]["art"] is not None:
            errors.append(f"{cls}: mark_mc missing or not empty on its first frame")
    hud = lib.classes["HudGraphic"]
    for panel_name, labels in (("monster_mc", MONSTERS), ("character_mc", CHARACTERS)):
        have = [fr.get("label") for fr in resolve(lib, child(hud, panel_name))["frames"]]
        errors += [f"HudGraphic>{panel_name}: no frame {lab}" for lab in labels if lab not in have]
    for who in CHARACTERS:
        if len(resolve(lib, child(hud, who))["frames"]) < 5:
            errors.append(f"HudGraphic>{who}: fewer than 5 frames")
    obj = child(hud, "objective_mc")
    faces = lib.classes["ObjectiveCharacterGraphic"]["frames"]
    errors += [f"objective character_mc: no frame {c}" for c in CHARACTERS if c not in [fr.get("label") for fr in faces]]
    if len(obj["frames"]) < 2:
        errors.append("objective_mc: fewer than 2 frames")
    if len(lib.classes["LevelButtonGraphic"]["frames"]) < 7:
        errors.append("LevelButtonGraphic: fewer than 7 frames")
    # the wall's renderer asks for its look by the label of its eight neighbours
    import tiles
    wall_labels = {fr.get("label") for fr in lib.classes["WallGraphic"]["frames"]}
    keys = ("l", "r", "u", "d", "ul", "ur", "dl", "dr")
    for bits in range(256):
        label = tiles.wall_label(tiles.wall_quarters({k: bool(bits >> i & 1) for i, k in enumerate(keys)}))
        if label not in wall_labels:
            errors.append(f"WallGraphic: no frame {label}")
            break
    if lib.classes["WallGraphic"]["frames"][0].get("label") != "w0000":
        errors.append("WallGraphic: the lone wall must be the first frame")
    if len(lib.classes["CollectibleGraphic"]["frames"]) != 12:
        errors.append("CollectibleGraphic: needs exactly the 12 frames of the collectible's range")
    return errors
