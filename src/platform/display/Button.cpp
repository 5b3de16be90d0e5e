/*
 * Shows one of up to three state graphics as its single child and swaps it when the pointer state,
 * the enabled flag or a graphic changes. The hit graphic serves hit tests and is not added as a
 * child for that role.
 */
#include "platform/display/Button.h"

namespace tw {

Button::Button(Ptr up, Ptr over, Ptr down, Ptr hit)
    : up_(std::move(up)), over_(std::move(over)), down_(std::move(down)), hit_(std::move(hit)) {
    setMouseChildren(false);
    showState();
}

void Button::setUpState(Ptr s) {
    up_ = std::move(s);
    showState();
}
void Button::setOverState(Ptr s) {
    over_ = std::move(s);
    showState();
}
void Button::setDownState(Ptr s) {
    down_ = std::move(s);
    showState();
}
void Button::setHitTestState(Ptr s) {
    hit_ = std::move(s);
}

const Button::Ptr& Button::currentStateGraphic() const {
    switch (state_) {
        case State::Over:
            // A missing graphic falls back: down to over, then up; over to up.
            if (over_) return over_;
            break;
        case State::Down:
            if (down_) return down_;
            if (over_) return over_;
            break;
        case State::Up:
            break;
    }
    return up_;
}

void Button::setEnabled(bool on) {
    enabled_ = on;
    if (!on && state_ != State::Up) {
        state_ = State::Up;
        showState();
    }
}

void Button::setPointerState(bool over, bool pressed) {
    State next = !enabled_ ? State::Up : (over ? (pressed ? State::Down : State::Over) : State::Up);
    if (next == state_) return;
    state_ = next;
    showState();
}

void Button::showState() {
    const Ptr& shown = currentStateGraphic();
    if (numChildren() == 1 && getChildAt(0) == shown) return;
    removeChildren();
    if (shown) addChild(shown);
}

bool Button::hitTestLocal(Point local, bool shapeFlag) const {
    // Falls back to the up graphic whatever state is shown, so the hit area does not change with
    // the state. It need not be a child, so the point is mapped here through its inverse matrix.
    const Ptr& hit = hit_ ? hit_ : up_;
    if (!hit) return false;
    Point p = hit->localMatrix().inverted().apply(local);
    if (!shapeFlag) return hit->contentBounds().contains(p.x, p.y);
    return hit->hitTestLocal(p, true);
}

}  // namespace tw
