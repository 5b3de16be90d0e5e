/*
 * Hands the kernel the list of game model classes so that their definition blocks run. The list
 * order carries the inheritance: Tile, for example, stands ahead of Hole, Wall and the other
 * classes whose blocks name it as their base.
 */
#include "world/GameClasses.h"

#include "engine/Kernel.h"
#include "world/Character.h"
#include "world/Effect.h"
#include "world/FixedTiles.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/Movable.h"
#include "world/Switches.h"

namespace tw {

// A new class must be added after its base; left out, its definition block is not run from here.
// Grid and Effect can precede Tile because their base is Prop, which this list does not contain.
void defineGameClasses() {
    // Bases first, so every definition block finds its base registered.
    Kernel::defineClasses({
        classOf<Grid>(),          classOf<Effect>(),       classOf<Tile>(),
        classOf<Movable>(),       classOf<Avatar>(),       classOf<PushBlock>(),
        classOf<Triggerable>(),   classOf<Trigger>(),      classOf<Door>(),
        classOf<SoundAlarm>(),    classOf<FloorSpikes>(),  classOf<LockedDoor>(),
        classOf<PressurePlate>(), classOf<SoundTrigger>(), classOf<BrokenWire>(),
        classOf<Key>(),           classOf<Wire>(),         classOf<PowerSource>(),
        classOf<Hole>(),          classOf<Spikes>(),       classOf<Tunnel>(),
        classOf<Bars>(),          classOf<Wall>(),         classOf<Collectible>(),
        classOf<Tutorial>(),      classOf<Character>(),    classOf<Dog>(),
        classOf<BigKid>(),        classOf<GirlKid>(),      classOf<HeavyKid>(),
        classOf<NerdKid>(),       classOf<MonsterWall>(),  classOf<Monster>(),
        classOf<PatrolMonster>(), classOf<ChaseMonster>(), classOf<BullMonster>(),
        classOf<GenieMonster>(),  classOf<GhostMonster>(),
    });
}

}  // namespace tw
