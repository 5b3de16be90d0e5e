// Small services the world's rules share: delayed calls that only ever act on models still
// alive, and the level's list of picked-up key names.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Bundle.h"

namespace tw {

class Kernel;

// Runs fn once, delayMs from now on the display clock (Caller), under the key (owner, name).
// Callers capture model handles, not pointers, and check them when the call runs.
void callLater(std::uint64_t delayMs, const void* owner, const char* name,
               std::function<void()> fn);

// The kernel's list of key targetnames picked up in this play; null when the kernel keeps
// none (it is not a game kernel).
StringList* levelKeys(Kernel* kernel);

}  // namespace tw
