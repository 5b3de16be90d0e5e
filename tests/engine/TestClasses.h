// A small class tree shaped like the game's, for engine tests: every class is an empty
// subclass that only names itself, plus a grid with an input that records its deliveries.
#pragma once

#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Kernel.h"

namespace tw::test {

// N is deduced from the literal and counts its terminating null, so "tile" gives N = 5 and value
// can be passed on as a C string.
template <std::size_t N>
struct Name {
    // Not explicit, so that a bare literal converts when it is written as a template argument, as
    // in Fake<"tile", Entity>.
    constexpr Name(const char (&text)[N]) { std::copy_n(text, N, value); }
    // Has to stay public: a class type can be a template parameter only if its members are public.
    char value[N];
};

template <Name classname, class Base>
class Fake : public Base {
  public:
    // Base constructors run first, so a Dog passes tile, movable, avatar and character before the
    // final call with dog.
    Fake() { this->setClassname(classname.value); }
    static void defineClass() {
        Kernel::beginModelDef(classname.value, classOf<Fake>(), classOf<Base>());
        Kernel::endModelDef();
    }
};

using Tile = Fake<"tile", Entity>;
using Movable = Fake<"movable", Tile>;
using Avatar = Fake<"avatar", Movable>;
using PushBlock = Fake<"pushBlock", Movable>;
using Character = Fake<"character", Avatar>;
using Dog = Fake<"dog", Character>;
using BigKid = Fake<"bigKid", Character>;
using Wall = Fake<"wall", Tile>;
using Trigger = Fake<"trigger", Tile>;
using Effect = Fake<"effect", Prop>;
using Monster = Fake<"monster", Avatar>;
using ChaseMonster = Fake<"chaseMonster", Monster>;
using GenieMonster = Fake<"genieMonster", ChaseMonster>;
using GhostMonster = Fake<"ghostMonster", ChaseMonster>;

// Records every InputData its input "tileActivated" receives.
class Grid : public Prop {
  public:
    Grid() {
        setClassname("grid");
        createInput("tileActivated", &Grid::tileActivated);
    }
    static void defineClass() {
        Kernel::beginModelDef("grid", classOf<Grid>(), classOf<Prop>());
        Kernel::defineInput("tileActivated", "Tile Activated");
        Kernel::endModelDef();
    }
    void tileActivated(const InputData& data) {
        // One delivery appends to the three lists together, so index i describes the same delivery
        // in each.
        callers.push_back(data.caller);
        activators.push_back(data.activator);
        params.push_back(data.params);
    }
    std::vector<Model*> callers;
    std::vector<Model*> activators;
    std::vector<BundlePtr> params;
};

inline void defineTestClasses() {
    // Tile, Movable, Avatar, Character, Monster and ChaseMonster are not listed; they are named as
    // bases by their subclasses' defineClass.
    Kernel::defineClasses({classOf<Dog>(), classOf<BigKid>(), classOf<PushBlock>(), classOf<Wall>(),
                           classOf<Trigger>(), classOf<Effect>(), classOf<Grid>(),
                           classOf<GenieMonster>(), classOf<GhostMonster>()});
}

}  // namespace tw::test
