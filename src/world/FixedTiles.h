// The remaining static tiles: holes that swallow what stands in them, the fixed obstacles
// (walls, spikes, tunnels, bars) whose blocking is decided by the movers' lists and the
// avatar rules, the collectibles that win a level, and the tutorial pictures on the floor.
#pragma once

#include "world/Tile.h"

namespace tw {

class Hole : public Tile {
  public:
    Hole();
    static void defineClass();
    // Swallows the dynamic tile standing in the hole 150 ms after any step.
    void handleCharacterMove(const InputData& data);
};

class Wall : public Tile {
  public:
    Wall();
    static void defineClass();
};

class Spikes : public Tile {
  public:
    Spikes();
    static void defineClass();
};

class Tunnel : public Tile {
  public:
    Tunnel();
    static void defineClass();
};

class Bars : public Tile {
  public:
    Bars();
    static void defineClass();
};

class Collectible : public Tile {
  public:
    Collectible();
    static void defineClass();
    void kill() override;

    // Drawn at construction from 1 to 12; a level file's value replaces it.
    int frame = 1;
    Text deathEffect;
};

class Tutorial : public Tile {
  public:
    Tutorial();
    static void defineClass();

    int frame = 1;
};

}  // namespace tw
