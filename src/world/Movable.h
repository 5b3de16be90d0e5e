// Movable tiles: things that step one cell at a time, each axis locked for moveDelayTime
// after a step so that held keys and monster timers pace the steps. Avatar adds the rules
// of doors, bars and tunnels, heavy bodies working pressure plates and a death effect;
// PushBlock is the movable that strong characters push.
#pragma once

#include <cstdint>

#include "engine/ClassnameMatcher.h"
#include "world/Tile.h"

namespace tw {

class Movable : public Tile {
  public:
    Movable();
    static void defineClass();

    bool moveRight() { return move(RIGHT); }
    bool moveLeft() { return move(LEFT); }
    bool moveUp() { return move(UP); }
    bool moveDown() { return move(DOWN); }
    // One step in a direction (0 right, 1 down, 2 left, 3 up).
    virtual bool move(int direction);

    bool canMoveRight() { return canMoveInDirection(RIGHT); }
    bool canMoveLeft() { return canMoveInDirection(LEFT); }
    bool canMoveUp() { return canMoveInDirection(UP); }
    bool canMoveDown() { return canMoveInDirection(DOWN); }
    bool canMoveInDirection(int direction);
    virtual bool canMoveTo(std::uint32_t column, std::uint32_t row);
    // Whether the player's direction keys are passed on at all.
    virtual bool canMove() { return true; }
    virtual void stopMoving();

    // The tile move, then "onMove".
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;
    // Runs down the axis locks.
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    bool movingh = false, movingv = false;
    bool movingr = false, movingl = false;
    bool movingu = false, movingd = false;
    double moveTimeh = 0, moveTimev = 0;
    int moveDelayTime = 50;
    int tweenTime = 1000;
    StringListPtr occupiedClassnames;
    bool isHeavy = false;

  protected:
    // Refuses a tile whose class, or a base of it, is in occupiedClassnames.
    virtual bool canWalkOver(const Tile& tile) const;
    // Sets the axis lock and direction flags of a step in that direction.
    void lockAxis(int direction);

  private:
    ClassnameMatcher blocking_;
};

class Avatar : public Movable {
  public:
    Avatar();
    static void defineClass();

    bool canMoveTo(std::uint32_t column, std::uint32_t row) override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;
    void kill() override;

    bool isShort = false;
    bool isSkinny = false;
    Text deathEffect;
};

class PushBlock : public Movable {
  public:
    PushBlock();
    static void defineClass();

    bool canMoveTo(std::uint32_t column, std::uint32_t row) override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;
    void kill() override;
    void handleCharacterMove(const InputData& data);

    bool isCharacterNear = false;
    Text deathEffect;
};

}  // namespace tw
