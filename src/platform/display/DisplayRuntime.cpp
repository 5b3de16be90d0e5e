#include "platform/display/DisplayRuntime.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/Time.h"
#include "platform/Timer.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/MovieClip.h"
#include "platform/tween/Tween.h"

namespace tw::display_detail {

namespace {
struct FrameListeners {
    std::vector<DisplayObject*> order;
    std::unordered_set<DisplayObject*> live;
};
FrameListeners& listeners() {
    static FrameListeners l;
    return l;
}
FrameSignal::Id& hookId() {
    static FrameSignal::Id id = 0;
    return id;
}
}  // namespace

void ensureFrameHook() {
    FrameSignal::Id& id = hookId();
    if (id != 0 && enterFrame().contains(id)) return;
    // One subscription drives timers, tweens, clips and "enterFrame" listeners, in that
    // order. Every entry point calls this, so the runtime picks itself up again after a
    // test has cleared the frame signal.
    id = enterFrame().subscribe([] {
        Timer::tickAll();
        Tween::updateAll();
        MovieClip::advanceAll();
        broadcastEnterFrame();
    });
}

void registerFrameListener(DisplayObject* object) {
    auto& l = listeners();
    if (l.live.insert(object).second) l.order.push_back(object);
    ensureFrameHook();
}

void unregisterFrameListener(DisplayObject* object) {
    auto& l = listeners();
    if (l.live.erase(object)) std::erase(l.order, object);
}

void broadcastEnterFrame() {
    auto& l = listeners();
    const std::vector<DisplayObject*> snapshot = l.order;
    for (DisplayObject* object : snapshot) {
        if (!l.live.count(object)) continue;  // removed or destroyed by an earlier listener
        auto keepAlive = object->weak_from_this().lock();
        Event e(Event::ENTER_FRAME);
        object->EventDispatcher::dispatchEvent(e);
    }
}

}  // namespace tw::display_detail
