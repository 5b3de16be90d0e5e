// Caller: the process-wide scheduler of delayed and repeated calls, timed in milliseconds
// of the process clock or in displayed frames. It runs on the display's per-frame signal,
// independently of any kernel: pausing a kernel does not pause it; it has its own global
// pause. Game code uses it for short waits (a door's delayed kill, the win dialog's pause).
//
// Functions cannot be compared, so each call is added under a FunctionKey of the caller's
// choosing (usually the owner and a name); isCalling and removeCall match that key, and
// every record added under the same key is one of "the same function". Arguments are bound
// into the function itself. A function that acts on a model captures the model's ModelRef
// and checks it before acting, since the model may be gone when the call fires.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/FunctionKey.h"

namespace tw {

class Caller {
  public:
    using Function = std::function<void()>;

    // A time call: fires on the first frame at least delayMs after now. repeatCount 0
    // repeats until removed; each period runs from the frame on which it last fired.
    static void addCall(std::uint64_t delayMs, FunctionKey key, Function function,
                        unsigned repeatCount = 1);
    // A frame call: fires on the delayFrames-th unpaused frame after now.
    static void addFrameCall(std::uint64_t delayFrames, FunctionKey key, Function function,
                             unsigned repeatCount = 1);
    static bool isCalling(const FunctionKey& key);
    // Drops every pending record under the key.
    static void removeCall(const FunctionKey& key);
    // Drops every record, stops the ticker and clears the pause.
    static void removeAllCalls();
    // Stops firing, not time: a time call that falls due while paused fires on the first
    // frame after resuming. Paused frames are not counted.
    static void pauseAllCalls();
    static void resumeAllCalls();
    static bool paused();

    static std::uint64_t frame();
    static std::size_t totalCalls();
    // Whether the per-frame subscription exists.
    static bool isTicking();
    // For tests: removeAllCalls, and the frame count and record numbers start again.
    static void reset();
};

}  // namespace tw
