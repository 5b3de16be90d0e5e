/*
 * Runs the playable characters' movement, timed states and special actions on the grid. A step
 * goes through move, which turns the character and checks the target cell, and then setToGridPos,
 * which handles pickups, doors and blocks before the base class makes the step. The kernel's
 * update advances the timers that end arrival, departure, action, push and turn. Subclasses extend
 * performAction and stopPerformingAction as a pair, and act on the base call's result so that
 * effects are started and undone once. Effects tied to a cell have to be undone before the
 * position changes.
 */
#include "world/Character.h"

#include <algorithm>

#include "engine/Kernel.h"
#include "world/Effect.h"
#include "world/FixedTiles.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/RendererFactory.h"
#include "world/Switches.h"
#include "world/WorldSound.h"
#include "world/WorldSupport.h"

namespace tw {

// The names bound here are the ones defineClass declares, so a renamed property or output has to
// change in both, and where it is fired. Subclass constructors run afterwards and replace the
// class name.
Character::Character() {
    setClassname("character");
    setRotation(DOWN);
    bindProperty("totalActionTime", totalActionTime);
    bindProperty("totalStartTime", totalStartTime);
    bindProperty("totalEndTime", totalEndTime);
    bindProperty("pushMoveDelayTime", pushMoveDelayTime);
    bindProperty("pushTweenTime", pushTweenTime);
    bindProperty("isStrong", isStrong);
    bindProperty("isSneaky", isSneaky);
    bindProperty("isLocked", isLocked);
    createOutput("onPerfomedAction");
    createOutput("onPickedUpCollectible");
    createOutput("onPickedUpKey");
    createOutput("onUnlock");
    createInput("unlock", &Character::handleUnlock);
}

void Character::defineClass() {
    Kernel::beginModelDef("character", classOf<Character>(), classOf<Avatar>());
    Kernel::definePrototypeProperty("onPerfomedAction", DataType::OUTPUT);
    Kernel::definePrototypeProperty("totalActionTime", DataType::INT);
    Kernel::definePrototypeProperty("totalStartTime", DataType::INT);
    Kernel::definePrototypeProperty("totalEndTime", DataType::INT);
    Kernel::definePrototypeProperty("pushMoveDelayTime", DataType::INT);
    Kernel::definePrototypeProperty("pushTweenTime", DataType::INT);
    Kernel::definePrototypeProperty("isStrong", DataType::BOOL, "Is String");
    Kernel::definePrototypeProperty("isSneaky", DataType::BOOL, "Is Sneaky");
    Kernel::definePrototypeProperty("unlock", DataType::INPUT);
    Kernel::defineSaveProperty("isLocked", DataType::BOOL, "Is Locked");
    Kernel::omitProperty("rotation");
    Kernel::endModelDef();
}

void Character::init(Kernel* kernel, Text targetname, Model* owner) {
    Avatar::init(kernel, std::move(targetname), owner);
    // Pushing and rolling overwrite the two working timings; these copies are what they are
    // restored from. They are taken after the base init so that a change made there is included.
    savedMoveDelayTime = moveDelayTime;
    savedTweenTime = tweenTime;
}

// A locked character cannot arrive. handleUnlock only clears the lock and fires its output, so the
// arrival still needs its own call.
void Character::start() {
    if (isStarting || isLocked) return;
    isStarting = true;
    startTimer = 0;
    stopMoving();
}

void Character::end() {
    if (isEnding) return;
    isEnding = true;
    endTimer = 0;
    stopMoving();
}

void Character::stopMoving() {
    Avatar::stopMoving();
    // A turn in progress is dropped as well, otherwise move would go on refusing until the turn
    // had run out.
    orienting = false;
    orientTime = 0;
}

// The return value tells subclasses whether a new action really began; they add their effects only
// on true, so a repeated press cannot apply them twice.
bool Character::beginAction() {
    if (isStarting || isEnding || performingAction) return false;
    performingAction = true;
    fireOutput("onPerfomedAction");
    actionTimer = 0;
    hideExclamation();
    return true;
}

bool Character::performAction() {
    return beginAction();
}

// False means that no action was running. This lets setToGridPos overrides call it on each step
// without undoing anything twice.
bool Character::stopPerformingAction() {
    if (!performingAction) return false;
    performingAction = false;
    return true;
}

void Character::handleUnlock(const InputData& data) {
    isLocked = false;
    fireOutput("onUnlock", data.activator);
}

// Returns true for a turn on the spot as well as for a step. Only movement along the same axis
// blocks a new step, so a vertical move can begin while a horizontal one is still under way.
bool Character::move(int direction) {
    if (isStarting || isEnding) return false;
    const bool horizontal = direction == RIGHT || direction == LEFT;
    if ((horizontal ? movingh : movingv) || orienting || isPushing) return false;
    const GridPoint to = neighbourCell(column(), row(), direction);
    Grid* g = grid();
    if (facing() != direction && g && g->getTileAt(to.column, to.row)) {
        // Heading for an occupied cell from another direction first turns on the spot.
        setRotation(direction);
        // The next attempt is refused until update ends the turn after moveDelayTime; by then the
        // facing matches and move goes on to the step itself.
        orienting = true;
        orientTime = 0;
        return true;
    }
    // The facing must be set before canMoveTo, which asks a block whether it can move in the
    // facing direction. It also stays changed when the step is refused.
    setRotation(direction);
    if (!canMoveTo(to.column, to.row)) return false;
    lockAxis(direction);
    setToGridPos(to.column, to.row);
    return true;
}

// The block test uses the current facing, not the direction from here to the given cell, so
// callers have to face the cell first. BigKid also uses this for the landing cell of a jump.
bool Character::canMoveTo(std::uint32_t c, std::uint32_t r) {
    if (isStarting || isEnding) return false;
    if (Grid* g = grid()) {
        if (auto* block = dynamic_cast<PushBlock*>(g->getDynamicTileAt(c, r))) {
            if (!isStrong || !block->canMoveInDirection(facing())) return false;
        }
    }
    return Avatar::canMoveTo(c, r);
}

// The order matters: a key lying in the new cell joins the list before the doors are looked at, so
// it can open a door beside that cell at once. The block is pushed away before the base class
// moves the character into its place.
void Character::setToGridPos(std::uint32_t c, std::uint32_t r) {
    Grid* g = grid();
    if (!g) {
        Avatar::setToGridPos(c, r);
        return;
    }
    Tile* floor = g->getStaticTileAt(c, r);
    if (auto* key = dynamic_cast<Key*>(floor)) {
        // A key without a name matches no door and is left lying.
        if (key->targetname() && !key->targetname()->empty()) {
            if (StringList* keys = levelKeys(kernel())) keys->push_back(*key->targetname());
            key->kill();
            fireOutput("onPickedUpKey", key);
        }
    } else if (auto* collectible = dynamic_cast<Collectible*>(floor)) {
        collectible->kill();
        fireOutput("onPickedUpCollectible", collectible);
    }

    // Only the cells directly above and below are examined, never the sides.
    if (StringList* keys = levelKeys(kernel())) {
        // The unsigned -1 wraps round when added: for row 5, 5 + 4294967295 gives 4. The key's
        // name is not taken from the list here, so it can match further doors of that name.
        for (std::uint32_t dr : {static_cast<std::uint32_t>(-1), 1u}) {
            auto* door = dynamic_cast<LockedDoor*>(g->getStaticTileAt(c, r + dr));
            if (door && door->targetname() &&
                std::find(keys->begin(), keys->end(), *door->targetname()) != keys->end()) {
                door->turnOn();
            }
        }
    }

    if (auto* block = dynamic_cast<PushBlock*>(g->getDynamicTileAt(c, r))) {
        if (!isStrong || !block->move(facing())) return;
        WorldSound::play("PushBlockSnd", 0.3);
        // Set before the base call below, so that a timing read during the step is already the
        // push's. update puts the saved values back when the push ends.
        moveDelayTime = pushMoveDelayTime;
        tweenTime = pushTweenTime;
        pushTimer = 0;
        isPushing = true;
    }

    Avatar::setToGridPos(c, r);

    nearSpecialTile = false;
    // The overrides use grid() without a null test, so it is checked here. They look around
    // column() and row(), which is why this follows the base step.
    if (grid() && isNearSpecialTile()) {
        nearSpecialTileTime = 0;
        nearSpecialTile = true;
    }
}

void Character::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Avatar::update(stepTime, stepDt);
    const int dt = static_cast<int>(stepDt);
    if (isStarting) {
        startTimer += dt;
        if (startTimer >= totalStartTime) isStarting = false;
    }
    if (isEnding) {
        endTimer += dt;
        if (endTimer >= totalEndTime) isEnding = false;
    }
    // Action, push, turn and hint timers stand still during arrival and departure and go on from
    // where they were.
    if (isStarting || isEnding) return;

    if (nearSpecialTile && !movingh && !movingv && !performingAction && !orienting && !isPushing) {
        nearSpecialTileTime += dt;
        // Told once the character has idled there a little; a mark once shown stays.
        if (nearSpecialTileTime >= moveDelayTime && nearSpecialTileTime < 2 * moveDelayTime) {
            showExclamation();
        }
    } else {
        hideExclamation();
    }

    if (performingAction) {
        actionTimer += dt;
        // A virtual call, so a timeout also undoes the subclass's effect, such as a stun or a
        // mended wire.
        if (actionTimer >= totalActionTime) stopPerformingAction();
    }
    if (isPushing) {
        pushTimer += dt;
        // tweenTime holds the push's value at this point. A push of 100 with steps of 30 ends on
        // the fourth, at 120.
        if (pushTimer >= tweenTime) {
            isPushing = false;
            moveDelayTime = savedMoveDelayTime;
            tweenTime = savedTweenTime;
        }
    }
    if (orienting) {
        orientTime += dt;
        if (orientTime >= moveDelayTime) orienting = false;
    }
}

void Character::showExclamation() {
    if (const auto* list = renderers()) {
        for (const auto& r : *list) {
            if (auto* marks = dynamic_cast<ICharacterMarks*>(r.get())) marks->showExclamation();
        }
    }
}

void Character::hideExclamation() {
    if (const auto* list = renderers()) {
        for (const auto& r : *list) {
            if (auto* marks = dynamic_cast<ICharacterMarks*>(r.get())) marks->hideExclamation();
        }
    }
}

// Undoing searches again around the current cell instead of remembering what was affected. It
// therefore has to run from the same cell and with the same range as the start.
void Character::soundOut(int range, bool on) {
    Grid* g = grid();
    if (!g) return;
    for (Tile* t : g->getTilesInRange(column(), row(), range)) {
        if (auto* m = dynamic_cast<Monster*>(t)) on ? m->stun() : m->unstun();
    }
    for (Tile* t : g->getTilesInRange(column(), row(), range, true)) {
        if (auto* s = dynamic_cast<SoundTrigger*>(t)) on ? s->turnOn() : s->turnOff();
    }
}

// ---- Dog: the bark ----

Dog::Dog() {
    setClassname("dog");
    bindProperty("soundRange", soundRange);
    RendererFactory::attach(*this, "CharacterRenderer", "DogGraphic");
}

void Dog::defineClass() {
    Kernel::beginModelDef("dog", classOf<Dog>(), classOf<Character>());
    Kernel::definePrototypeProperty("soundRange", DataType::INT);
    Kernel::endModelDef();
}

bool Dog::performAction() {
    if (!Character::performAction()) return false;
    soundOut(soundRange, true);
    WorldSound::play("DogBarkSnd", 0.6);
    return true;
}

bool Dog::stopPerformingAction() {
    if (!Character::stopPerformingAction()) return false;
    soundOut(soundRange, false);
    return true;
}

void Dog::setToGridPos(std::uint32_t c, std::uint32_t r) {
    // Ends the bark while column() and row() still give the cell it began in, so soundOut searches
    // the same area again.
    stopPerformingAction();
    Character::setToGridPos(c, r);
}

// ---- BigKid: the jump ----

BigKid::BigKid() : jumpOverClassnames(std::make_shared<StringList>()) {
    // The list starts empty, and until it is filled only a cell without a tile can be jumped over.
    setClassname("bigKid");
    bindProperty("jumpOverClassnames", jumpOverClassnames);
    bindProperty("jumpDelay", jumpDelay);
    RendererFactory::attach(*this, "CharacterRenderer", "BigGraphic");
}

void BigKid::defineClass() {
    Kernel::beginModelDef("bigKid", classOf<BigKid>(), classOf<Character>());
    Kernel::definePrototypeProperty("jumpOverClassnames", DataType::UTF_STRING_ARRAY);
    Kernel::definePrototypeProperty("jumpDelay", DataType::INT);
    Kernel::endModelDef();
}

// Every refusal comes before callLater, so a refused jump leaves nothing to cancel. The test for
// arrival and departure is made inside canMoveTo.
bool BigKid::performAction() {
    Grid* g = grid();
    if (performingAction || !g) return false;
    const GridPoint over = neighbourCell(column(), row(), facing());
    const GridPoint land = neighbourCell(over.column, over.row, facing());
    if (Tile* t = g->getTileAt(over.column, over.row)) {
        // An empty cell ahead can always be jumped over; a tile there must have its class name in
        // the list.
        if (!jumpOverClassnames || std::find(jumpOverClassnames->begin(), jumpOverClassnames->end(),
                                             t->classname()) == jumpOverClassnames->end()) {
            return false;
        }
    }
    if (!canMoveTo(land.column, land.row)) return false;
    // The landing cell is not tested again when the jump comes down.
    ModelRef self = handle();
    // A negative delay is raised to 0 because the unsigned cast would turn -1 into
    // 18446744073709551615. The callback holds a weak handle and tests it again, since the
    // character may be gone or dead by landing time.
    callLater(static_cast<std::uint64_t>(std::max(jumpDelay, 0)), this, "land", [self, land] {
        auto kid = std::dynamic_pointer_cast<BigKid>(self.lock());
        if (!kid || kid->isDestroyed() || kid->isDead() || !kid->kernel()) return;
        // Landing goes through setToGridPos, so pickups, doors and blocks work as they do for a
        // step.
        kid->setToGridPos(land.column, land.row);
    });
    // The action is started by hand instead of through beginAction. The hint mark is not hidden
    // here; update does that, as it hides the mark whenever an action is running.
    performingAction = true;
    fireOutput("onPerfomedAction");
    actionTimer = 0;
    WorldSound::play("BigKidJumpSnd");
    return true;
}

bool BigKid::stopPerformingAction() {
    if (!Character::stopPerformingAction()) return false;
    fireOutput("onMove");
    return true;
}

bool BigKid::isNearSpecialTile() const {
    return grid()->isWithinRange(column(), row(), {"hole", "floorSpikes"}, 1, true);
}

// ---- GirlKid: the scream ----

GirlKid::GirlKid() {
    setClassname("girlKid");
    bindProperty("soundRange", soundRange);
    RendererFactory::attach(*this, "CharacterRenderer", "GirlGraphic");
}

void GirlKid::defineClass() {
    Kernel::beginModelDef("girlKid", classOf<GirlKid>(), classOf<Character>());
    Kernel::definePrototypeProperty("soundRange", DataType::INT);
    Kernel::endModelDef();
}

bool GirlKid::performAction() {
    // A second press ends the scream early and counts as handled.
    if (performingAction) {
        stopPerformingAction();
        return true;
    }
    if (!Character::performAction()) return false;
    soundOut(soundRange, true);
    Effect::make(kernel(), "soundWave", x(), y());
    WorldSound::play("GirlScreamSnd", 0.5);
    return true;
}

bool GirlKid::stopPerformingAction() {
    if (!Character::stopPerformingAction()) return false;
    soundOut(soundRange, false);
    return true;
}

void GirlKid::setToGridPos(std::uint32_t c, std::uint32_t r) {
    // She may step while screaming, so the stun and the triggers are undone from the old cell
    // before the position changes.
    stopPerformingAction();
    Character::setToGridPos(c, r);
}

bool GirlKid::isNearSpecialTile() const {
    Grid* g = grid();
    return g->isWithinRange(column(), row(), {"soundTrigger"}, 3, true) ||
           g->isWithinRange(column(), row(), {"genieMonster", "ghostMonster"}, 3, false);
}

// ---- HeavyKid: the roll ----

HeavyKid::HeavyKid() {
    setClassname("heavyKid");
    bindProperty("rollMoveDelayTime", rollMoveDelayTime);
    bindProperty("rollTweenTime", rollTweenTime);
    RendererFactory::attach(*this, "CharacterRenderer", "HeavyGraphic");
}

void HeavyKid::defineClass() {
    Kernel::beginModelDef("heavyKid", classOf<HeavyKid>(), classOf<Character>());
    Kernel::definePrototypeProperty("rollMoveDelayTime", DataType::INT);
    Kernel::definePrototypeProperty("rollTweenTime", DataType::INT);
    Kernel::endModelDef();
}

bool HeavyKid::performAction() {
    if (!Character::performAction()) return false;
    WorldSound::play("HeavyKidRollSnd", 0.5);
    return true;
}

bool HeavyKid::stopPerformingAction() {
    if (!Character::stopPerformingAction()) return false;
    fireOutput("onMove");
    return true;
}

void HeavyKid::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    // The base update comes first, so a roll whose time has run out ends there and takes no
    // further step below.
    Character::update(stepTime, stepDt);
    if (performingAction) {
        const GridPoint next = neighbourCell(column(), row(), facing());
        Grid* g = grid();
        auto* wall =
            g ? dynamic_cast<MonsterWall*>(g->getStaticTileAt(next.column, next.row)) : nullptr;
        // The wall is tested before canMoveTo, so that it is smashed and not merely treated as an
        // obstacle that stops the roll.
        if (wall) {
            wall->smash();
            stopPerformingAction();
        } else if (canMoveTo(next.column, next.row)) {
            // The direction is the current facing, so move never spends time on a turn here.
            move(facing());  // refused while the axis is still locked
        } else {
            stopPerformingAction();
        }
    }
    // Every kernel step, so the roll timings also replace a push's from the next step on.
    if (performingAction) {
        moveDelayTime = rollMoveDelayTime;
        tweenTime = rollTweenTime;
    } else {
        // Restoring on each step without a roll covers every way a roll can end: time, wall or
        // blocked cell.
        moveDelayTime = savedMoveDelayTime;
        tweenTime = savedTweenTime;
    }
}

bool HeavyKid::isNearSpecialTile() const {
    return grid()->isWithinRange(column(), row(), {"monsterWall"}, 1, true);
}

// ---- NerdKid: the repair ----

NerdKid::NerdKid() {
    setClassname("nerdKid");
    RendererFactory::attach(*this, "CharacterRenderer", "NerdGraphic");
}

void NerdKid::defineClass() {
    Kernel::beginModelDef("nerdKid", classOf<NerdKid>(), classOf<Character>());
    Kernel::endModelDef();
}

bool NerdKid::performAction() {
    if (performingAction) {
        stopPerformingAction();
        return true;
    }
    Grid* g = grid();
    // The wire must lie in his own cell, and it is looked up first so that no action or output
    // starts without one.
    auto* wire = g ? dynamic_cast<BrokenWire*>(g->getStaticTileAt(column(), row())) : nullptr;
    if (!wire) return false;
    if (!Character::performAction()) return false;
    wire->turnOn();
    WorldSound::play("NerdFixWiresSnd", 0.3);
    return true;
}

bool NerdKid::stopPerformingAction() {
    // The wire works only while the repair runs. It is found again by position, so this has to
    // happen before he leaves the cell.
    if (!Character::stopPerformingAction()) return false;
    if (Grid* g = grid()) {
        if (auto* wire = dynamic_cast<BrokenWire*>(g->getStaticTileAt(column(), row()))) {
            wire->turnOff();
        }
    }
    return true;
}

void NerdKid::setToGridPos(std::uint32_t c, std::uint32_t r) {
    stopPerformingAction();
    Character::setToGridPos(c, r);
}

bool NerdKid::isNearSpecialTile() const {
    // The hint reaches one cell further than the repair, which needs the wire underfoot.
    return grid()->isWithinRange(column(), row(), {"brokenWire"}, 1, true);
}

}  // namespace tw
