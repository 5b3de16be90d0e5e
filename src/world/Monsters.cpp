/*
 * Drives the monsters of the level and the wall that a charging bull breaks. Monster supplies the
 * stunned flag and kills a character standing in the cell it enters; the patrolling, chasing and
 * bull monsters each add an update that runs the inherited one first and then does nothing on a
 * zero step or while stunned. Patrol and chase monsters choose their next cell only once the
 * previous move has ended. Chase monsters and walls also react to the characterMove input, which
 * makes them look again at who is near.
 */
#include "world/Monsters.h"

#include <algorithm>

#include "engine/Kernel.h"
#include "world/Character.h"
#include "world/Grid.h"
#include "world/RendererFactory.h"
#include "world/Switches.h"
#include "world/WorldSound.h"

namespace tw {

// ---- Monster ----

Monster::Monster() {
    setClassname("monster");
    createOutput("onStun");
}

void Monster::defineClass() {
    Kernel::beginModelDef("monster", classOf<Monster>(), classOf<Avatar>());
    Kernel::definePrototypeProperty("onStun", DataType::OUTPUT);
    Kernel::endModelDef();
}

// A second stun while stunned fires no output and plays no sound. The output goes out before the
// flag is set, so a receiver that runs at once still sees isStunned as false.
void Monster::stun() {
    if (isStunned) return;
    fireOutput("onStun");
    isStunned = true;
    WorldSound::play("MonsterStunSnd", 0.5);
}

void Monster::unstun() {
    isStunned = false;
}

void Monster::setToGridPos(std::uint32_t c, std::uint32_t r) {
    // The monster takes the cell at once; the character is removed after the kernel step.
    if (Grid* g = grid()) {
        // The lookup has to come before the base call: once the monster has entered the cell, the
        // cell would refer to the monster and the victim would not be found.
        if (auto* victim = dynamic_cast<Character*>(g->getDynamicTileAt(c, r))) victim->kill();
    }
    Avatar::setToGridPos(c, r);
}

// ---- PatrolMonster ----

PatrolMonster::PatrolMonster() {
    setClassname("patrolMonster");
    bindProperty("patrolType", patrolType);
    RendererFactory::attach(*this, "PatrolMonsterRenderer", "PatrolMonsterGraphic");
}

void PatrolMonster::defineClass() {
    Kernel::beginModelDef("patrolMonster", classOf<PatrolMonster>(), classOf<Monster>());
    Kernel::defineSaveProperty("patrolType", DataType::INT, "Patrol Type");
    Kernel::endModelDef();
}

void PatrolMonster::stun() {
    Monster::stun();
    // Also runs when the monster was already stunned, since Monster::stun returns early without
    // telling its caller.
    stopMoving();
}

void PatrolMonster::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Monster::update(stepTime, stepDt);
    if (stepDt == 0 || movingh || movingv || isStunned) return;
    // Only steps spent standing and not stunned get this far. Counting from 0, the first four of
    // them return and the fifth picks a direction.
    if (++stepCounter < 5) return;
    const int f = facing();
    // Turns are quarter turns: +1 is clockwise (right to down), +3 counter-clockwise.
    std::vector<int> turns;
    if (patrolType == CLOCKWISE) {
        // The order is the preference: straight on, then the turn the patrol favours, then the
        // other turn, and back only as a last resort. Any patrolType other than the two named ones
        // goes straight or back.
        turns = {0, 1, 3, 2};
    } else if (patrolType == COUNTER_CLOCKWISE) {
        turns = {0, 3, 1, 2};
    } else {
        turns = {0, 2};
    }
    for (int turn : turns) {
        // The modulo wraps the turn: facing 3 with turn 1 gives 4 % 4 = 0. When no direction is
        // free the loop ends without a move and the next step tries again.
        const int direction = (f + turn) % 4;
        if (canMoveInDirection(direction)) {
            move(direction);
            return;
        }
    }
}

// ---- ChaseMonster ----

ChaseMonster::ChaseMonster() {
    setClassname("chaseMonster");
    createInput("characterMove", &ChaseMonster::handleCharacterMove);
}

void ChaseMonster::defineClass() {
    Kernel::beginModelDef("chaseMonster", classOf<ChaseMonster>(), classOf<Monster>());
    Kernel::definePrototypeProperty("characterMove", DataType::INPUT);
    Kernel::endModelDef();
}

void ChaseMonster::activate() {
    if (isActive()) return;
    Monster::activate();
    // Looks around at once, so a character already in range is noticed without waiting for its
    // next move.
    findTarget();
}

void ChaseMonster::stun() {
    Monster::stun();
    stopMoving();
}

void ChaseMonster::unstun() {
    // The flag must be cleared first because findTarget gives up while stunned, and the old target
    // must be dropped because findTarget keeps a live one.
    Monster::unstun();
    target_.reset();
    findTarget();
}

void ChaseMonster::handleCharacterMove(const InputData&) {
    findTarget();
}

Character* ChaseMonster::target() const {
    // The target is held weakly, so chasing does not keep a character alive. One that is destroyed
    // or has left its kernel counts as no target.
    auto t = target_.lock();
    if (!t || t->isDestroyed() || !t->kernel()) return nullptr;
    return dynamic_cast<Character*>(t.get());
}

std::optional<PathSearch::Path> ChaseMonster::searchPathTo(const Tile& tile) {
    Grid* g = grid();
    if (!g) return std::nullopt;
    return g->aStar2(column(), row(), tile.column(), tile.row(),
                     [this](std::uint32_t c, std::uint32_t r) { return canMoveTo(c, r); });
}

void ChaseMonster::findTarget() {
    if (target() || isStunned) return;
    Grid* g = grid();
    if (!g) return;
    Character* found = nullptr;
    // Takes the first character in the list that is not sneaky, which need not be the nearest. If
    // no path leads to it, no other is tried until the next call.
    for (Tile* t : g->getTilesInRange(column(), row(), 3)) {
        auto* c = dynamic_cast<Character*>(t);
        if (c && !c->isSneaky) {
            found = c;
            break;
        }
    }
    if (!found) return;
    path_ = searchPathTo(*found);
    if (!path_) {
        target_.reset();
        return;
    }
    target_ = found->handle();
    WorldSound::play("ChaseMonsterWakeSnd", 0.5);
}

void ChaseMonster::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Monster::update(stepTime, stepDt);
    if (stepDt == 0 || isStunned) return;
    Character* chased = target();
    if (!chased) {
        target_.reset();
        return;
    }
    if (movingh || movingv) return;
    // The path is searched anew for every cell, because the target and the obstacles may have
    // moved since the last one.
    path_ = searchPathTo(*chased);
    if (!path_ || path_->size() < 2) {
        target_.reset();
        return;
    }
    // Element 0 is the monster's own cell, hence the size test above. From (4,2) with (5,2) next,
    // the column comparison leads to moveRight.
    const GridPoint next = (*path_)[1];
    if (column() < next.column) {
        moveRight();
    } else if (column() > next.column) {
        moveLeft();
    } else if (row() < next.row) {
        moveDown();
    } else if (row() > next.row) {
        moveUp();
    }
}

GenieMonster::GenieMonster() {
    setClassname("genieMonster");
    RendererFactory::attach(*this, "ChaseMonsterRenderer", "GenieMonsterGraphic");
}

void GenieMonster::defineClass() {
    Kernel::beginModelDef("genieMonster", classOf<GenieMonster>(), classOf<ChaseMonster>());
    Kernel::endModelDef();
}

GhostMonster::GhostMonster() {
    setClassname("ghostMonster");
    RendererFactory::attach(*this, "ChaseMonsterRenderer", "GhostMonsterGraphic");
}

void GhostMonster::defineClass() {
    Kernel::beginModelDef("ghostMonster", classOf<GhostMonster>(), classOf<ChaseMonster>());
    Kernel::endModelDef();
}

// ---- BullMonster ----

BullMonster::BullMonster() : sightBlockClassnames(std::make_shared<StringList>()) {
    setClassname("bullMonster");
    bindProperty("totalSlamTime", totalSlamTime);
    bindProperty("sightBlockClassnames", sightBlockClassnames);
    RendererFactory::attach(*this, "BullMonsterRenderer", "BullMonsterGraphic");
}

void BullMonster::defineClass() {
    Kernel::beginModelDef("bullMonster", classOf<BullMonster>(), classOf<Monster>());
    Kernel::definePrototypeProperty("totalSlamTime", DataType::INT);
    Kernel::definePrototypeProperty("sightBlockClassnames", DataType::UTF_STRING_ARRAY);
    Kernel::endModelDef();
}

void BullMonster::stun() {
    Monster::stun();
    // Both flags are cleared so that the bull starts by looking for characters again after the
    // stun, with no charge or slam left over.
    isRunning = false;
    isSlammed = false;
    stopMoving();
}

void BullMonster::run() {
    if (isRunning) return;
    isRunning = true;
    WorldSound::play("BullChargeSnd", 0.5);
}

void BullMonster::slam() {
    // Only a running bull can slam. The states go round from looking to running to slammed and
    // back to looking when slamTime runs out in update.
    if (!isRunning || isSlammed) return;
    isRunning = false;
    isSlammed = true;
    slamTime = 0;
    WorldSound::play("BullSlamSnd", 0.5);
}

bool BullMonster::blocksSight(const Tile* tile) const {
    if (!tile) return false;
    // A closed door blocks the view whether or not its class is listed; an open one is still
    // checked against the list.
    if (auto* door = dynamic_cast<const Door*>(tile); door && !door->isOn()) return true;
    return sightBlocking_.matches(*tile, sightBlockClassnames);
}

bool BullMonster::isClear(std::uint32_t c, std::uint32_t r) const {
    Grid* g = grid();
    if (!g || !g->isValid(c, r)) return false;
    return !blocksSight(g->getStaticTileAt(c, r)) && !blocksSight(g->getDynamicTileAt(c, r));
}

void BullMonster::lookForCharacters() {
    Grid* g = grid();
    if (!g) return;
    const std::uint32_t c = column(), r = row();
    for (Tile* t : g->getDynamicTilesInRow(r)) {
        if (!dynamic_cast<Character*>(t)) continue;
        const std::uint32_t tc = t->column();
        bool visible = true;
        // The range leaves out the bull's own cell and includes the character's. A bull at column
        // 3 checks 4 to 6 for a character at 6, and 1 to 2 for one at 1.
        const std::uint32_t from = tc > c ? c + 1 : tc, to = tc > c ? tc : c - 1;
        for (std::uint32_t i = from; i <= to && visible; ++i) visible = isClear(i, r);
        if (visible) {
            setRotation(tc > c ? RIGHT : LEFT);
            run();
            break;
        }
    }
    // A character seen in the column decides the direction over one seen in the row.
    for (Tile* t : g->getDynamicTilesInColumn(c)) {
        if (!dynamic_cast<Character*>(t)) continue;
        const std::uint32_t tr = t->row();
        bool visible = true;
        const std::uint32_t from = tr > r ? r + 1 : tr, to = tr > r ? tr : r - 1;
        for (std::uint32_t i = from; i <= to && visible; ++i) visible = isClear(c, i);
        if (visible) {
            setRotation(tr > r ? DOWN : UP);
            // If the row scan already started the charge, run returns at once, so just the
            // direction changes and the sound is not played twice.
            run();
            break;
        }
    }
}

void BullMonster::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Monster::update(stepTime, stepDt);
    if (stepDt == 0 || isStunned) return;
    if (!isRunning && !isSlammed) {
        // The first charge step comes on the next kernel step.
        lookForCharacters();
    } else if (isRunning && !isSlammed) {
        const GridPoint next = neighbourCell(column(), row(), facing());
        Grid* g = grid();
        // The wall is tested before canMoveTo so that it gets smashed and does not merely end the
        // charge. The bull slams in the same step and does not enter the cell.
        auto* wall =
            g ? dynamic_cast<MonsterWall*>(g->getStaticTileAt(next.column, next.row)) : nullptr;
        if (wall) {
            wall->smash();
            slam();
        } else if (canMoveTo(next.column, next.row)) {
            move(facing());  // refused while the axis is still locked; tried again next step
        } else {
            slam();
        }
    }
    // Not an else branch: the step that causes the slam already counts towards it. With a
    // totalSlamTime of 1000 and steps of 16, the bull recovers on the 63rd step, at 1008.
    if (isSlammed) {
        slamTime += static_cast<int>(stepDt);
        if (slamTime >= totalSlamTime) isSlammed = false;
    }
}

// ---- MonsterWall ----

MonsterWall::MonsterWall() {
    setClassname("monsterWall");
    isStatic = true;
    width = 2;
    createInput("characterMove", &MonsterWall::handleCharacterMove);
    RendererFactory::attach(*this, "MonsterWallRenderer", "MonsterWallGraphic");
}

void MonsterWall::defineClass() {
    Kernel::beginModelDef("monsterWall", classOf<MonsterWall>(), classOf<Avatar>());
    Kernel::definePrototypeProperty("characterMove", DataType::INPUT);
    Kernel::endModelDef();
}

void MonsterWall::smash() {
    WorldSound::play("MonsterWallSmashSnd", 0.5);
    kill();
}

void MonsterWall::handleCharacterMove(const InputData&) {
    isCharacterNear = false;
    isHeavyCharacterNear = false;
    Grid* g = grid();
    if (!g) return;
    // The first character or bull in the list decides both flags and ends the search. A heavy
    // character counts as heavy only while performing its action, a bull only while running.
    for (Tile* t : g->getDynamicTilesInRangeOfTile(*this, 3)) {
        if (auto* c = dynamic_cast<Character*>(t)) {
            isHeavyCharacterNear = c->isHeavy && c->performingAction;
            isCharacterNear = true;
            return;
        }
        if (auto* bull = dynamic_cast<BullMonster*>(t)) {
            isHeavyCharacterNear = bull->isRunning;
            isCharacterNear = true;
            return;
        }
    }
}

}  // namespace tw
