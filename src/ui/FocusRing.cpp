/*
 * Moves a glow among an owner's buttons with the arrow keys and turns press keys and Escape into
 * clicks or actions. When the owner reaches the stage, attach gives the ring a fresh order number,
 * adds it to a list shared by all rings and, if listen_ is set, hooks the key events; detach
 * undoes this when the owner leaves. A key takes effect only while answering agrees, which
 * compares the ring with the others on that list. Arrows act on key-down through move, while press
 * keys and Escape are only armed there and act in keyUp.
 */
#include "ui/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/KeyCodes.h"
#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace tw {

namespace {

// The rings whose owners are on the stage, in the order they got there.
std::vector<FocusRing*>& rings() {
    static std::vector<FocusRing*> list;
    return list;
}

// Numbers start at 1 and are not reused, so a larger one means a later arrival on the stage.
std::uint64_t nextOrder() {
    static std::uint64_t order = 0;
    return ++order;
}

struct Centre {
    double x, y;
};

// Measured in stage coordinates, so buttons in different containers can be compared: x 10 and
// width 40 give a centre of 30.
Centre centreOf(const DisplayObject& object) {
    const Rect box = object.stageBounds();
    return {box.x + box.width / 2, box.y + box.height / 2};
}

// A button inside a hidden panel may still have its own visible flag set, so every ancestor is
// checked as well.
bool shownAllTheWay(const DisplayObject& object) {
    for (const DisplayObject* o = &object; o; o = o->parent()) {
        if (!o->visible()) return false;
    }
    return true;
}

}  // namespace

GlowFilter FocusRing::glow() {
    GlowFilter filter;
    filter.color = GLOW_COLOR;
    filter.alpha = 0.95;
    filter.blurX = filter.blurY = 14;
    filter.strength = 4;
    return filter;
}

FocusRing::FocusRing(DisplayObject& owner, bool listen)
    : owner_(owner), listen_(listen), pressKeys_{KeyCode::SPACE, KeyCode::ENTER} {
    addedListener_ = owner_.addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
        if (event.targetObject() == &owner_) attach();
    });
    removedListener_ = owner_.addEventListener(Event::REMOVED_FROM_STAGE, [this](Event& event) {
        if (event.targetObject() == &owner_) detach();
    });
    // An owner already on the stage has had its added event, so the ring attaches here instead.
    if (owner_.stage()) attach();
}

// The ring keeps a plain reference to its owner, so the owner must still be alive here.
FocusRing::~FocusRing() {
    detach();
    owner_.removeEventListener(addedListener_);
    owner_.removeEventListener(removedListener_);
}

void FocusRing::setButtons(const std::vector<std::shared_ptr<DisplayObject>>& buttons) {
    clearFocus();
    buttons_.clear();
    for (const auto& button : buttons) addButton(button);
}

void FocusRing::addButton(const std::shared_ptr<DisplayObject>& button) {
    if (button) buttons_.push_back(button);
}

void FocusRing::attach() {
    if (attached_) return;
    Stage* stage = owner_.stage();
    if (!stage) return;
    attached_ = true;
    // Taken anew at each attach, so an owner that leaves and returns becomes the newest again.
    order_ = nextOrder();
    rings().push_back(this);
    stage_ = stage->weak_from_this();
    armed_.clear();
    // A ring without listeners is on the shared list all the same, and can silence older rings.
    if (!listen_) return;
    // The keys go on to everyone else too: the other rings keep out of the way by
    // themselves (only the newest answers, and a press needs its own key-down), and what
    // else listens, the level's keyboard state, keeps seeing every key.
    downListener_ = stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN,
                                             [this](KeyboardEvent& e) { keyDown(e.keyCode); });
    upListener_ = stage->on<KeyboardEvent>(KeyboardEvent::KEY_UP,
                                           [this](KeyboardEvent& e) { keyUp(e.keyCode); });
}

void FocusRing::detach() {
    if (!attached_) return;
    attached_ = false;
    std::erase(rings(), this);
    // If the stage is already gone, its listeners went with it.
    if (auto stage = stage_.lock()) {
        if (downListener_) stage->removeEventListener(downListener_);
        if (upListener_) stage->removeEventListener(upListener_);
    }
    downListener_ = upListener_ = 0;
    stage_.reset();
    armed_.clear();
    // Back on the stage later, it starts as a mouse player would find it.
    clearFocus();
}

// A newer ring silences this one only while it is attached and its own activeWhen_ agrees. With a
// screen at order 1 and a dialog at 2, the screen stays quiet until the dialog detaches or turns
// inactive.
bool FocusRing::answering() const {
    if (!attached_) return false;
    if (activeWhen_ && !activeWhen_()) return false;
    // A text field being typed in keeps its keys.
    if (auto stage = stage_.lock()) {
        auto* field = dynamic_cast<TextField*>(static_cast<Stage&>(*stage).focus());
        if (field && field->type() == TextField::Type::Input) return false;
    }
    // Only the newest answering ring on the stage.
    for (const FocusRing* other : rings()) {
        if (other == this || other->order_ < order_ || !other->attached_) continue;
        if (other->activeWhen_ && !other->activeWhen_()) continue;
        return false;
    }
    return true;
}

bool FocusRing::isPressKey(std::uint32_t code) const {
    return std::find(pressKeys_.begin(), pressKeys_.end(), code) != pressKeys_.end();
}

bool FocusRing::keyDown(std::uint32_t code) {
    if (!answering()) return false;
    switch (code) {
        case KeyCode::UP:
            return move(Direction::Up);
        case KeyCode::DOWN:
            return move(Direction::Down);
        case KeyCode::LEFT:
            return !verticalOnly_ && move(Direction::Left);
        case KeyCode::RIGHT:
            return !verticalOnly_ && move(Direction::Right);
        default:
            break;
    }
    const bool ours =
        (isPressKey(code) && (focused() || defaultPress_)) || (code == KeyCode::ESCAPE && back_);
    if (!ours) return false;
    // Repeated key-downs of a held key are stored once, so a single release disarms it completely.
    if (std::find(armed_.begin(), armed_.end(), code) == armed_.end()) armed_.push_back(code);
    return true;
}

bool FocusRing::keyUp(std::uint32_t code) {
    auto armed = std::find(armed_.begin(), armed_.end(), code);
    if (armed == armed_.end()) return false;
    // Disarmed before answering is asked, so a release that arrives while another ring has the
    // keys uses up the press. Enter held down as a dialog opens above does nothing here when let
    // go.
    armed_.erase(armed);
    if (!answering()) return false;
    if (isPressKey(code)) {
        // The click may destroy this ring, so nothing of it is touched after a successful press.
        if (press()) return true;
        // A glowing button that can no longer be used blocks the default press, which is meant for
        // when nothing glows.
        if (focused() || !defaultPress_) return false;
        // The default press may take the owner, and this ring, away.
        auto defaultPress = defaultPress_;
        defaultPress();
        return true;
    }
    if (code == KeyCode::ESCAPE && back_) {
        // The back action may take the owner, and this ring, away.
        auto back = back_;
        back();
        return true;
    }
    return false;
}

bool FocusRing::usable(const DisplayObject& button) const {
    if (!button.stage() || !shownAllTheWay(button)) return false;
    if (button.isInteractive()) {
        // The cast relies on isInteractive having just confirmed the type.
        const auto& interactive = static_cast<const InteractiveObject&>(button);
        if (!interactive.mouseEnabled()) return false;
    }
    return true;
}

bool FocusRing::move(Direction direction) {
    std::vector<std::shared_ptr<DisplayObject>> candidates;
    for (const auto& weak : buttons_) {
        if (auto button = weak.lock(); button && usable(*button)) candidates.push_back(button);
    }
    // Buttons from the source are added after those of the list, so the list's first usable button
    // is where the focus starts.
    if (source_) {
        for (const auto& button : source_()) {
            if (button && usable(*button)) candidates.push_back(button);
        }
    }
    if (candidates.empty()) return false;
    auto current = focused_.lock();
    // A focused button that has been destroyed, hidden or disabled is no starting point, so the
    // focus begins again at the first candidate.
    if (!current || !usable(*current)) {
        focus(candidates.front());
        return true;
    }
    const Centre from = centreOf(*current);
    std::shared_ptr<DisplayObject> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const auto& button : candidates) {
        if (button == current) continue;
        const Centre to = centreOf(*button);
        const double dx = to.x - from.x, dy = to.y - from.y;
        // along is the distance in the pressed direction, negative for buttons behind, and across
        // is the sideways offset, whose sign does not matter.
        double along = 0, across = 0;
        switch (direction) {
            case Direction::Up:
                along = -dy, across = dx;
                break;
            case Direction::Down:
                along = dy, across = dx;
                break;
            case Direction::Left:
                along = -dx, across = dy;
                break;
            case Direction::Right:
                along = dx, across = dy;
                break;
        }
        // Ahead of the focus, and within 60 degrees either side of the direction.
        if (along <= 1 || std::abs(across) > along * 1.8) continue;
        // A button straight ahead beats a nearer one off to the side.
        const double score = along + 2.5 * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = button;
        }
    }
    if (best) focus(best);
    // At the edge the focus stays; the key is still the menu's, not anyone else's.
    return true;
}

void FocusRing::focus(const std::shared_ptr<DisplayObject>& button) {
    if (focused_.lock() == button) return;
    // Must precede the lines below, because it restores the old button from focusedFilters_, which
    // then takes the new button's filters.
    clearFocus();
    focused_ = button;
    focusedFilters_ = button->filters();
    FilterList filters = focusedFilters_;
    filters.push_back(glow());
    button->setFilters(std::move(filters));
}

void FocusRing::clearFocus() {
    if (auto button = focused_.lock()) button->setFilters(focusedFilters_);
    focused_.reset();
    focusedFilters_.clear();
}

// The pointer carries no ownership, so use it at once and do not store it.
DisplayObject* FocusRing::focused() const {
    return focused_.lock().get();
}

bool FocusRing::press() {
    // This shared_ptr keeps the button alive through the dispatch, even if a listener removes it.
    auto button = focused_.lock();
    if (!button || !usable(*button)) return false;
    const Centre at = centreOf(*button);
    MouseEvent click(MouseEvent::CLICK, at.x, at.y);
    button->dispatchEvent(click);
    return true;
}

// The root itself is not listed, and one that is not a container gives an empty result.
std::vector<std::shared_ptr<DisplayObject>> FocusRing::clickablesIn(const DisplayObject& root) {
    std::vector<std::shared_ptr<DisplayObject>> out;
    const auto* container = dynamic_cast<const Container*>(&root);
    if (!container) return out;
    for (int i = 0; i < container->numChildren(); ++i) {
        auto child = container->getChildAt(i);
        if (!child) continue;
        if (child->hasEventListener(MouseEvent::CLICK)) {
            out.push_back(child);
        } else {
            auto inner = clickablesIn(*child);
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}

// Detaching clears the focus, so rings off the stage need no check.
bool FocusRing::anyFocusShown() {
    return std::any_of(rings().begin(), rings().end(),
                       [](const FocusRing* ring) { return ring->focused() != nullptr; });
}

}  // namespace tw
