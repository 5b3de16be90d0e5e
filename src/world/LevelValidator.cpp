/*
 * Reduces a level's tiles to plain LevelTileInfo descriptions and checks those, so the checks
 * themselves touch no model. validateRecords and validateKernel are two front ends that differ in
 * where the tiles and the grid size come from; both end in validate. There the tile list is
 * settled before the first check, because findings, links and unpartnered all refer to tiles by
 * their position in it, while LevelTileInfo::record keeps the position in the source list.
 * validate walks the cells first, then groups the tiles by name and links the groups, and last
 * looks for tiles whose name leads nowhere.
 */
#include "world/LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <tuple>
#include <utility>

#include "engine/Kernel.h"
#include "level/ConfigDocuments.h"
#include "platform/NumberText.h"
#include "world/Character.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Switches.h"
#include "world/Tile.h"

namespace tw {

namespace {

std::string describeTile(const LevelTileInfo& t) {
    std::string text = t.classname;
    if (!t.targetname.empty()) text += " '" + t.targetname + "'";
    // As the file gives it: NaN, Infinity and 1e+300 are what a designer must find.
    const auto cell = [](double v) { return numberToText(v); };
    return text + " at " + cell(t.column) + "," + cell(t.row);
}

// Leaves record at -1; the unreadable lambda in validateRecords fills it in for findings that have
// no tile to point at.
LevelFinding finding(FindingSeverity severity, std::string check, std::string message,
                     std::vector<int> tiles = {}) {
    LevelFinding f;
    f.severity = severity;
    f.check = std::move(check);
    f.message = std::move(message);
    f.tiles = std::move(tiles);
    return f;
}

}  // namespace

int LevelReport::errorCount() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const auto& f) {
        return f.severity == FindingSeverity::Error;
    }));
}

int LevelReport::warningCount() const {
    // Whatever is not an error counts as a warning here, so a third severity would be counted
    // among the warnings without any change to this line.
    return static_cast<int>(findings.size()) - errorCount();
}

std::vector<std::string> LevelReport::lines() const {
    std::vector<std::string> out;
    // One pass over the findings per severity puts the errors first and still keeps the order of
    // discovery within each group.
    for (const auto severity : {FindingSeverity::Error, FindingSeverity::Warning}) {
        for (const auto& f : findings) {
            if (f.severity != severity) continue;
            out.push_back(
                std::string(severity == FindingSeverity::Error ? "error: " : "warning: ") +
                f.message + " [" + f.check + "]");
        }
    }
    return out;
}

LevelTileInfo LevelValidator::describe(const Tile& tile, int record) {
    LevelTileInfo t;
    t.record = record;
    t.classname = tile.classname();
    // A missing name and an empty one become the same thing, and the checks treat both as unnamed.
    t.targetname = tile.targetname().value_or("");
    t.column = tile.x();
    t.row = tile.y();
    t.width = tile.width;
    t.height = tile.height;
    t.isStatic = tile.isStatic;
    if (const auto* character = dynamic_cast<const Character*>(&tile)) {
        t.isCharacter = true;
        t.isLocked = character->isLocked;
    }
    t.isLockedDoor = dynamic_cast<const LockedDoor*>(&tile) != nullptr;
    // Locked doors are kept out of the switches even when they are triggers, because a door that
    // only frees a character would otherwise draw the switch-without-triggerable warning. validate
    // lets them act as switches through its own doors map.
    t.isSwitch = !t.isLockedDoor && dynamic_cast<const Trigger*>(&tile) != nullptr;
    t.isTriggerable = dynamic_cast<const Triggerable*>(&tile) != nullptr;
    t.isKey = dynamic_cast<const Key*>(&tile) != nullptr;
    t.isCollectible = dynamic_cast<const Collectible*>(&tile) != nullptr;
    return t;
}

LevelReport LevelValidator::validateRecords(const BundleList& records) {
    GameKernel kernel(10);
    pugi::xml_document config;
    if (loadConfigDocument(GAME_CONFIG, config)) kernel.init(config);
    int columns = DEFAULT_COLUMNS;
    int rows = DEFAULT_ROWS;
    // A throwaway grid model is made just to read its size. If the configuration did not load or
    // no Grid comes back, the cast gives null and the default 22 x 17 stays.
    const ModelPtr gridModel = kernel.create("grid", std::nullopt, nullptr, false);
    if (const auto* grid = dynamic_cast<const Grid*>(gridModel.get())) {
        columns = grid->columns;
        rows = grid->rows;
    }
    if (gridModel) gridModel->destroy();

    const std::vector<std::string> known = Kernel::getAllClassnames();
    std::vector<LevelTileInfo> tiles;
    std::vector<LevelFinding> findings;
    const auto unreadable = [&](int index, const std::string& check, const std::string& why) {
        LevelFinding f =
            finding(FindingSeverity::Error, check, "record " + std::to_string(index) + ": " + why);
        f.record = index;
        findings.push_back(std::move(f));
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int index = static_cast<int>(i);
        const BundlePtr& record = records[i];
        // A null record is handled like one without a classname, so it becomes a finding and the
        // loop goes on to the next record.
        const Text classname = record ? record->getUtfString("classname") : std::nullopt;
        if (!classname || classname->empty()) {
            unreadable(index, "unreadable-record", "has no classname");
            continue;
        }
        // Models are made but never added: nothing joins a grid or runs.
        ModelPtr model;
        try {
            if (std::find(known.begin(), known.end(), *classname) == known.end()) {
                unreadable(index, "unknown-classname", "unknown classname \"" + *classname + "\"");
                continue;
            }
            if (!Kernel::extendsBaseClassname(*classname, "tile")) {
                unreadable(index, "unknown-classname",
                           "classname \"" + *classname + "\" is not a tile");
                continue;
            }
            model = kernel.create(*classname, record->getUtfString("targetname"), nullptr, false);
            if (!model) {
                unreadable(index, "unknown-classname",
                           "classname \"" + *classname + "\" cannot be created");
                continue;
            }
            model->restore(*record);
        } catch (const std::exception& e) {
            unreadable(index, "unreadable-record", *classname + ": " + e.what());
            // The model is declared outside the try block so that it can be destroyed here when
            // restore throws halfway. If the exception came before create returned, it is still
            // null.
            if (model) model->destroy();
            continue;
        }
        if (const auto* tile = dynamic_cast<const Tile*>(model.get())) {
            LevelTileInfo info = describe(*tile, index);
            // The tile keeps whole cells; the record says where the file really put it.
            if (record->getType("x") != DataType::VOID) info.column = record->getDouble("x");
            // A VOID coordinate keeps the value that describe took from the model. Any other is
            // passed on unrounded, so 3.7 shows up in messages as 3.7 and NaN reaches the range
            // test in validate.
            if (record->getType("y") != DataType::VOID) info.row = record->getDouble("y");
            tiles.push_back(std::move(info));
        }
        model->destroy();
    }
    // The descriptions own copies of their strings and numbers, so the kernel can go before the
    // checks run.
    kernel.destroy();
    return validate(std::move(tiles), columns, rows, std::move(findings));
}

LevelReport LevelValidator::validateKernel(Kernel& kernel) {
    int columns = DEFAULT_COLUMNS;
    int rows = DEFAULT_ROWS;
    if (auto* grid = dynamic_cast<Grid*>(kernel.findFirstByClassname("grid").get())) {
        columns = grid->columns;
        rows = grid->rows;
    }
    std::vector<LevelTileInfo> tiles;
    if (ModelManager* models = kernel.modelManager()) {
        int index = 0;
        models->forEach([&](const ModelPtr& model) {
            if (const auto* tile = dynamic_cast<const Tile*>(model.get());
                tile && tile->isSavable()) {
                tiles.push_back(describe(*tile, index));
            }
            // Counts every model, including those skipped above, so that record is a position in
            // the kernel's model list and not in the list of tiles.
            ++index;
        });
    }
    return validate(std::move(tiles), columns, rows);
}

LevelReport LevelValidator::validate(std::vector<LevelTileInfo> tiles, int columns, int rows,
                                     std::vector<LevelFinding> findings) {
    LevelReport report;
    report.tiles = std::move(tiles);
    report.findings = std::move(findings);
    const auto& all = report.tiles;
    const auto error = [&](std::string check, std::string message, std::vector<int> t = {}) {
        report.findings.push_back(
            finding(FindingSeverity::Error, std::move(check), std::move(message), std::move(t)));
    };
    const auto warning = [&](std::string check, std::string message, std::vector<int> t = {}) {
        report.findings.push_back(
            finding(FindingSeverity::Warning, std::move(check), std::move(message), std::move(t)));
    };

    // Where each tile stands, and the grid's layers as the game would fill them.
    std::map<std::tuple<bool, long long, long long>, int> occupant;
    // occupant maps a layer and cell to the first tile that claimed it. isStatic is part of the
    // key, so a static and a dynamic tile may share a cell without a finding.
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const LevelTileInfo& t = all[i];
        // Beyond any grid's size the cell number would not even fit a long long.
        constexpr double FAR = 1e9;
        // The comparisons are negated on purpose: NaN < FAR is false, so NaN counts as outside
        // along with infinities and huge values. Written as >= FAR, the test would let NaN through
        // to the cast below, where converting it to an integer is undefined.
        bool outside = !(std::abs(t.column) < FAR) || !(std::abs(t.row) < FAR);
        // A tile with a width or height of 0 or less is still checked as covering one cell.
        for (int dc = 0; dc < std::max(1, t.width) && !outside; ++dc) {
            for (int dr = 0; dr < std::max(1, t.height) && !outside; ++dr) {
                const long long c = static_cast<long long>(t.column) + dc;
                const long long r = static_cast<long long>(t.row) + dr;
                // A tile must fit completely. With 22 columns, a tile of width 2 at column 21
                // passes for cell 21 and fails for cell 22. The flag ends both loops, so the tile
                // gets one outside-grid error, but the cells it claimed before that stay claimed.
                if (c < 0 || r < 0 || c >= columns || r >= rows) {
                    outside = true;
                    break;
                }
                // try_emplace leaves the first claimant in place, so a third tile in a cell is
                // reported against the first, not the second. The report is per cell: two tiles of
                // width 2 lying exactly on each other give two overlap errors.
                auto [it, fresh] = occupant.try_emplace({t.isStatic, c, r}, i);
                if (!fresh) {
                    error("overlap",
                          describeTile(t) + " shares a cell with " + describeTile(all[it->second]),
                          {it->second, i});
                }
            }
        }
        if (outside) {
            error("outside-grid",
                  describeTile(t) + " is outside the " + std::to_string(columns) + " x " +
                      std::to_string(rows) + " grid",
                  {i});
        }
    }

    // Multimaps, because several tiles may carry the same name and each of them takes part in the
    // wiring.
    std::multimap<std::string, int> switches, triggerables, keys, doors, characters;
    bool anyCharacter = false, anyCollectible = false, anyLocked = false, anyStart = false;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const LevelTileInfo& t = all[i];
        anyCollectible |= t.isCollectible;
        if (t.isCharacter) {
            anyCharacter = true;
            anyLocked |= t.isLocked;
            anyStart |= t.targetname == "start";
            if (!t.targetname.empty()) characters.emplace(t.targetname, i);
        }
        // Unnamed tiles enter none of the maps, otherwise the empty string would link them all to
        // each other. The last loop tests for the missing name separately.
        if (t.targetname.empty()) continue;
        if (t.isSwitch) switches.emplace(t.targetname, i);
        // A locked door is a switch too: once unlocking, it counts as on for its name.
        if (t.isLockedDoor) doors.emplace(t.targetname, i);
        if (t.isTriggerable) triggerables.emplace(t.targetname, i);
        if (t.isKey) keys.emplace(t.targetname, i);
    }

    if (!anyCharacter) error("no-character", "the level has no character");
    if (!anyCollectible && !anyLocked) {
        error("never-winnable",
              "the level has neither a collectible nor a locked character, so it can never be won");
    }
    // Without any character the no-character error already says enough, so this warning is held
    // back.
    if (anyCharacter && !anyStart) {
        warning("no-start", "no character is named \"start\"; the first character starts");
    }

    std::set<int> partnered;
    // Links every pair of equal names: two switches and three triggerables called "a" give six
    // links. Both ends are noted in partnered, and a name found on one side only adds nothing.
    const auto link = [&](LinkKind kind, const std::multimap<std::string, int>& from,
                          const std::multimap<std::string, int>& to) {
        for (const auto& [name, a] : from) {
            auto [first, last] = to.equal_range(name);
            for (auto it = first; it != last; ++it) {
                report.links.push_back({kind, a, it->second});
                partnered.insert(a);
                partnered.insert(it->second);
            }
        }
    };
    link(LinkKind::SwitchToTriggerable, switches, triggerables);
    link(LinkKind::SwitchToTriggerable, doors, triggerables);
    link(LinkKind::KeyToLockedDoor, keys, doors);
    // The characters map also holds unlocked characters, so a door links to any character of its
    // name. Such a door counts as partnered even when it has no key and gets the error below.
    link(LinkKind::LockedDoorToCharacter, doors, characters);

    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const LevelTileInfo& t = all[i];
        const bool named = !t.targetname.empty();
        if (t.isCharacter && t.isLocked && (!named || !doors.count(t.targetname))) {
            error("locked-character-without-door",
                  describeTile(t) + " is locked but no locked door has its name", {i});
        }
        if (t.isLockedDoor && (!named || !keys.count(t.targetname))) {
            error("locked-door-without-key", describeTile(t) + " has no key of its name", {i});
        }
        // A locked door of the same name is enough to satisfy a triggerable, matching the second
        // link call above.
        if (t.isTriggerable &&
            (!named || (!switches.count(t.targetname) && !doors.count(t.targetname)))) {
            warning("triggerable-without-switch",
                    describeTile(t) + (named ? " has no switch of its name" : " has no name"), {i});
        }
        if (t.isSwitch && (!named || !triggerables.count(t.targetname))) {
            warning("switch-without-triggerable",
                    describeTile(t) + (named ? " has no triggerable of its name" : " has no name"),
                    {i});
        }
        // This is wider than the checks above: a key without a door produces no finding, yet it is
        // listed in unpartnered. Unlocked characters and collectibles need no partner and are left
        // out.
        const bool wired = t.isSwitch || t.isTriggerable || t.isKey || t.isLockedDoor ||
                           (t.isCharacter && t.isLocked);
        if (wired && !partnered.count(i)) report.unpartnered.push_back(i);
    }
    return report;
}

}  // namespace tw
