// Internal wiring of the runtime to the per-frame signal: timers, tweens, playing clips and
// "enterFrame" listeners are driven from one subscription to tw::enterFrame().
#pragma once

namespace tw {
class DisplayObject;
}

namespace tw::display_detail {

// Subscribes the display runtime to tw::enterFrame() if it is not subscribed (again).
void ensureFrameHook();
void registerFrameListener(DisplayObject* object);
void unregisterFrameListener(DisplayObject* object);
void broadcastEnterFrame();

}  // namespace tw::display_detail
