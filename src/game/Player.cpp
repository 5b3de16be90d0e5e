/*
 * Keeps the player's progress in memory and converts it to and from the JSON record in the save
 * store. The level states sit in a vector that holds TOTAL_LEVELS entries from construction on, so
 * an index check is enough to guard an access. load() takes the record out of the store and hands
 * it to restore(), which checks each part and lists what it found wrong; a non-empty list sends
 * load() on to the backup and to keeping the original. store() goes the other way, through save()
 * and SaveUtil, and needs an open store.
 */
#include "game/Player.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "debug/Debug.h"
#include "game/SaveUtil.h"
#include "platform/store/LocalStore.h"

namespace tw {

namespace {

// With 39 levels, 0 to 38 pass. The sign is tested before the cast, so the unsigned comparison
// never sees a negative index.
bool inRange(std::int32_t index) {
    return index >= 0 && static_cast<std::uint32_t>(index) < Player::TOTAL_LEVELS;
}

// A level state as stored: an integral number from 0 to 3.
std::optional<int> readLevelState(const nlohmann::json& value) {
    // A JSON Boolean is not a number, so true is refused instead of being read as 1.
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // Whole values in floating form pass: 2.0 becomes 2 without a report, while 2.5 and 4 are
    // refused. NaN is refused as well, since it compares unequal to itself.
    if (std::floor(number) != number || number < Player::LEVEL_LOCKED ||
        number > Player::LEVEL_SKIPPED) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool truthy(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) {
        const double d = value.get<double>();
        return d != 0 && !std::isnan(d);
    }
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    // Lists and objects count as true here, even empty ones.
    return !value.is_null();
}

// A classname set: an object of classname to true. An array of classnames is read as the
// same set; entries with values other than true keep their key when the value is truthy.
std::map<std::string, bool> readNameSet(const nlohmann::json& record, const char* key,
                                        std::vector<std::string>& problems) {
    std::map<std::string, bool> names;
    const auto it = record.find(key);
    if (it == record.end()) {
        problems.push_back(std::string("\"") + key + "\" is missing");
        return names;
    }
    if (it->is_object()) {
        for (const auto& [name, value] : it->items()) {
            // Reporting and keeping are separate decisions: {"dog": 1} is reported but keeps the
            // dog, {"dog": false} is reported and drops it.
            if (!(value.is_boolean() && value.get<bool>())) {
                problems.push_back(std::string("\"") + key + "\" entry \"" + name +
                                   "\" is not true");
            }
            if (truthy(value)) names[name] = true;
        }
    } else if (it->is_array()) {
        // Even a list of good names is reported, so the record counts as repaired and load()
        // writes the object form back. Entries that are not strings are left out without a report
        // of their own.
        problems.push_back(std::string("\"") + key + "\" is a list, not an object");
        for (const auto& value : *it) {
            if (value.is_string()) names[value.get<std::string>()] = true;
        }
    } else {
        problems.push_back(std::string("\"") + key + "\" is not an object");
    }
    return names;
}

}  // namespace

// The first level is locked here too; reset() is what opens it for a new game.
Player::Player() : levels_(TOTAL_LEVELS, LEVEL_LOCKED) {}

void Player::reset() {
    std::fill(levels_.begin(), levels_.end(), LEVEL_LOCKED);
    levels_[0] = LEVEL_NEW;
    unlockCharacter("dog");
    playedEnding_ = false;
}

// The key's presence is the whole answer, because seeMonster() and readNameSet() store nothing but
// true.
bool Player::seenMonster(const std::string& classname) const {
    return seenMonster_.contains(classname);
}

void Player::seeMonster(const std::string& classname) {
    seenMonster_[classname] = true;
}

bool Player::hasUnlockedCharacter(const std::string& classname) const {
    return unlockedCharacter_.contains(classname);
}

void Player::unlockCharacter(const std::string& classname) {
    unlockedCharacter_[classname] = true;
}

int Player::totalSkippedLevels() const {
    return static_cast<int>(std::count(levels_.begin(), levels_.end(), LEVEL_SKIPPED));
}

int Player::totalLockedLevels() const {
    return static_cast<int>(std::count(levels_.begin(), levels_.end(), LEVEL_LOCKED));
}

// A skipped level keeps this false until it is completed as well.
bool Player::completedAllLevels() const {
    return std::all_of(levels_.begin(), levels_.end(),
                       [](int state) { return state == LEVEL_COMPLETED; });
}

void Player::completeLevel(std::int32_t index) {
    if (inRange(index)) levels_[index] = LEVEL_COMPLETED;
}

void Player::unlockNextLevel(std::int32_t index) {
    // The first test keeps index + 1 from overflowing. For index 38 the second one fails and
    // nothing changes.
    if (inRange(index) && inRange(index + 1)) levels_[index + 1] = LEVEL_NEW;
}

// The limit is tested before this skip is counted: with two skipped levels a third is allowed,
// after which canSkip() is false. Completing a skipped level lowers the count and so gives a skip
// back.
void Player::skipLevel(std::int32_t index) {
    if (inRange(index) && canSkip()) levels_[index] = LEVEL_SKIPPED;
}

// -1 equals none of the four states, so each isLevel test below answers false for an index outside
// the levels.
int Player::levelState(std::int32_t index) const {
    return inRange(index) ? levels_[index] : -1;
}
bool Player::isLevelLocked(std::int32_t index) const {
    return levelState(index) == LEVEL_LOCKED;
}
bool Player::isLevelCompleted(std::int32_t index) const {
    return levelState(index) == LEVEL_COMPLETED;
}
bool Player::isLevelNew(std::int32_t index) const {
    return levelState(index) == LEVEL_NEW;
}
bool Player::isLevelSkipped(std::int32_t index) const {
    return levelState(index) == LEVEL_SKIPPED;
}

nlohmann::json Player::save() const {
    // Starting from object() makes an empty set save as {}. A default JSON value would be null,
    // which readNameSet() reports as a problem.
    nlohmann::json seen = nlohmann::json::object();
    for (const auto& [name, value] : seenMonster_) seen[name] = value;
    nlohmann::json unlocked = nlohmann::json::object();
    for (const auto& [name, value] : unlockedCharacter_) unlocked[name] = value;
    return {{"levels", levels_},
            {"playedEnding", playedEnding_},
            {"seenMonster", std::move(seen)},
            {"unlockedCharacter", std::move(unlocked)}};
}

// Reads each part on its own and goes on after a problem, so damage to one key does not cost the
// others. The new values are collected in locals, and the members are replaced at the end.
Player::RestoreReport Player::restore(const nlohmann::json& record) {
    RestoreReport report;
    auto& problems = report.problems;
    if (!record.is_object()) {
        problems.push_back("the record is not an object");
        *this = Player();
        return report;
    }
    for (const auto& [key, value] : record.items()) {
        if (key != "levels" && key != "playedEnding" && key != "seenMonster" &&
            key != "unlockedCharacter") {
            // The extra key is not carried over, since save() writes only the four known ones, but
            // it does make the record count as repaired.
            problems.push_back("unexpected key \"" + key + "\"");
        }
    }

    std::vector<int> levels(TOTAL_LEVELS, LEVEL_LOCKED);
    bool levelsMended = false;
    const auto levelsIt = record.find("levels");
    if (levelsIt == record.end() || !levelsIt->is_array()) {
        problems.push_back(levelsIt == record.end() ? "\"levels\" is missing"
                                                    : "\"levels\" is not a list");
        levelsMended = true;
    } else {
        if (levelsIt->size() != TOTAL_LEVELS) {
            problems.push_back("\"levels\" holds " + std::to_string(levelsIt->size()) +
                               " states instead of " + std::to_string(TOTAL_LEVELS));
            levelsMended = true;
        }
        // A longer list loses its tail, and a shorter one leaves the remaining levels locked.
        const std::size_t count = std::min<std::size_t>(levelsIt->size(), TOTAL_LEVELS);
        for (std::size_t i = 0; i < count; ++i) {
            if (auto state = readLevelState((*levelsIt)[i])) {
                levels[i] = *state;
            } else {
                problems.push_back("level " + std::to_string(i) + " has the invalid state " +
                                   (*levelsIt)[i].dump());
                levelsMended = true;
            }
        }
    }
    // Only a damaged list is adjusted. One with 39 valid states is taken as it stands, even when a
    // locked level follows a completed one.
    if (levelsMended) {
        // Whatever was won or skipped stays reachable: the level after it is open, as if
        // it had just been played. A first level lost to damage reopens as new.
        for (std::size_t i = 0; i + 1 < TOTAL_LEVELS; ++i) {
            // A list cut to [1, 3] reads as completed, skipped, then 37 locked; at i = 1 this sets
            // levels[2] to new. It goes no further, because a new level does not open the one
            // after it.
            if ((levels[i] == LEVEL_COMPLETED || levels[i] == LEVEL_SKIPPED) &&
                levels[i + 1] == LEVEL_LOCKED) {
                levels[i + 1] = LEVEL_NEW;
            }
        }
        const bool anyOpen = std::any_of(levels.begin(), levels.end(),
                                         [](int state) { return state != LEVEL_LOCKED; });
        // For ["x", 1] the states become 0, 1, 2 and this turns the first into 2. When every level
        // is locked, all of them stay so.
        if (anyOpen && levels[0] == LEVEL_LOCKED) levels[0] = LEVEL_NEW;
    }

    bool playedEnding = false;
    const auto endingIt = record.find("playedEnding");
    if (endingIt == record.end()) {
        problems.push_back("\"playedEnding\" is missing");
    } else if (!endingIt->is_boolean()) {
        problems.push_back("\"playedEnding\" is not a Boolean");
        playedEnding = truthy(*endingIt);
    } else {
        playedEnding = endingIt->get<bool>();
    }

    seenMonster_ = readNameSet(record, "seenMonster", problems);
    unlockedCharacter_ = readNameSet(record, "unlockedCharacter", problems);
    levels_ = std::move(levels);
    playedEnding_ = playedEnding;
    return report;
}

bool Player::load() {
    LocalStore* store = SaveUtil::store();
    if (!store || !store->contains(SAVE_KEY)) return false;
    // This is a copy, so later writes to the store cannot change the original while it is still
    // needed.
    const nlohmann::json original = *store->get(SAVE_KEY);
    const RestoreReport report = restore(original);
    if (!report.repaired()) return true;

    // Mending guesses; the copy kept before the last save may simply be right.
    bool fromBackup = false;
    if (const auto backup = store->backupValues();
        backup && backup->is_object() && backup->contains(SAVE_KEY)) {
        // A separate Player takes the backup, so a backup that needs repair itself is dropped and
        // the mended state in *this stands.
        Player previous;
        if (!previous.restore((*backup)[SAVE_KEY]).repaired()) {
            *this = std::move(previous);
            fromBackup = true;
        }
    }

    std::string keptAs = DAMAGED_KEY;
    // With "player.damaged" and "player.damaged.2" taken, the loop stops at "player.damaged.3", so
    // no earlier original is overwritten.
    for (int n = 2; store->contains(keptAs); ++n) {
        keptAs = std::string(DAMAGED_KEY) + "." + std::to_string(n);
    }
    store->set(keptAs, original);
    // save() now describes the mended state or the backup's, and either form restores without a
    // repair at the next load.
    store->set(SAVE_KEY, save());
    std::string problems;
    for (const std::string& problem : report.problems) problems += "\n\t" + problem;
    Debug::warn(std::string("The saved progress was damaged and has been ") +
                (fromBackup ? "replaced by the sound copy saved before it" : "mended") +
                "; the original is kept under the key \"" + keptAs + "\"." + problems);
    // The damaged file must not become the backup: that may be the only sound copy left.
    store->keepBackupAtNextFlush();
    SaveUtil::save();
    return true;
}

bool Player::store() const {
    // With no store open, this answers before a record is built.
    if (!SaveUtil::loaded()) return false;
    SaveUtil::setData(SAVE_KEY, save());
    return SaveUtil::save();
}

}  // namespace tw
