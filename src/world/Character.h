// The five playable characters. Character holds what they share: the teleport arrival and
// departure, turning to face an occupied cell before stepping into it, pushing blocks when
// strong, picking up keys and collectibles, opening a locked door directly above or below
// the cell reached when the matching key has been found, waiting locked until a locked door
// of the same name frees it, and the hint mark near the target of its action. Each
// subclass adds one action: bark, jump, scream, roll or repair.
#pragma once

#include <cstdint>

#include "world/Movable.h"

namespace tw {

class Character : public Avatar {
  public:
    Character();
    static void defineClass();

    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;

    void start();
    void end();
    void stopMoving() override;
    virtual bool performAction();
    virtual bool stopPerformingAction();
    void handleUnlock(const InputData& data);

    bool move(int direction) override;
    bool canMoveTo(std::uint32_t column, std::uint32_t row) override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    bool performingAction = false;
    int actionTimer = 0;
    int totalActionTime = 1000;
    bool isStrong = false;
    bool isSneaky = false;
    bool isLocked = false;
    bool isStarting = false;
    int startTimer = 0;
    int totalStartTime = 1000;
    bool isEnding = false;
    int endTimer = 0;
    int totalEndTime = 1000;
    bool isPushing = false;
    int pushTimer = 0;
    int pushMoveDelayTime = 100;
    int pushTweenTime = 100;
    int savedMoveDelayTime = 0;
    int savedTweenTime = 0;
    bool orienting = false;
    int orientTime = 0;
    bool nearSpecialTile = false;
    int nearSpecialTileTime = 0;

  protected:
    // The hint test of arriving in a cell; the dog has none.
    virtual bool isNearSpecialTile() const { return false; }
    void showExclamation();
    void hideExclamation();
    // The base action start shared by every class: flags, output, timer, hint hidden.
    bool beginAction();
    // Stuns the monsters and sets off the sound triggers within range (or undoes it).
    void soundOut(int range, bool on);
    // Ends a bark, scream or repair before a step.
    void endActionBeforeStep();
};

class Dog : public Character {
  public:
    Dog();
    static void defineClass();
    bool canMove() override { return !performingAction; }
    bool performAction() override;
    bool stopPerformingAction() override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;

    int soundRange = 1;
};

class BigKid : public Character {
  public:
    BigKid();
    static void defineClass();
    bool canMove() override { return !performingAction; }
    bool performAction() override;
    bool stopPerformingAction() override;

    StringListPtr jumpOverClassnames;
    int jumpDelay = 300;

  protected:
    bool isNearSpecialTile() const override;
};

class GirlKid : public Character {
  public:
    GirlKid();
    static void defineClass();
    bool performAction() override;
    bool stopPerformingAction() override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;

    int soundRange = 1;

  protected:
    bool isNearSpecialTile() const override;
};

class HeavyKid : public Character {
  public:
    HeavyKid();
    static void defineClass();
    bool canMove() override { return !performingAction; }
    bool performAction() override;
    bool stopPerformingAction() override;
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    int rollMoveDelayTime = 100;
    int rollTweenTime = 130;

  protected:
    bool isNearSpecialTile() const override;
};

class NerdKid : public Character {
  public:
    NerdKid();
    static void defineClass();
    bool performAction() override;
    bool stopPerformingAction() override;
    void setToGridPos(std::uint32_t column, std::uint32_t row) override;

  protected:
    bool isNearSpecialTile() const override;
};

}  // namespace tw
