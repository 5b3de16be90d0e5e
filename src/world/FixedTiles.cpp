/*
 * Gives the level's fixed tiles their class names, renderers and property definitions. The
 * obstacles carry no behaviour of their own here, while a hole and a collectible act. A move input
 * on a hole looks up the dynamic tile on its cell in the grid and schedules a delayed removal;
 * killing a collectible can leave an effect behind. Constructors bind the members that the
 * definition blocks declare under the same names.
 */
#include "world/FixedTiles.h"

#include "engine/Kernel.h"
#include "platform/system/Random.h"
#include "world/Effect.h"
#include "world/Grid.h"
#include "world/RendererFactory.h"
#include "world/Switches.h"
#include "world/WorldSound.h"
#include "world/WorldSupport.h"

namespace tw {

Hole::Hole() {
    setClassname("hole");
    createOutput("killedSomething");
    createInput("characterMove", &Hole::handleCharacterMove);
    RendererFactory::attach(*this, "HoleRenderer", "HoleGraphic", -90);
}

void Hole::defineClass() {
    Kernel::beginModelDef("hole", classOf<Hole>(), classOf<Tile>());
    Kernel::definePrototypeProperty("killedSomething", DataType::OUTPUT);
    Kernel::definePrototypeProperty("characterMove", DataType::INPUT);
    Kernel::endModelDef();
}

// The victim is picked now and removed later. Both tiles are held as weak references, since either
// may be gone when the timer fires. With no grid, or no dynamic tile on the hole's cell, nothing
// is scheduled.
void Hole::handleCharacterMove(const InputData&) {
    Grid* g = grid();
    if (!g) return;
    Tile* victim = g->getDynamicTileAt(column(), row());
    if (!victim) return;
    // The tile is remembered, not the cell: a mover that steps on within 150 ms still falls.
    ModelRef hole = handle();
    ModelRef target = victim->handle();
    callLater(HAZARD_DELAY_MS, this, "swallow", [hole, target] {
        auto h = std::dynamic_pointer_cast<Hole>(hole.lock());
        auto t = target.lock();
        if (!h || h->isDestroyed() || !h->kernel()) return;
        // Two quick steps can schedule the same victim twice. A tile that has died, been destroyed
        // or left this kernel in the meantime is passed over, so it fires no second output and
        // plays no second sound.
        if (!t || t->isDestroyed() || t->isDead() || t->kernel() != h->kernel()) return;
        // Fired before the removal, so listeners receive a victim that is still in the kernel.
        h->fireOutput("killedSomething", t.get());
        h->kernel()->remove(t.get());
        WorldSound::play("HoleAnimSnd", 0.5);
    });
}

Wall::Wall() {
    setClassname("wall");
    RendererFactory::attach(*this, "WallRenderer", "WallGraphic");
}

void Wall::defineClass() {
    Kernel::beginModelDef("wall", classOf<Wall>(), classOf<Tile>());
    Kernel::endModelDef();
}

Spikes::Spikes() {
    setClassname("spikes");
    RendererFactory::attach(*this, "TileRenderer", "SpikesGraphic");
}

void Spikes::defineClass() {
    Kernel::beginModelDef("spikes", classOf<Spikes>(), classOf<Tile>());
    Kernel::endModelDef();
}

Tunnel::Tunnel() {
    setClassname("tunnel");
    RendererFactory::attach(*this, "TileRenderer", "TunnelGraphic");
}

void Tunnel::defineClass() {
    Kernel::beginModelDef("tunnel", classOf<Tunnel>(), classOf<Tile>());
    Kernel::endModelDef();
}

Bars::Bars() {
    setClassname("bars");
    RendererFactory::attach(*this, "TileRenderer", "BarsGraphic");
}

void Bars::defineClass() {
    Kernel::beginModelDef("bars", classOf<Bars>(), classOf<Tile>());
    Kernel::endModelDef();
}

Collectible::Collectible() {
    setClassname("collectible");
    // A uniform real in [1, 13) cut to an integer.
    frame = static_cast<int>(1 + randomSource().next() * 12);
    // Binding the member under its property name lets a loaded value overwrite the random draw: a
    // draw of 0.5 gives 1 + 6 = 7 until then.
    bindProperty("frame", frame);
    bindProperty("deathEffect", deathEffect);
    RendererFactory::attach(*this, "CollectibleRenderer", "CollectibleGraphic");
}

void Collectible::defineClass() {
    Kernel::beginModelDef("collectible", classOf<Collectible>(), classOf<Tile>());
    Kernel::defineSaveProperty("frame", DataType::INT, "Frame");
    Kernel::definePrototypeProperty("deathEffect", DataType::UTF_STRING);
    Kernel::endModelDef();
}

void Collectible::kill() {
    // A second kill does nothing, so the death effect appears at most once.
    if (isDead()) return;
    Tile::kill();
    // Both an unset name and an empty one mean no effect.
    if (deathEffect && !deathEffect->empty()) Effect::make(kernel(), *deathEffect, x(), y());
}

Tutorial::Tutorial() {
    setClassname("tutorial");
    bindProperty("frame", frame);
    RendererFactory::attach(*this, "TutorialRenderer", "TutorialGraphic", -95);
}

void Tutorial::defineClass() {
    Kernel::beginModelDef("tutorial", classOf<Tutorial>(), classOf<Tile>());
    Kernel::defineSaveProperty("frame", DataType::INT, "Frame");
    Kernel::endModelDef();
}

}  // namespace tw
