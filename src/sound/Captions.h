// Short captions for the game's sounds, for players who play muted or cannot hear them:
// "DogBarkSnd" is "[bark]", "DoorOpenSnd" "[door opens]". One table covers every effect
// and music the game plays; a name it does not know has no caption.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

class Captions {
  public:
    // The caption of a sound name, or empty.
    static std::string captionFor(std::string_view soundName);
    // Every (sound name, caption) pair, in the table's order.
    static const std::vector<std::pair<std::string, std::string>>& table();
};

}  // namespace tw
