/*
 * Moves level tiles one grid cell at a time and decides which cells they may enter. A step runs
 * through move: the axis lock is checked, canMoveTo is asked, the lock is taken, and the virtual
 * setToGridPos changes the cell and fires onMove; update later releases the lock. Avatar and
 * PushBlock join this path by overriding canMoveTo with extra refusals and setToGridPos with
 * pressure plate work, then hand on to the Movable versions. The horizontal and vertical locks are
 * separate, so a tile can step along one axis while the other still waits.
 */
#include "world/Movable.h"

#include <algorithm>

#include "engine/Kernel.h"
#include "world/Character.h"
#include "world/Effect.h"
#include "world/FixedTiles.h"
#include "world/Grid.h"
#include "world/RendererFactory.h"
#include "world/Switches.h"

namespace tw {

Movable::Movable() : occupiedClassnames(std::make_shared<StringList>()) {
    setClassname("movable");
    isStatic = false;
    bindProperty("moveDelayTime", moveDelayTime);
    bindProperty("tweenTime", tweenTime);
    bindProperty("occupiedClassnames", occupiedClassnames);
    bindProperty("isHeavy", isHeavy);
    createOutput("onMove");
}

void Movable::defineClass() {
    Kernel::beginModelDef("movable", classOf<Movable>(), classOf<Tile>());
    Kernel::definePrototypeProperty("moveDelayTime", DataType::INT);
    Kernel::definePrototypeProperty("tweenTime", DataType::INT);
    Kernel::definePrototypeProperty("occupiedClassnames", DataType::UTF_STRING_ARRAY);
    Kernel::definePrototypeProperty("isHeavy", DataType::BOOL, "Is Heavy");
    Kernel::definePrototypeProperty("onMove", DataType::OUTPUT, "On Move");
    Kernel::endModelDef();
}

bool Movable::move(int direction) {
    const bool horizontal = direction == RIGHT || direction == LEFT;
    if (horizontal ? movingh : movingv) return false;
    // The facing changes even when the step is then refused.
    setRotation(direction);
    const GridPoint to = neighbourCell(column(), row(), direction);
    if (!canMoveTo(to.column, to.row)) return false;
    // The lock is taken before the cell changes, so listeners of onMove already see the direction
    // flags of this step. A refused step takes no lock, so another direction can be tried at once.
    lockAxis(direction);
    setToGridPos(to.column, to.row);
    return true;
}

void Movable::lockAxis(int direction) {
    if (direction == RIGHT || direction == LEFT) {
        movingh = true;
        movingr = direction == RIGHT;
        movingl = direction == LEFT;
    } else {
        movingv = true;
        movingd = direction == DOWN;
        movingu = direction == UP;
    }
}

bool Movable::canMoveInDirection(int direction) {
    const GridPoint to = neighbourCell(column(), row(), direction);
    return canMoveTo(to.column, to.row);
}

bool Movable::canMoveTo(std::uint32_t c, std::uint32_t r) {
    // A cell can hold a static and a dynamic tile at once, and either one can refuse. Without a
    // grid, or outside it, the answer is no.
    Grid* g = grid();
    if (!g || !g->isValid(c, r)) return false;
    if (Tile* t = g->getStaticTileAt(c, r); t && !canWalkOver(*t)) return false;
    if (Tile* t = g->getDynamicTileAt(c, r); t && !canWalkOver(*t)) return false;
    return true;
}

bool Movable::canWalkOver(const Tile& tile) const {
    return !blocking_.matches(tile, occupiedClassnames);
}

void Movable::stopMoving() {
    // Clears the elapsed times along with the locks, so the delay of the next step counts from
    // zero.
    movingh = movingv = movingr = movingl = movingu = movingd = false;
    moveTimeh = moveTimev = 0;
}

void Movable::setToGridPos(std::uint32_t c, std::uint32_t r) {
    Tile::setToGridPos(c, r);
    fireOutput("onMove");
}

void Movable::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    Tile::update(stepTime, stepDt);
    if (movingh) {
        // With moveDelayTime 50 and updates of 20 the sums are 20, 40 and 60, so the third update
        // releases the axis. The surplus 10 is dropped, not credited to the next step.
        moveTimeh += static_cast<double>(stepDt);
        if (moveTimeh >= moveDelayTime) {
            movingh = movingr = movingl = false;
            moveTimeh = 0;
        }
    }
    if (movingv) {
        moveTimev += static_cast<double>(stepDt);
        if (moveTimev >= moveDelayTime) {
            movingv = movingu = movingd = false;
            moveTimev = 0;
        }
    }
}

// ---- Avatar ----

Avatar::Avatar() {
    setClassname("avatar");
    bindProperty("isShort", isShort);
    bindProperty("isSkinny", isSkinny);
    bindProperty("deathEffect", deathEffect);
}

void Avatar::defineClass() {
    Kernel::beginModelDef("avatar", classOf<Avatar>(), classOf<Movable>());
    Kernel::definePrototypeProperty("isShort", DataType::BOOL, "Is Short");
    Kernel::definePrototypeProperty("isSkinny", DataType::BOOL, "Is Skinny");
    Kernel::definePrototypeProperty("deathEffect", DataType::UTF_STRING);
    Kernel::endModelDef();
}

bool Avatar::canMoveTo(std::uint32_t c, std::uint32_t r) {
    // A door that is on is open. A missing grid skips these tests and is then refused by
    // Movable::canMoveTo.
    if (Grid* g = grid()) {
        Tile* t = g->getStaticTileAt(c, r);
        if (auto* door = dynamic_cast<Door*>(t); door && !door->isOn()) return false;
        if (dynamic_cast<Bars*>(t) && !isSkinny) return false;
        if (dynamic_cast<Tunnel*>(t) && !isShort) return false;
    }
    return Movable::canMoveTo(c, r);
}

void Avatar::setToGridPos(std::uint32_t c, std::uint32_t r) {
    // The plate hears the change before the mover arrives, so what it switches reacts with
    // the mover still in its old cell.
    if (Grid* g = grid(); g && isHeavy) {
        // Being set to its present cell skips the departure and triggers that plate once; a step
        // from plate to plate triggers both, the old one first.
        if (c != column() || r != row()) {
            if (auto* plate = dynamic_cast<PressurePlate*>(g->getStaticTileAt(column(), row()))) {
                plate->trigger();
            }
        }
        if (auto* plate = dynamic_cast<PressurePlate*>(g->getStaticTileAt(c, r))) plate->trigger();
    }
    Movable::setToGridPos(c, r);
}

void Avatar::kill() {
    // A second kill is ignored, so the death effect is made only once.
    if (isDead()) return;
    if (deathEffect && !deathEffect->empty()) {
        Effect::make(kernel(), *deathEffect, x(), y());
    }
    Movable::kill();
}

// ---- PushBlock ----

PushBlock::PushBlock() {
    setClassname("pushBlock");
    isHeavy = true;
    bindProperty("deathEffect", deathEffect);
    createInput("characterMove", &PushBlock::handleCharacterMove);
    RendererFactory::attach(*this, "PushBlockRenderer", "PushBlockGraphic");
}

void PushBlock::defineClass() {
    Kernel::beginModelDef("pushBlock", classOf<PushBlock>(), classOf<Movable>());
    Kernel::definePrototypeProperty("characterMove", DataType::INPUT, "On Character Move");
    Kernel::definePrototypeProperty("deathEffect", DataType::UTF_STRING);
    Kernel::endModelDef();
}

bool PushBlock::canMoveTo(std::uint32_t c, std::uint32_t r) {
    if (Grid* g = grid()) {
        Tile* t = g->getTileAt(c, r);
        if (auto* door = dynamic_cast<Door*>(t); door && !door->isOn()) return false;
        // Raised spikes stop a block, whereas Avatar::canMoveTo has no such test.
        if (auto* spikes = dynamic_cast<FloorSpikes*>(t); spikes && spikes->isOn()) return false;
    }
    return Movable::canMoveTo(c, r);
}

void PushBlock::setToGridPos(std::uint32_t c, std::uint32_t r) {
    // A block holds a plate down instead of triggering it: off on departure, on at arrival.
    // Between two plates the old one goes off first, so an AND triggerable of their name does not
    // count both as on because of one block.
    if (Grid* g = grid(); g && isHeavy) {
        if (c != column() || r != row()) {
            if (auto* plate = dynamic_cast<PressurePlate*>(g->getStaticTileAt(column(), row()))) {
                plate->turnOff();
            }
        }
        if (auto* plate = dynamic_cast<PressurePlate*>(g->getStaticTileAt(c, r))) plate->turnOn();
    }
    Movable::setToGridPos(c, r);
}

void PushBlock::kill() {
    if (isDead()) return;
    if (deathEffect && !deathEffect->empty()) {
        Effect::make(kernel(), *deathEffect, x(), y());
    }
    Movable::kill();
}

void PushBlock::handleCharacterMove(const InputData&) {
    // Each message searches the range of 2 cells afresh, so the flag also falls back to false once
    // no character is left there.
    bool near = false;
    if (Grid* g = grid()) {
        for (Tile* t : g->getTilesInRange(column(), row(), 2)) {
            if (dynamic_cast<Character*>(t)) {
                near = true;
                break;
            }
        }
    }
    isCharacterNear = near;
}

}  // namespace tw
