#include "world/GameClasses.h"

namespace tw {

void defineGameClasses() {
    // The game's classes register here as they are written.
}

}  // namespace tw
