// Switches, the things they control, keys and wires. Levels are wired by name: a switch (a
// Trigger) and the things it controls (Triggerables) share a targetname, and every change of
// a switch reaches every triggerable of that name, which follows the AND of all its
// switches or toggles. Wires and power sources only draw the link; the name is the link.
// All of these are static tiles.
#pragma once

#include <cstdint>

#include "world/Tile.h"

namespace tw {

class Trigger : public Tile {
  public:
    Trigger();
    static void defineClass();

    // Links "onTrigger" to the input "trigger" of every triggerable sharing the targetname.
    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;

    virtual void turnOn();
    virtual void turnOff();
    void trigger() { isOn_ ? turnOff() : turnOn(); }
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { on ? turnOn() : turnOff(); }

  protected:
    bool isOn_ = false;
};

class Triggerable : public Tile {
  public:
    Triggerable();
    static void defineClass();

    virtual void turnOn();
    virtual void turnOff();
    void trigger() { isOn_ ? turnOff() : turnOn(); }
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { on ? turnOn() : turnOff(); }
    void handleTrigger(const InputData& data);

    bool isAnd = true;

  protected:
    bool isOn_ = false;

  private:
    bool toggling_ = false;
};

class PressurePlate : public Trigger {
  public:
    PressurePlate();
    static void defineClass();
    void turnOn() override;
    void turnOff() override;
};

class SoundTrigger : public Trigger {
  public:
    SoundTrigger();
    static void defineClass();
};

class BrokenWire : public Trigger {
  public:
    BrokenWire();
    static void defineClass();
};

class LockedDoor : public Trigger {
  public:
    LockedDoor();
    static void defineClass();

    // Also links "onTurnOn" to the input "unlock" of the character sharing the targetname.
    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;
    // Starts unlocking: fires "onTrigger" only; "onTurnOn" comes when the timer runs out.
    void turnOn() override;
    void update(std::uint64_t stepTime, std::uint64_t stepDt) override;

    int totalUnlockTime = 1000;
    int unlockTimer = 0;
};

class Door : public Triggerable {
  public:
    Door();
    static void defineClass();
    void turnOn() override;
    // Closing crushes what stands in the doorway, 150 ms later, unless it reopens first.
    void turnOff() override;
};

class FloorSpikes : public Triggerable {
  public:
    FloorSpikes();
    static void defineClass();
    void turnOn() override;
    void turnOff() override;
    void handleCharacterMove(const InputData& data);

  private:
    void spikeWhatStandsHere();
};

class SoundAlarm : public Triggerable {
  public:
    SoundAlarm();
    static void defineClass();
    void turnOn() override;
    void turnOff() override;

    int soundRange = 1;
};

class Key : public Tile {
  public:
    Key();
    static void defineClass();
    void kill() override;

    Text deathEffect;
};

class Wire : public Tile {
  public:
    Wire();
    static void defineClass();
};

class PowerSource : public Tile {
  public:
    PowerSource();
    static void defineClass();
};

// The delay of crushing, spiking and swallowing.
inline constexpr std::uint64_t HAZARD_DELAY_MS = 150;

}  // namespace tw
