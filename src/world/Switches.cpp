/*
 * Implements switches and the things they work, joined by a shared targetname. A Trigger changes
 * isOn_ and fires its outputs; its trigger output is linked to the triggerables of the same name,
 * whose handleTrigger either flips their state or, with isAnd, derives it from the switches of
 * that name. Doors, spikes and alarms extend turnOn and turnOff and call the base version first,
 * so state and outputs are settled before sounds, kills or stuns follow. Doors and spikes kill
 * after a delay and check again at that point whether the kill still applies.
 */
#include "world/Switches.h"

#include "engine/Kernel.h"
#include "engine/TriggerEvent.h"
#include "world/Effect.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/RendererFactory.h"
#include "world/WorldSound.h"
#include "world/WorldSupport.h"

namespace tw {

namespace {
// Call this between beginModelDef and endModelDef, as it adds to the model definition open at the
// time.
void defineSwitchProperties() {
    Kernel::defineSaveProperty("isOn", DataType::BOOL, "Is On");
    Kernel::definePrototypeProperty(TriggerEvent::ON, DataType::OUTPUT, "On Turn On");
    Kernel::definePrototypeProperty(TriggerEvent::OFF, DataType::OUTPUT, "On Turn Off");
    Kernel::definePrototypeProperty(TriggerEvent::TRIGGER, DataType::OUTPUT, "On Trigger");
}
}  // namespace

// ---- Trigger ----

Trigger::Trigger() {
    setClassname("trigger");
    bindProperty(
        "isOn", [this] { return isOn_; }, [this](bool v) { setIsOn(v); });
    createOutput(TriggerEvent::ON);
    createOutput(TriggerEvent::OFF);
    createOutput(TriggerEvent::TRIGGER);
}

void Trigger::defineClass() {
    Kernel::beginModelDef("trigger", classOf<Trigger>(), classOf<Tile>());
    defineSwitchProperties();
    Kernel::endModelDef();
}

void Trigger::init(Kernel* kernel, Text targetname, Model* owner) {
    // Copied because the next call moves targetname away. An unnamed switch gets no link.
    const Text name = targetname;
    Tile::init(kernel, std::move(targetname), owner);
    if (name && !name->empty())
        addOutputTarget(TriggerEvent::TRIGGER, "trigger", std::string("triggerable"), name);
}

void Trigger::turnOn() {
    if (isOn_) return;
    // The state changes before the outputs fire, because an AND triggerable reads isOn of its
    // switches while it handles trigger. The early return above keeps a repeated turnOn silent;
    // without it a toggling triggerable would flip again.
    isOn_ = true;
    fireOutput(TriggerEvent::ON);
    fireOutput(TriggerEvent::TRIGGER);
}

void Trigger::turnOff() {
    if (!isOn_) return;
    isOn_ = false;
    fireOutput(TriggerEvent::OFF);
    // Going off fires trigger as well, so a toggling door flips both when a block is pushed onto
    // its plate and when the block leaves.
    fireOutput(TriggerEvent::TRIGGER);
}

// ---- Triggerable ----

Triggerable::Triggerable() {
    setClassname("triggerable");
    bindProperty(
        "isOn", [this] { return isOn_; }, [this](bool v) { setIsOn(v); });
    bindProperty("isAnd", isAnd);
    createOutput(TriggerEvent::ON);
    createOutput(TriggerEvent::OFF);
    createOutput(TriggerEvent::TRIGGER);
    createInput("trigger", &Triggerable::handleTrigger);
}

void Triggerable::defineClass() {
    Kernel::beginModelDef("triggerable", classOf<Triggerable>(), classOf<Tile>());
    defineSwitchProperties();
    Kernel::defineSaveProperty("isAnd", DataType::BOOL, "Use AND Logic");
    Kernel::definePrototypeProperty("trigger", DataType::INPUT);
    Kernel::endModelDef();
}

void Triggerable::turnOn() {
    if (isOn_) return;
    isOn_ = true;
    fireOutput(TriggerEvent::ON);
    fireOutput(TriggerEvent::TRIGGER);
}

void Triggerable::turnOff() {
    if (!isOn_) return;
    isOn_ = false;
    fireOutput(TriggerEvent::OFF);
    fireOutput(TriggerEvent::TRIGGER);
}

void Triggerable::handleTrigger(const InputData&) {
    if (!targetname() || targetname()->empty() || !kernel()) return;
    if (!isAnd) {
        // A toggle that switches one of its own switches (an alarm setting off a sound
        // trigger of its name) would hear that change inside its own toggle and flip back
        // and forth without end; the change it caused itself is not counted again.
        if (toggling_) return;
        toggling_ = true;
        trigger();
        toggling_ = false;
        return;
    }
    // Counted afresh on each message: with two of three switches on, 2 is not 3 and the result is
    // off; when the last goes on, 3 equals 3. Other models of the same name fail the cast and are
    // not counted.
    int switches = 0;
    int on = 0;
    for (const ModelPtr& m : kernel()->findByTargetname(*targetname())) {
        if (auto* t = dynamic_cast<Trigger*>(m.get())) {
            ++switches;
            if (t->isOn()) ++on;
        }
    }
    // All on, which includes there being no switch at all.
    if (on == switches) {
        turnOn();
    } else {
        turnOff();
    }
}

// ---- The switches ----

PressurePlate::PressurePlate() {
    setClassname("pressurePlate");
    RendererFactory::attach(*this, "TriggerRenderer", "PressurePlateGraphic", -90);
}

void PressurePlate::defineClass() {
    Kernel::beginModelDef("pressurePlate", classOf<PressurePlate>(), classOf<Trigger>());
    Kernel::endModelDef();
}

void PressurePlate::turnOn() {
    Trigger::turnOn();
    if (isActive()) WorldSound::play("PressurePadOnSnd");
}

void PressurePlate::turnOff() {
    Trigger::turnOff();
    if (isActive()) WorldSound::play("PressurePadOffSnd");
}

SoundTrigger::SoundTrigger() {
    setClassname("soundTrigger");
    RendererFactory::attach(*this, "TriggerRenderer", "SoundTriggerGraphic");
}

void SoundTrigger::defineClass() {
    Kernel::beginModelDef("soundTrigger", classOf<SoundTrigger>(), classOf<Trigger>());
    Kernel::endModelDef();
}

// Adds no behaviour to Trigger. While it is off, it holds an AND triggerable of its name off.
BrokenWire::BrokenWire() {
    setClassname("brokenWire");
    RendererFactory::attach(*this, "TriggerRenderer", "BrokenWireGraphic", -90);
}

void BrokenWire::defineClass() {
    Kernel::beginModelDef("brokenWire", classOf<BrokenWire>(), classOf<Trigger>());
    Kernel::endModelDef();
}

// ---- LockedDoor ----

LockedDoor::LockedDoor() {
    setClassname("lockedDoor");
    bindProperty("totalUnlockTime", totalUnlockTime);
    RendererFactory::attach(*this, "TriggerRenderer", "LockedDoorGraphic");
}

void LockedDoor::defineClass() {
    Kernel::beginModelDef("lockedDoor", classOf<LockedDoor>(), classOf<Trigger>());
    Kernel::definePrototypeProperty("totalUnlockTime", DataType::INT);
    Kernel::endModelDef();
}

void LockedDoor::init(Kernel* kernel, Text targetname, Model* owner) {
    const Text name = targetname;
    Trigger::init(kernel, std::move(targetname), owner);
    if (name && !name->empty())
        addOutputTarget(TriggerEvent::ON, "unlock", std::string("character"), name);
}

// Does not call Trigger::turnOn, which would fire the on output at once. Only trigger is fired
// here; the on output waits until update has run the timer out.
void LockedDoor::turnOn() {
    if (isOn_) return;
    isOn_ = true;
    fireOutput(TriggerEvent::TRIGGER);
    if (isActive()) WorldSound::play("LockedDoorOpenSnd");
    unlockTimer = 0;
}

void LockedDoor::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Trigger::update(stepTime, stepDt);
    if (!isOn_ || isDead()) return;
    // With totalUnlockTime at 1000 and steps of 400 the timer reads 400, 800 and 1200, so the
    // third update fires the on output and removes the door. Switching off stops the count, and
    // the next turnOn restarts it from 0.
    unlockTimer += static_cast<int>(stepDt);
    if (unlockTimer >= totalUnlockTime) {
        fireOutput(TriggerEvent::ON);
        kill();
    }
}

// ---- Door ----

Door::Door() {
    setClassname("door");
    RendererFactory::attach(*this, "DoorRenderer", "DoorGraphic");
}

void Door::defineClass() {
    Kernel::beginModelDef("door", classOf<Door>(), classOf<Triggerable>());
    Kernel::endModelDef();
}

void Door::turnOn() {
    Triggerable::turnOn();
    if (isActive()) WorldSound::play("DoorOpenSnd");
}

void Door::turnOff() {
    Triggerable::turnOff();
    if (isActive()) WorldSound::play("DoorCloseSnd");
    Grid* g = grid();
    if (!g) return;
    // Only the dynamic layer is searched, so a static tile is not crushed. A ghost is passed over,
    // as its kill does nothing.
    Tile* victim = g->getDynamicTileAt(column(), row());
    if (!victim || dynamic_cast<GhostMonster*>(victim)) return;
    // The victim is the tile that stood in the doorway when the door closed, even if it
    // has moved on since.
    ModelRef door = handle();
    ModelRef target = victim->handle();
    // Both handles are locked again when the delay ends, because either tile may be gone by then.
    // A door that is open at that moment spares its victim.
    callLater(HAZARD_DELAY_MS, this, "crush", [door, target] {
        auto d = std::dynamic_pointer_cast<Door>(door.lock());
        auto t = target.lock();
        if (!d || d->isDestroyed() || d->isOn()) return;
        if (!t || t->isDestroyed() || t->isDead() || !t->kernel()) return;
        t->kill();
    });
}

// ---- FloorSpikes ----

FloorSpikes::FloorSpikes() {
    setClassname("floorSpikes");
    createOutput("killedSomething");
    createInput("characterMove", &FloorSpikes::handleCharacterMove);
    RendererFactory::attach(*this, "TriggerableRenderer", "FloorSpikesGraphic", -90);
}

void FloorSpikes::defineClass() {
    Kernel::beginModelDef("floorSpikes", classOf<FloorSpikes>(), classOf<Triggerable>());
    Kernel::definePrototypeProperty("killedSomething", DataType::OUTPUT);
    Kernel::definePrototypeProperty("characterMove", DataType::INPUT);
    Kernel::endModelDef();
}

void FloorSpikes::turnOn() {
    Triggerable::turnOn();
    if (isActive()) WorldSound::play("FloorSpikesOnSnd", 0.5);
    // Catches what already stands here as the spikes rise; a character that steps on later is
    // caught through characterMove.
    spikeWhatStandsHere();
}

void FloorSpikes::turnOff() {
    Triggerable::turnOff();
    if (isActive()) WorldSound::play("FloorSpikesOffSnd", 0.5);
}

void FloorSpikes::handleCharacterMove(const InputData&) {
    if (isOn_) spikeWhatStandsHere();
}

void FloorSpikes::spikeWhatStandsHere() {
    Grid* g = grid();
    if (!g) return;
    Tile* victim = g->getDynamicTileAt(column(), row());
    if (!victim || dynamic_cast<GhostMonster*>(victim)) return;
    ModelRef spikes = handle();
    ModelRef target = victim->handle();
    callLater(HAZARD_DELAY_MS, this, "spike", [spikes, target] {
        auto s = std::dynamic_pointer_cast<FloorSpikes>(spikes.lock());
        auto t = target.lock();
        if (!s || s->isDestroyed() || !s->isOn()) return;
        if (!t || t->isDestroyed() || t->isDead() || !t->kernel()) return;
        // Fired before the kill, so receivers get the victim while it is still alive. The ghost
        // had to be filtered out earlier, or this would report a death that does not happen.
        s->fireOutput("killedSomething", t.get());
        t->kill();
    });
}

// ---- SoundAlarm ----

SoundAlarm::SoundAlarm() {
    setClassname("soundAlarm");
    bindProperty("soundRange", soundRange);
    RendererFactory::attach(*this, "TriggerableRenderer", "SoundAlarmGraphic");
}

void SoundAlarm::defineClass() {
    Kernel::beginModelDef("soundAlarm", classOf<SoundAlarm>(), classOf<Triggerable>());
    Kernel::definePrototypeProperty("soundRange", DataType::INT);
    Kernel::endModelDef();
}

void SoundAlarm::turnOn() {
    // The base call comes first so that isOn_ is already true when a sound trigger below fires
    // outputs that may lead back to this alarm.
    Triggerable::turnOn();
    Grid* g = grid();
    if (!g) return;
    for (Tile* t : g->getTilesInRange(column(), row(), soundRange)) {
        if (auto* m = dynamic_cast<Monster*>(t)) m->stun();
    }
    // Each sound trigger that goes on fires its own trigger output, so an alarm can work doors
    // that carry the sound trigger's name.
    for (Tile* t : g->getTilesInRange(column(), row(), soundRange, true)) {
        if (auto* s = dynamic_cast<SoundTrigger*>(t)) s->turnOn();
    }
    Effect::make(kernel(), "soundWave", x(), y());
    if (isActive()) WorldSound::play("SoundAlarmSnd");
}

void SoundAlarm::turnOff() {
    Triggerable::turnOff();
    Grid* g = grid();
    if (!g) return;
    for (Tile* t : g->getTilesInRange(column(), row(), soundRange)) {
        if (auto* m = dynamic_cast<Monster*>(t)) m->unstun();
    }
    // Sound triggers that were on fire trigger again as they go off, so a toggling door they
    // opened flips back.
    for (Tile* t : g->getTilesInRange(column(), row(), soundRange, true)) {
        if (auto* s = dynamic_cast<SoundTrigger*>(t)) s->turnOff();
    }
}

// ---- Key, Wire, PowerSource ----

Key::Key() {
    setClassname("key");
    bindProperty("deathEffect", deathEffect);
    RendererFactory::attach(*this, "KeyRenderer", "KeyGraphic");
}

void Key::defineClass() {
    Kernel::beginModelDef("key", classOf<Key>(), classOf<Tile>());
    Kernel::definePrototypeProperty("deathEffect", DataType::UTF_STRING);
    Kernel::endModelDef();
}

void Key::kill() {
    if (isDead()) return;
    Tile::kill();
    // This runs after Tile::kill and so relies on the kernel and the position still being readable
    // on a dead key.
    if (deathEffect && !deathEffect->empty()) Effect::make(kernel(), *deathEffect, x(), y());
    WorldSound::play("KeySnd", 0.5);
}

// Wire is a plain Tile, not a Trigger, so handleTrigger leaves it out when it counts the switches
// of a name; a BrokenWire is counted.
Wire::Wire() {
    setClassname("wire");
    RendererFactory::attach(*this, "WireRenderer", "WireGraphic", -80);
}

void Wire::defineClass() {
    Kernel::beginModelDef("wire", classOf<Wire>(), classOf<Tile>());
    Kernel::endModelDef();
}

// Adds no state, input or output to Tile, so like Wire it takes no part in switching.
PowerSource::PowerSource() {
    setClassname("powerSource");
    RendererFactory::attach(*this, "TileRenderer", "PowerSourceGraphic");
}

void PowerSource::defineClass() {
    Kernel::beginModelDef("powerSource", classOf<PowerSource>(), classOf<Tile>());
    Kernel::endModelDef();
}

}  // namespace tw
