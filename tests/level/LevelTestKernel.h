// A kernel with the game's prototype and save managers and a few stand-in tile classes
// named like the game's ("tile", "wall", "movable" ... "dog"), so the level readers can be
// tested with real models without the world module.
#pragma once

#include "engine/Entity.h"
#include "engine/Kernel.h"
#include "level/GamePrototypeManager.h"
#include "level/GameSaveManager.h"

namespace tw::test {

class StandInTile : public Entity {
  public:
    StandInTile() { setClassname("tile"); }
    static void defineClass() {
        // The omit calls name no class, so they have to stand between beginModelDef and
        // endModelDef, which mark the definition they belong to.
        Kernel::beginModelDef("tile", classOf<StandInTile>(), classOf<Entity>());
        // Level files carry no ids or state names.
        Kernel::omitProperty("id");
        Kernel::omitProperty("curState");
        Kernel::omitProperty("prevState");
        // The three outputs are left out with omitSaveProperty, a separate call from the
        // omitProperty used for id and the states above.
        Kernel::omitSaveProperty("onActivate");
        Kernel::omitSaveProperty("onDeactivate");
        Kernel::omitSaveProperty("onDeath");
        Kernel::endModelDef();
    }
};

// Declares a stand-in class `Type` for classname `name` derived from `Base`.
#define TW_STAND_IN(Type, name, Base)                                      \
    class Type : public Base {                                             \
      public:                                                              \
        Type() { setClassname(name); }                                     \
        static void defineClass() {                                        \
            Kernel::beginModelDef(name, classOf<Type>(), classOf<Base>()); \
            Kernel::endModelDef();                                         \
        }                                                                  \
    };

// Base constructors run first, so the classname set last is the most derived one: a StandInWall is
// first "tile" and then "wall". A class must be declared after its Base.
TW_STAND_IN(StandInWall, "wall", StandInTile)

class StandInMovable : public StandInTile {
  public:
    // The fields already hold their default values here, because member initializers run before
    // the constructor body.
    StandInMovable() {
        setClassname("movable");
        bindProperty("moveDelayTime", moveDelayTime);
        bindProperty("tweenTime", tweenTime);
        bindProperty("frame", frame);
        bindProperty("isOn", isOn);
        // The output created here is the one that defineClass declares with type OUTPUT; both
        // places must use the same name.
        createOutput("onMove");
    }
    static void defineClass() {
        Kernel::beginModelDef("movable", classOf<StandInMovable>(), classOf<StandInTile>());
        // The names repeat those bound in the constructor and must match them. The two delays and
        // the output are declared as prototype properties, while frame and isOn are declared as
        // save properties.
        Kernel::definePrototypeProperty("moveDelayTime", DataType::INT);
        Kernel::definePrototypeProperty("tweenTime", DataType::INT);
        Kernel::definePrototypeProperty("onMove", DataType::OUTPUT);
        Kernel::defineSaveProperty("frame", DataType::INT);
        Kernel::defineSaveProperty("isOn", DataType::BOOL);
        Kernel::endModelDef();
    }
    int moveDelayTime = 0;
    int tweenTime = 0;
    int frame = 0;
    bool isOn = false;
};

// These four add no properties of their own; they inherit the bound fields and the output of
// StandInMovable. StandInDog is reached through StandInAvatar and StandInCharacter, which gives
// the readers a deep chain of bases.
TW_STAND_IN(StandInPushBlock, "pushBlock", StandInMovable)
TW_STAND_IN(StandInAvatar, "avatar", StandInMovable)
TW_STAND_IN(StandInCharacter, "character", StandInAvatar)
TW_STAND_IN(StandInDog, "dog", StandInCharacter)

#undef TW_STAND_IN

class LevelTestKernel : public Kernel {
  public:
    LevelTestKernel() : Kernel(10) {
        // Both managers are installed before the classes are defined, so they are in place when
        // the definitions run.
        setPrototypeManager(std::make_unique<GamePrototypeManager>(this));
        setSaveManager(std::make_unique<GameSaveManager>(this));
        // Only leaf classes are listed. StandInTile, StandInMovable, StandInAvatar and
        // StandInCharacter appear just as bases in the definitions of other classes.
        Kernel::defineClasses(
            {classOf<StandInWall>(), classOf<StandInPushBlock>(), classOf<StandInDog>()});
    }
    // The unchecked cast is valid only while the manager is the one set in the constructor.
    // Setting one of another type would make it undefined behaviour, and the same holds for
    // prototypes().
    GameSaveManager& saves() { return static_cast<GameSaveManager&>(*saveManager()); }
    GamePrototypeManager& prototypes() {
        return static_cast<GamePrototypeManager&>(*prototypeManager());
    }
};

}  // namespace tw::test
