// LevelValidator: the checks a level designer wants before playing a level. It looks at the
// tiles of a level, either the records of a level file (each built into a model of a scratch
// kernel that is never activated, so nothing runs) or the tiles a kernel holds (the editor's
// level), and reports what would break the level or make it unwinnable, together with the
// links that the name-based wiring makes: switch to triggerable, key to locked door, locked
// door to the character it frees.
//
// Errors: a record that cannot be read or names no known tile class, no character, neither
// a collectible nor a locked character (the level can never be won), a locked character with
// no locked door of its name, a locked door with no key of its name, a tile outside the grid,
// two tiles in one cell of the same layer. Warnings: no character named "start", a
// triggerable with no switch of its name, a switch with no triggerable of its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Bundle.h"

namespace tw {

class Kernel;
class Tile;

enum class FindingSeverity { Error, Warning };

// One thing found wrong. `check` is a stable short name ("no-character"); `tiles` are
// indexes into LevelReport::tiles of the tiles concerned (empty for level-wide findings).
struct LevelFinding {
    FindingSeverity severity = FindingSeverity::Error;
    std::string check;
    std::string message;
    std::vector<int> tiles;
    // The record the finding is about when no tile could be made of it; -1 otherwise.
    int record = -1;
};

// One tile as the checks see it.
struct LevelTileInfo {
    int record = -1;  // position in the level's record list or the kernel's model list
    std::string classname;
    std::string targetname;  // empty when it has none
    double column = 0;
    double row = 0;
    int width = 1;
    int height = 1;
    bool isStatic = true;
    bool isCharacter = false;
    bool isLocked = false;  // a character waiting for its locked door
    bool isSwitch = false;  // a trigger other than a locked door
    bool isTriggerable = false;
    bool isKey = false;
    bool isLockedDoor = false;
    bool isCollectible = false;
};

enum class LinkKind { SwitchToTriggerable, KeyToLockedDoor, LockedDoorToCharacter };

// A link of the wiring, between two tiles of the report.
struct LevelLink {
    LinkKind kind = LinkKind::SwitchToTriggerable;
    int from = -1;
    int to = -1;
};

struct LevelReport {
    std::vector<LevelTileInfo> tiles;
    std::vector<LevelFinding> findings;
    std::vector<LevelLink> links;
    // Tiles whose name has no partner: a switch, triggerable, key or locked door that no
    // link reaches, or a locked character without its door.
    std::vector<int> unpartnered;

    int errorCount() const;
    int warningCount() const;
    bool hasErrors() const { return errorCount() > 0; }
    // One line per finding, errors first: "error: message" / "warning: message".
    std::vector<std::string> lines() const;
};

class LevelValidator {
  public:
    static constexpr int DEFAULT_COLUMNS = 22;
    static constexpr int DEFAULT_ROWS = 17;

    // Checks the records of a level file. The grid size is that of the game's configuration.
    static LevelReport validateRecords(const BundleList& records);
    // Checks the tiles held by a kernel (models that are not tiles are skipped); the grid
    // size is that of its "grid" model, or the default without one.
    static LevelReport validateKernel(Kernel& kernel);
    // The checks themselves, on tiles already described; `findings` holds what was found
    // while reading them and is kept at the front.
    static LevelReport validate(std::vector<LevelTileInfo> tiles, int columns, int rows,
                                std::vector<LevelFinding> findings = {});

    static LevelTileInfo describe(const Tile& tile, int record);
};

}  // namespace tw
