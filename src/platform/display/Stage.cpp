/*
 * Turns window, pointer, keyboard and touch input into events on the display tree, and converts
 * between window pixels and stage units. Pointer calls store the position and look for a target
 * from the top of the stacking order down; move, down and up also refresh the hover state before
 * their own mouse event goes out. Hover, press target and focus are weak pointers, so they keep
 * nothing alive, and the stage itself is stored as an empty one. Listeners run in the middle of
 * these methods and may change the tree, so the order of storing, dispatching and checking again
 * matters.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <vector>

#include "platform/display/Button.h"
#include "platform/display/DisplayRuntime.h"
#include "platform/display/TextField.h"

namespace tw {

namespace {

// A hit with a null target means that something non-interactive was struck and the caller must
// decide who takes it. An empty Pick means that the point went through.
struct Pick {
    bool hit = false;
    InteractiveObject* target = nullptr;
};

// The topmost object under a point (in `object`'s parent space). A hit on a non-interactive
// leaf is handed to its container; containers that do not take the pointer let such hits
// pass through to what lies below.
Pick pick(const DisplayObject& object, Point inParent) {
    if (!object.visible()) return {};
    // Each level undoes one matrix, so the result serves as the parent-space point for the
    // children below.
    Point local = object.localMatrix().inverted().apply(inParent);
    auto* container = dynamic_cast<const Container*>(&object);
    if (container) {
        auto* self = const_cast<Container*>(container);
        // With mouseChildren off the container answers for its whole subtree and no child is
        // offered as a target. If mouseEnabled is off as well, the subtree lets the point through.
        if (!container->mouseChildren()) {
            if (container->mouseEnabled() && container->hitTestLocal(local, true))
                return {true, self};
            return {};
        }
        const auto& kids = container->children();
        // Children are stored bottom first, so the reverse walk meets the topmost one first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            Pick p = pick(**it, local);
            if (!p.hit) continue;
            if (p.target) return p;
            // Reached only by a hit without a target. If this container does not take the pointer,
            // the loop tries the lower siblings, and when none of them has a target either the
            // result is empty, so no ancestor is handed the hit.
            if (container->mouseEnabled()) return {true, self};
        }
        // A sprite's own graphics lie beneath its children and are therefore tested last.
        auto* sprite = dynamic_cast<const Sprite*>(container);
        if (sprite && container->mouseEnabled() && sprite->graphics().hitTest(local, true))
            return {true, self};
        return {};
    }
    if (object.isInteractive()) {
        auto* io = const_cast<InteractiveObject*>(static_cast<const InteractiveObject*>(&object));
        if (io->mouseEnabled() && object.hitTestLocal(local, true)) return {true, io};
        return {};
    }
    if (object.hitTestLocal(local, true)) return {true, nullptr};
    return {};
}

// Runs from the object itself outwards to its root, and is empty for null. updateHover relies on
// this order to find the first common ancestor.
std::vector<InteractiveObject*> chain(InteractiveObject* o) {
    std::vector<InteractiveObject*> out;
    for (DisplayObject* p = o; p; p = p->parent())
        out.push_back(static_cast<InteractiveObject*>(p));
    return out;
}

}  // namespace

// Until the backend reports real sizes, window and screen are taken to be as large as the content,
// cut to whole pixels.
Stage::Stage(double width, double height)
    : stageWidth_(width),
      stageHeight_(height),
      windowWidth_(static_cast<int>(width)),
      windowHeight_(static_cast<int>(height)),
      fullScreenWidth_(static_cast<int>(width)),
      fullScreenHeight_(static_cast<int>(height)) {}

Stage::~Stage() = default;

// Only the low 24 bits are kept: 0xFF102030 is stored as 0x102030.
void Stage::setBackgroundColor(std::uint32_t rgb) {
    backgroundColor_ = rgb & 0xFFFFFF;
    invalidateContent();
}

void Stage::setWindowSize(int w, int h) {
    // An unchanged size sends no event. On a change both fields are set before dispatching, so a
    // resize listener already reads the new size.
    if (w == windowWidth_ && h == windowHeight_) return;
    windowWidth_ = w;
    windowHeight_ = h;
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

void Stage::setFullScreenSize(int w, int h) {
    fullScreenWidth_ = w;
    fullScreenHeight_ = h;
}

Point Stage::windowToStage(double px, double py) const {
    // A window side of 0 counts as 1 pixel, which keeps the scale above zero and the divisions
    // below defined.
    double ww = std::max(1, windowWidth_), wh = std::max(1, windowHeight_);
    switch (scaleMode_) {
        case ScaleMode::ExactFit:
            return {px * stageWidth_ / ww, py * stageHeight_ / wh};
        case ScaleMode::ShowAll:
        case ScaleMode::NoBorder: {
            // One scale serves both axes and the content is centred. For an 800 x 550 stage in a
            // 1600 x 550 window, ShowAll takes s = min(2, 1) = 1 and ox = 400, so window x 400 is
            // stage x 0. NoBorder takes s = 2 and oy = -275, so window y 0 is stage y 137.5 and
            // the top is cropped.
            double sx = ww / stageWidth_, sy = wh / stageHeight_;
            double s = scaleMode_ == ScaleMode::ShowAll ? std::min(sx, sy) : std::max(sx, sy);
            double ox = (ww - stageWidth_ * s) / 2, oy = (wh - stageHeight_ * s) / 2;
            return {(px - ox) / s, (py - oy) / s};
        }
        case ScaleMode::NoScale:
            break;
    }
    return {px, py};
}

// The inverse of windowToStage. Both must use the same scale and offsets, or a point would not
// survive the round trip; in the ShowAll example there, stage x 0 gives 0 * 1 + 400 = 400 again.
Point Stage::stageToWindow(double sx, double sy) const {
    double ww = std::max(1, windowWidth_), wh = std::max(1, windowHeight_);
    switch (scaleMode_) {
        case ScaleMode::ExactFit:
            return {sx * ww / stageWidth_, sy * wh / stageHeight_};
        case ScaleMode::ShowAll:
        case ScaleMode::NoBorder: {
            double fx = ww / stageWidth_, fy = wh / stageHeight_;
            double s = scaleMode_ == ScaleMode::ShowAll ? std::min(fx, fy) : std::max(fx, fy);
            double ox = (ww - stageWidth_ * s) / 2, oy = (wh - stageHeight_ * s) / 2;
            return {sx * s + ox, sy * s + oy};
        }
        case ScaleMode::NoScale:
            break;
    }
    return {sx, sy};
}

InteractiveObject* Stage::objectUnderPoint(double stageX, double stageY) const {
    Point p{stageX, stageY};
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        Pick r = pick(**it, p);
        // A hit without a target on a direct child of the stage does not end the search, so a
        // lower interactive object can still receive the pointer.
        if (r.hit && r.target) return r.target;
    }
    return const_cast<Stage*>(this);
}

void Stage::dispatchMouse(InteractiveObject* target, const char* type, double sx, double sy,
                          InteractiveObject* related, int delta) {
    if (!target) return;
    MouseEvent e(type, sx, sy);
    e.buttonDown = pressed_;
    e.relatedObject = related;
    e.delta = delta;
    // The modifiers are those of the last keyDown or keyUp, since the pointer calls bring none of
    // their own.
    e.shiftKey = mods_.shift;
    e.ctrlKey = mods_.ctrl;
    e.altKey = mods_.alt;
    target->dispatchEvent(e);
}

// The lock ends on return, so the raw pointer owns nothing. A caller that dispatches to the object
// has to hold a reference itself.
static InteractiveObject* asInteractive(const std::weak_ptr<DisplayObject>& w) {
    return dynamic_cast<InteractiveObject*>(w.lock().get());
}

std::weak_ptr<DisplayObject> Stage::weakOf(InteractiveObject* o) const {
    // The stage is stored as empty, just like null. Where the two must be told apart a separate
    // flag is needed, as pressOnStage_ is for presses.
    if (!o || o == this) return {};
    return o->weak_from_this();
}

void Stage::updateHover() {
    auto oldShared = hover_.lock();
    InteractiveObject* old = dynamic_cast<InteractiveObject*>(oldShared.get());
    // An object that has left this stage counts as no hover, so it gets no MOUSE_OUT or ROLL_OUT
    // here.
    if (old && old->stage() != this) old = nullptr;
    InteractiveObject* now = objectUnderPoint(pointerX_, pointerY_);
    if (now == this) now = nullptr;
    if (now == old) {
        // The hovered object is the same but the button may have gone down or up since, so a
        // Button still needs its pressed look refreshed.
        if (auto* b = dynamic_cast<Button*>(now))
            b->setPointerState(true, pressed_ && pressTarget_.lock().get() == b);
        return;
    }
    auto nowShared = now ? now->weak_from_this().lock() : nullptr;
    // Stored before any event goes out, so a listener that feeds in new pointer input is compared
    // with the new hover and not the old one.
    hover_ = weakOf(now);
    if (auto* b = dynamic_cast<Button*>(old)) b->setPointerState(false, false);
    if (auto* b = dynamic_cast<Button*>(now))
        b->setPointerState(true, pressed_ && pressTarget_.lock().get() == b);

    std::vector<InteractiveObject*> oldChain = chain(old), newChain = chain(now);
    auto inChain = [](const std::vector<InteractiveObject*>& c, InteractiveObject* o) {
        return std::find(c.begin(), c.end(), o) != c.end();
    };
    if (old) {
        dispatchMouse(old, MouseEvent::MOUSE_OUT, pointerX_, pointerY_, now);
        // Roll events go only to objects really left or entered. Going from A to B, both inside P,
        // sends ROLL_OUT to A and ROLL_OVER to B, and nothing to P. Over the bare stage the new
        // chain is empty, so the entire old chain gets ROLL_OUT.
        for (InteractiveObject* o : oldChain) {
            if (inChain(newChain, o)) break;
            MouseEvent e(MouseEvent::ROLL_OUT, pointerX_, pointerY_, false);
            e.relatedObject = now;
            o->dispatchEvent(e);
        }
    }
    if (now) {
        std::vector<InteractiveObject*> entered;
        for (InteractiveObject* o : newChain) {
            if (inChain(oldChain, o)) break;
            entered.push_back(o);
        }
        // Outermost first, so a container hears of the entry before its descendants do.
        for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
            MouseEvent e(MouseEvent::ROLL_OVER, pointerX_, pointerY_, false);
            e.relatedObject = old;
            (*it)->dispatchEvent(e);
        }
        dispatchMouse(now, MouseEvent::MOUSE_OVER, pointerX_, pointerY_, old);
    }
}

void Stage::pointerMove(double x, double y) {
    pointerX_ = x;
    pointerY_ = y;
    updateHover();
    // Looked up again, because the hover listeners may have changed the tree.
    InteractiveObject* target = objectUnderPoint(x, y);
    dispatchMouse(target, MouseEvent::MOUSE_MOVE, x, y);
}

void Stage::pointerDown(double x, double y) {
    pointerX_ = x;
    pointerY_ = y;
    pressed_ = true;
    InteractiveObject* target = objectUnderPoint(x, y);
    // The press has to be recorded before updateHover, which compares it with the hovered Button
    // to show that one as pressed.
    pressTarget_ = weakOf(target);
    pressOnStage_ = target == this;
    updateHover();
    auto keep = target->weak_from_this().lock();
    auto* field = dynamic_cast<TextField*>(target);
    if (field && field->type() == TextField::Type::Input) {
        setFocus(field);
    } else if (auto* f = dynamic_cast<TextField*>(focus());
               f && f->type() == TextField::Type::Input) {
        // Pressing anywhere but on an input field ends text entry. Focus held by any other kind of
        // object stays.
        setFocus(nullptr);
    }
    dispatchMouse(target, MouseEvent::MOUSE_DOWN, x, y);
}

void Stage::pointerUp(double x, double y) {
    pointerX_ = x;
    pointerY_ = y;
    pressed_ = false;
    InteractiveObject* target = objectUnderPoint(x, y);
    auto keep = target->weak_from_this().lock();
    // Null when the pressed object has died since, which can never equal the target and so yields
    // no click.
    InteractiveObject* pressed = pressOnStage_ ? this : asInteractive(pressTarget_);
    bool sameAsPress = pressed == target;
    // Cleared before any listener runs, so a press started by one of them is not wiped out
    // afterwards.
    pressTarget_.reset();
    pressOnStage_ = false;
    if (auto* b = dynamic_cast<Button*>(pressed)) b->setPointerState(b == target, false);
    updateHover();
    dispatchMouse(target, MouseEvent::MOUSE_UP, x, y);
    // A click needs press and release on the same object, and that object must still be here after
    // the MOUSE_UP listeners have run.
    if (sameAsPress && target->stage() == this) dispatchMouse(target, MouseEvent::CLICK, x, y);
}

void Stage::wheel(double x, double y, int delta) {
    pointerX_ = x;
    pointerY_ = y;
    dispatchMouse(objectUnderPoint(x, y), MouseEvent::MOUSE_WHEEL, x, y, nullptr, delta);
}

bool Stage::keyDown(std::uint32_t keyCode, std::uint32_t charCode, KeyModifiers mods) {
    mods_ = mods;
    InteractiveObject* target = focus();
    if (!target) target = this;
    auto keep = target->weak_from_this().lock();
    KeyboardEvent e(KeyboardEvent::KEY_DOWN, keyCode, charCode);
    e.shiftKey = mods.shift;
    e.ctrlKey = mods.ctrl;
    e.altKey = mods.alt;
    bool ok = target->dispatchEvent(e);
    // Editing is the default action, so it follows the listeners and is skipped if one prevented
    // it or took the field off this stage. Code 8 deletes the last character; 13 adds a line break
    // in multiline fields only.
    if (auto* field = dynamic_cast<TextField*>(target);
        ok && field && field->type() == TextField::Type::Input && field->stage() == this) {
        if (keyCode == 8) field->deleteBackward();
        if (keyCode == 13 && field->multiline()) field->insertTyped("\n");
    }
    return ok;
}

bool Stage::keyUp(std::uint32_t keyCode, std::uint32_t charCode, KeyModifiers mods) {
    mods_ = mods;
    InteractiveObject* target = focus();
    if (!target) target = this;
    auto keep = target->weak_from_this().lock();
    KeyboardEvent e(KeyboardEvent::KEY_UP, keyCode, charCode);
    e.shiftKey = mods.shift;
    e.ctrlKey = mods.ctrl;
    e.altKey = mods.alt;
    return target->dispatchEvent(e);
}

void Stage::textInput(const std::string& utf8) {
    InteractiveObject* target = focus();
    if (!target) target = this;
    auto keep = target->weak_from_this().lock();
    TextEvent e(TextEvent::TEXT_INPUT, utf8);
    bool ok = target->dispatchEvent(e);
    auto* field = dynamic_cast<TextField*>(target);
    if (ok && field && field->type() == TextField::Type::Input) field->insertTyped(utf8);
}

void Stage::touchBegin(int id, double x, double y) {
    // The mode starts as Gesture, so touches are dropped until TouchPoint is chosen.
    if (touchMode_ != MultitouchInputMode::TouchPoint) return;
    TouchEvent e(TouchEvent::TOUCH_BEGIN, id, x, y);
    InteractiveObject* target = objectUnderPoint(x, y);
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(e);
}

void Stage::touchMove(int id, double x, double y) {
    if (touchMode_ != MultitouchInputMode::TouchPoint) return;
    TouchEvent e(TouchEvent::TOUCH_MOVE, id, x, y);
    // Touches are not captured: each move or end goes to whatever lies under the point now, even
    // if the touch began elsewhere.
    InteractiveObject* target = objectUnderPoint(x, y);
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(e);
}

void Stage::touchEnd(int id, double x, double y) {
    if (touchMode_ != MultitouchInputMode::TouchPoint) return;
    TouchEvent e(TouchEvent::TOUCH_END, id, x, y);
    InteractiveObject* target = objectUnderPoint(x, y);
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(e);
}

void Stage::activate() {
    // There is no check for a change, so repeated calls dispatch again each time.
    active_ = true;
    Event e(Event::ACTIVATE);
    dispatchEvent(e);
}

void Stage::deactivate() {
    active_ = false;
    Event e(Event::DEACTIVATE);
    dispatchEvent(e);
}

Stage::Cursor Stage::cursor() const {
    InteractiveObject* target = objectUnderPoint(pointerX_, pointerY_);
    for (DisplayObject* o = target; o && o != this; o = o->parent()) {
        // The nearest ancestor that asks for a cursor wins. A disabled Button does not end the
        // walk, so a sprite with buttonMode around it can still show the hand.
        if (auto* b = dynamic_cast<Button*>(o)) {
            if (b->enabled() && b->useHandCursor()) return Cursor::Hand;
        } else if (auto* s = dynamic_cast<Sprite*>(o)) {
            if (s->buttonMode() && s->useHandCursor()) return Cursor::Hand;
        } else if (auto* f = dynamic_cast<TextField*>(o);
                   f && f->type() == TextField::Type::Input) {
            return Cursor::IBeam;
        }
    }
    return Cursor::Arrow;
}

InteractiveObject* Stage::focus() const {
    InteractiveObject* f = asInteractive(focus_);
    // An object taken off this stage loses the focus.
    if (f && f->stage() != this) return nullptr;
    return f;
}

void Stage::setFocus(InteractiveObject* object) {
    if (object == this) object = nullptr;
    InteractiveObject* old = focus();
    if (old == object) return;
    // Set before FOCUS_OUT, so that its listeners already see the new focus and may replace it.
    focus_ = weakOf(object);
    InteractiveObject* outTarget = old ? old : this;
    auto keepOld = outTarget->weak_from_this().lock();
    FocusEvent out(FocusEvent::FOCUS_OUT, object);
    outTarget->dispatchEvent(out);
    // A focusOut listener may have moved the focus elsewhere already.
    if (focus() != object) return;
    InteractiveObject* inTarget = object ? object : this;
    auto keepNew = inTarget->weak_from_this().lock();
    FocusEvent in(FocusEvent::FOCUS_IN, old);
    inTarget->dispatchEvent(in);
}

void Stage::broadcastEnterFrame() {
    display_detail::broadcastEnterFrame();
}

}  // namespace tw
