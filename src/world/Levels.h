// The built-in levels: 39 zlib-compressed binary level files compiled into the program
// (assets/levels/levelNN.lvl, NN from 00 to 38). Level n is the game's (n + 1)-th level.
#pragma once

#include <string>

#include "engine/Bundle.h"
#include "platform/ByteBuffer.h"

namespace tw {

class Levels {
  public:
    static constexpr int LEVEL_COUNT = 39;

    // A new buffer holding a copy of level `index`, still compressed, so the caller may
    // decompress it in place; null for an index outside 0 to 38 or a level not built in.
    static ByteBufferPtr getLevel(int index);

    // The embedded file name of a level: "level00.lvl" for 0.
    static std::string fileName(int index);
};

}  // namespace tw
