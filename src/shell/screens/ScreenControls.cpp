/*
 * Ties event listeners to the lifetime of the objects that need them. ChildClick holds its child
 * weakly and takes its listener off when destroyed. StageKeyUp follows its owner on and off the
 * stage, adding and removing one key listener there. In both, a listener id of 0 means none, so
 * removing twice does no harm.
 */
#include "shell/screens/ScreenControls.h"

#include <utility>

#include "debug/Debug.h"
#include "platform/display/Stage.h"
#include "sound/SoundEngine.h"

namespace tw {

void playButtonSound() {
    SoundEngine::play("ButtonSnd", 0.2);
}

ChildClick::ChildClick(const Container& screen, const std::string& name,
                       std::function<void()> onClick) {
    auto child = screen.getChildByName(name);
    if (!child) {
        Debug::error("Screen artwork has no control", name);
        return;
    }
    child_ = child;
    listener_ =
        child->addEventListener(MouseEvent::CLICK, [fn = std::move(onClick)](Event&) { fn(); });
}

ChildClick::~ChildClick() {
    remove();
}

// Zeroing the source's id keeps its destructor from removing the listener that has just moved
// here.
ChildClick::ChildClick(ChildClick&& other) noexcept
    : child_(std::move(other.child_)), listener_(std::exchange(other.listener_, 0)) {}

ChildClick& ChildClick::operator=(ChildClick&& other) noexcept {
    if (this != &other) {
        remove();
        child_ = std::move(other.child_);
        listener_ = std::exchange(other.listener_, 0);
    }
    return *this;
}

void ChildClick::remove() {
    if (auto child = child_.lock(); child && listener_ != 0) child->removeEventListener(listener_);
    listener_ = 0;
    child_.reset();
}

StageKeyUp::StageKeyUp(DisplayObject& owner, std::function<void(std::uint32_t)> onKeyUp)
    : owner_(owner), onKeyUp_(std::move(onKeyUp)) {
    addedListener_ = owner_.addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
        // Ignores events whose target is some other object than the owner.
        if (event.targetObject() == &owner_) attach();
    });
    removedListener_ = owner_.addEventListener(Event::REMOVED_FROM_STAGE, [this](Event& event) {
        if (event.targetObject() == &owner_) detach();
    });
    // An owner already on the stage has had its arrival event, so the listening starts here.
    if (owner_.stage()) attach();
}

StageKeyUp::~StageKeyUp() {
    detach();
    // Uses owner_ by reference, so the owner must outlive this object.
    owner_.removeEventListener(addedListener_);
    owner_.removeEventListener(removedListener_);
}

void StageKeyUp::stop() {
    stopped_ = true;
    detach();
}

void StageKeyUp::attach() {
    Stage* stage = owner_.stage();
    // The id check keeps a repeated attach from delivering each key twice.
    if (stopped_ || !stage || keyListener_ != 0) return;
    stage_ = stage->weak_from_this();
    keyListener_ = stage->addEventListener(KeyboardEvent::KEY_UP, [this](Event& event) {
        if (auto* key = event.as<KeyboardEvent>()) onKeyUp_(key->keyCode);
    });
    stage->setFocus(nullptr);
}

void StageKeyUp::detach() {
    if (auto stage = stage_.lock(); stage && keyListener_ != 0)
        stage->removeEventListener(keyListener_);
    keyListener_ = 0;
    stage_.reset();
}

}  // namespace tw
