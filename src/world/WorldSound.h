// The one place where the game's models ask for sounds. Every rule of the world plays its
// sound effects by name through here, so tests can listen in without a mixer.
#pragma once

#include <functional>
#include <string>

namespace tw {

class WorldSound {
  public:
    using Listener = std::function<void(const std::string& name, double volume)>;

    // Plays the named sound through the sound engine (and tells the listener, if any).
    static void play(const std::string& name, double volume = 1.0);
    // One listener at a time; an empty function removes it.
    static void setListener(Listener listener);
};

}  // namespace tw
