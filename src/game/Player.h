// The player's progress: the state of each of the 39 built-in levels, the monsters already
// introduced, the characters unlocked, and whether the closing story has been played.
// One Player lives for the whole run; the shell loads it from the local save store, makes
// every decision about moving between levels from it, and saves it back. The level play
// records seen monsters and freed characters here directly.
//
// The stored form is an object with exactly the keys "levels", "playedEnding",
// "seenMonster" and "unlockedCharacter". A stored record of any other shape is mended to
// the nearest valid record on restore, so a damaged save never crashes the game and keeps
// as much progress as it can; load() also keeps the damaged original aside in the store.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tw {

class Player {
  public:
    static constexpr int LEVEL_LOCKED = 0;
    static constexpr int LEVEL_COMPLETED = 1;
    static constexpr int LEVEL_NEW = 2;
    static constexpr int LEVEL_SKIPPED = 3;
    static constexpr std::uint32_t TOTAL_LEVELS = 39;
    // Skips allowed at any one time.
    static constexpr int MAX_SKIPPED_LEVELS = 3;

    // The store key of the progress record, and the key prefix damaged originals are kept
    // under ("player.damaged", "player.damaged.2", ...).
    static constexpr const char* SAVE_KEY = "player";
    static constexpr const char* DAMAGED_KEY = "player.damaged";

    // What restore found wrong with a record; empty when it was taken unchanged.
    struct RestoreReport {
        std::vector<std::string> problems;
        bool repaired() const { return !problems.empty(); }
    };

    // All levels locked, nothing seen or unlocked, ending not played.
    Player();

    // All levels locked but the first, which is new; the dog unlocked; ending not played.
    // Seen monsters and other unlocked characters stay.
    void reset();

    bool seenMonster(const std::string& classname) const;
    void seeMonster(const std::string& classname);
    bool hasUnlockedCharacter(const std::string& classname) const;
    void unlockCharacter(const std::string& classname);
    int charactersUnlocked() const { return static_cast<int>(unlockedCharacter_.size()); }

    bool canSkip() const { return totalSkippedLevels() < MAX_SKIPPED_LEVELS; }
    int totalSkippedLevels() const;
    int totalLockedLevels() const;
    bool completedAllLevels() const;

    // Indexes outside 0 to 38 are ignored.
    void completeLevel(std::int32_t index);
    // The level after index becomes new, whatever its state; the last level has none.
    void unlockNextLevel(std::int32_t index);
    // Only while canSkip().
    void skipLevel(std::int32_t index);

    bool isLevelLocked(std::int32_t index) const;
    bool isLevelCompleted(std::int32_t index) const;
    bool isLevelNew(std::int32_t index) const;
    bool isLevelSkipped(std::int32_t index) const;
    // The state of a level, or -1 outside the levels.
    int levelState(std::int32_t index) const;
    const std::vector<int>& levels() const { return levels_; }

    bool playedEnding() const { return playedEnding_; }
    void setPlayedEnding(bool played) { playedEnding_ = played; }

    // The progress record.
    nlohmann::json save() const;
    // Takes a record as the new state. A record of the right shape is taken unchanged;
    // anything else is mended (see the report) rather than trusted.
    RestoreReport restore(const nlohmann::json& record);

    // Restores from the record under "player" in the open save store, if there is one.
    // A damaged record gives way to the store's backup when that holds a sound record, and
    // is mended otherwise; either way its original is kept under a free "player.damaged"
    // key and flushed without touching the backup, and a warning written. False when there
    // was no record to restore.
    bool load();
    // Stores the record under "player" and flushes; true when it reached storage.
    bool store() const;

  private:
    std::vector<int> levels_;
    bool playedEnding_ = false;
    std::map<std::string, bool> seenMonster_;
    std::map<std::string, bool> unlockedCharacter_;
};

}  // namespace tw
