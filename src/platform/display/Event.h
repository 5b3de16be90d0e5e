// Events of the display tree and the dispatcher that delivers them.
// An event dispatched on a display object travels the capture phase from the stage down to
// the target's parent, reaches the target, and, when it bubbles, goes back up to the root.
// Listeners see `target` (where it was dispatched) and `currentTarget` (whose listener runs).
// Game code subclasses Event for its own events and reads them back with `as<T>()`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class EventDispatcher;
class DisplayObject;
class InteractiveObject;

class Event {
  public:
    enum class Phase { None, Capturing, AtTarget, Bubbling };

    // Event types of the display runtime.
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* COMPLETE = "complete";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
    virtual ~Event() = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    Phase eventPhase() const { return phase_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    // The target as a display object, or nullptr.
    DisplayObject* targetObject() const;
    DisplayObject* currentTargetObject() const;

    // Listeners of later objects on the path are not called; the current object's are.
    void stopPropagation() { stopped_ = true; }
    // Not even the remaining listeners of the current object are called.
    void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    void preventDefault() {
        if (cancelable_) defaultPrevented_ = true;
    }
    bool isDefaultPrevented() const { return defaultPrevented_; }

    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }

  private:
    friend class EventDispatcher;
    friend class DisplayObject;
    std::string type_;
    bool bubbles_;
    bool cancelable_;
    Phase phase_ = Phase::None;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopped_ = false;
    bool stoppedImmediate_ = false;
    bool defaultPrevented_ = false;
};

// Pointer events. Coordinates are stage units; local ones are the current target's space.
class MouseEvent : public Event {
  public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";  // bubbles
    static constexpr const char* MOUSE_OUT = "mouseOut";    // bubbles
    static constexpr const char* ROLL_OVER = "rollOver";    // each entered object, no bubbling
    static constexpr const char* ROLL_OUT = "rollOut";      // each left object, no bubbling
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";

    MouseEvent(std::string type, double stageX, double stageY, bool bubbles = true)
        : Event(std::move(type), bubbles), stageX(stageX), stageY(stageY) {}

    double stageX;
    double stageY;
    int delta = 0;  // wheel steps, positive away from the user
    bool buttonDown = false;
    bool shiftKey = false, ctrlKey = false, altKey = false;
    // For over/out: the object the pointer came from or went to.
    InteractiveObject* relatedObject = nullptr;
    // The point in the current target's coordinates.
    double localX() const;
    double localY() const;
};

class KeyboardEvent : public Event {
  public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    KeyboardEvent(std::string type, std::uint32_t keyCode, std::uint32_t charCode = 0,
                  bool bubbles = true)
        : Event(std::move(type), bubbles), keyCode(keyCode), charCode(charCode) {}

    std::uint32_t keyCode;   // tw::KeyCode values
    std::uint32_t charCode;  // Unicode code point of the typed character, 0 for none
    bool shiftKey = false, ctrlKey = false, altKey = false;
};

class TouchEvent : public Event {
  public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_END = "touchEnd";
    static constexpr const char* TOUCH_MOVE = "touchMove";

    TouchEvent(std::string type, int touchPointID, double stageX, double stageY)
        : Event(std::move(type), true),
          touchPointID(touchPointID),
          stageX(stageX),
          stageY(stageY) {}

    int touchPointID;
    double stageX;
    double stageY;
    bool isPrimaryTouchPoint = false;
};

class FocusEvent : public Event {
  public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    FocusEvent(std::string type, InteractiveObject* relatedObject)
        : Event(std::move(type), true), relatedObject(relatedObject) {}

    // For focus out: what receives the focus; for focus in: what lost it.
    InteractiveObject* relatedObject;
};

// Text typed into an editable text field (one code point or a pasted string).
class TextEvent : public Event {
  public:
    static constexpr const char* TEXT_INPUT = "textInput";
    TextEvent(std::string type, std::string text)
        : Event(std::move(type), true, true), text(std::move(text)) {}
    std::string text;
};

class EventDispatcher {
  public:
    using Listener = std::function<void(Event&)>;
    using ListenerId = std::uint64_t;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    // Listeners run in the order they were added. The id removes the listener again.
    ListenerId addEventListener(const std::string& type, Listener listener,
                                bool useCapture = false);
    // Typed convenience: the listener only runs for events of class T.
    template <class T>
    ListenerId on(const std::string& type, std::function<void(T&)> listener) {
        return addEventListener(type, [fn = std::move(listener)](Event& e) {
            if (auto* typed = e.as<T>()) fn(*typed);
        });
    }
    bool removeEventListener(ListenerId id);
    void removeEventListeners(const std::string& type);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;

    // Dispatches with this object as target. Returns false when a listener prevented the
    // default action of a cancelable event.
    virtual bool dispatchEvent(Event& event);

  protected:
    // Runs this object's listeners of one phase; removal and addition during the call are
    // safe (a listener removed mid-dispatch is not called, one added is called next time).
    void invokeListeners(Event& event, bool capturePhase);
    // Called when the first listener of a type is added and the last one removed.
    virtual void onListenerCountChanged(const std::string& /*type*/, bool /*hasAny*/) {}

  private:
    struct Slot {
        ListenerId id;
        std::string type;
        bool capture;
        std::shared_ptr<Listener> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Slot>> listeners_;
    static ListenerId nextListenerId_;
};

}  // namespace tw
