/*
 * Queues delayed calls in Caller under an owner and name, and finds the key list of a game kernel.
 */
#include "world/WorldSupport.h"

#include "engine/Caller.h"
#include "world/GameKernel.h"

namespace tw {

void callLater(std::uint64_t delayMs, const void* owner, const char* name,
               std::function<void()> fn) {
    Caller::addCall(delayMs, FunctionKey{owner, name}, std::move(fn));
}

StringList* levelKeys(Kernel* kernel) {
    // A null kernel casts to null, so it also yields no list.
    auto* game = dynamic_cast<GameKernel*>(kernel);
    return game ? &game->keys : nullptr;
}

}  // namespace tw
