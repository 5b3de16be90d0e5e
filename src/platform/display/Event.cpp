/*
 * Stores listeners as shared slots and runs them for one object at a time; display objects build
 * their tree dispatch on the same invokeListeners. A dispatch works from a copy of the matching
 * slots, while removal marks the slot and takes it off the list, so a running dispatch sees the
 * mark. Changes between no listener and some listener of a type are reported through
 * onListenerCountChanged.
 */
#include <algorithm>

#include "platform/display/DisplayObject.h"

namespace tw {

// Shared by every dispatcher, so an id from one object never removes a listener of another, and 0
// is never handed out.
EventDispatcher::ListenerId EventDispatcher::nextListenerId_ = 1;

DisplayObject* Event::targetObject() const {
    return dynamic_cast<DisplayObject*>(target_);
}
DisplayObject* Event::currentTargetObject() const {
    return dynamic_cast<DisplayObject*>(currentTarget_);
}

double MouseEvent::localX() const {
    // Without a current display object, as after the dispatch has ended, the stage value is
    // returned unchanged.
    if (auto* o = currentTargetObject()) return o->globalToLocal({stageX, stageY}).x;
    return stageX;
}
double MouseEvent::localY() const {
    if (auto* o = currentTargetObject()) return o->globalToLocal({stageX, stageY}).y;
    return stageY;
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type,
                                                              Listener listener, bool useCapture) {
    // Asked before the slot is added; capture and other listeners of a type count together.
    bool had = hasEventListener(type);
    auto slot = std::make_shared<Slot>(
        Slot{nextListenerId_++, type, useCapture, std::make_shared<Listener>(std::move(listener))});
    listeners_.push_back(slot);
    if (!had) onListenerCountChanged(type, true);
    return slot->id;
}

bool EventDispatcher::removeEventListener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const auto& s) { return s->id == id; });
    if (it == listeners_.end()) return false;
    // Copied because erasing may free the slot that holds the string.
    std::string type = (*it)->type;
    (*it)->removed = true;
    listeners_.erase(it);
    if (!hasEventListener(type)) onListenerCountChanged(type, false);
    return true;
}

void EventDispatcher::removeEventListeners(const std::string& type) {
    bool had = false;
    for (auto& s : listeners_) {
        if (s->type == type) {
            s->removed = true;
            had = true;
        }
    }
    std::erase_if(listeners_, [](const auto& s) { return s->removed; });
    if (had) onListenerCountChanged(type, false);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<std::string> types;
    for (auto& s : listeners_) {
        s->removed = true;
        // Each type is noted once, and the hook runs only after the list is empty, so it sees the
        // final state.
        if (std::find(types.begin(), types.end(), s->type) == types.end()) types.push_back(s->type);
    }
    listeners_.clear();
    for (const auto& t : types) onListenerCountChanged(t, false);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const auto& s) { return s->type == type; });
}

void EventDispatcher::invokeListeners(Event& event, bool capturePhase) {
    std::vector<std::shared_ptr<Slot>> snapshot;
    for (const auto& s : listeners_) {
        if (s->type == event.type() && s->capture == capturePhase) snapshot.push_back(s);
    }
    event.currentTarget_ = this;
    for (const auto& s : snapshot) {
        if (s->removed) continue;
        auto fn = s->fn;  // keeps the function alive if the listener removes itself
        (*fn)(event);
        // A plain stopPropagation does not end this loop; the tree dispatch checks it between
        // objects.
        if (event.stoppedImmediate_) break;
    }
}

// Has no tree to walk, so capture listeners are not called. The frame broadcast uses this version
// directly on display objects.
bool EventDispatcher::dispatchEvent(Event& event) {
    event.stopped_ = event.stoppedImmediate_ = event.defaultPrevented_ = false;
    event.target_ = this;
    event.phase_ = Event::Phase::AtTarget;
    invokeListeners(event, false);
    event.phase_ = Event::Phase::None;
    event.currentTarget_ = nullptr;
    return !event.defaultPrevented_;
}

}  // namespace tw
