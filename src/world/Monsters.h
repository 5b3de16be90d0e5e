// Monsters: avatars that move by themselves and kill a character by stepping into its
// cell. The patrol monster walks a fixed turning pattern; the chasing monsters (genie and
// ghost) sleep until a character comes near and then follow it along a searched path; the
// bull charges at a character it sees along its row or column and stuns itself against the
// first obstacle. Barks, screams and alarms stun them. The monster wall is no Monster: it
// stands still, two cells wide, and only shows whether something is near.
#pragma once

#include <cstdint>
#include <optional>

#include "world/Movable.h"
#include "world/PathSearch.h"

namespace tw {

class Character;

class Monster : public Avatar {
  public:
    Monster();
    static void defineClass();

    virtual void stun();
    virtual void unstun();
    // Kills a character standing in the new cell, then takes the cell.
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;

    bool isStunned = false;
};

class PatrolMonster : public Monster {
  public:
    static constexpr int CLOCKWISE = 0;
    static constexpr int COUNTER_CLOCKWISE = 1;
    static constexpr int BACK_FORTH = 2;

    PatrolMonster();
    static void defineClass();
    void stun() override;
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    int patrolType = CLOCKWISE;
    std::uint32_t stepCounter = 0;
};

class ChaseMonster : public Monster {
  public:
    ChaseMonster();
    static void defineClass();

    void activate() override;
    void stun() override;
    void unstun() override;
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;
    void handleCharacterMove(const InputData& data);
    void findTarget();

    bool isSleeping() const { return target() == nullptr; }
    // The character being chased, or null.
    Character* target() const;
    const std::optional<PathSearch::Path>& path() const { return path_; }

  protected:
    // The walkability test of the path search: the monster's own entry rule.
    std::optional<PathSearch::Path> searchPathTo(const Tile& tile);

  private:
    ModelRef target_;
    std::optional<PathSearch::Path> path_;
};

class GenieMonster : public ChaseMonster {
  public:
    GenieMonster();
    static void defineClass();
};

// Enters any cell, is never killed; only a hole takes it out of the level.
class GhostMonster : public ChaseMonster {
  public:
    GhostMonster();
    static void defineClass();
    bool canMoveTo(std::uint32_t, std::uint32_t) override { return true; }
    void kill() override {}
};

class BullMonster : public Monster {
  public:
    BullMonster();
    static void defineClass();

    void stun() override;
    void run();
    void slam();
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    bool isRunning = false;
    bool isSlammed = false;
    int slamTime = 0;
    int totalSlamTime = 1000;
    StringListPtr sightBlockClassnames;

  private:
    bool isClear(std::uint32_t column, std::uint32_t row) const;
    bool blocksSight(const Tile* tile) const;
    void lookForCharacters();
    ClassnameMatcher sightBlocking_;
};

class MonsterWall : public Avatar {
  public:
    MonsterWall();
    static void defineClass();
    void handleCharacterMove(const InputData& data);
    // Broken by a charging bull or a rolling heavy kid: heard, then gone.
    void smash();

    bool isCharacterNear = false;
    bool isHeavyCharacterNear = false;
};

}  // namespace tw
