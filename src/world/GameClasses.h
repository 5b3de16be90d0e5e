// The game's model classes: registers every one of them with the kernel's class registry.
#pragma once

namespace tw {

// Runs the definition block of each game class once, bases first. Safe to call repeatedly.
void defineGameClasses();

}  // namespace tw
