/*
 * Draws a dialog on the stage, animates it in and out, and routes clicks on named children of its
 * graphic to registered callbacks. A click goes from the child's listener to handleClick, which
 * looks the name up and, for a closing button, starts closeAnim before running the callback. When
 * the exit animation ends, or at once without one, close tells onClose, whose handler may destroy
 * the dialog. The closing_ and closed_ flags make handleClick ignore clicks unless the dialog is
 * open. A FocusRing owned by the dialog reaches the same children from the keyboard.
 */
#include "ui/DialogBox.h"

#include <algorithm>
#include <stdexcept>

#include "platform/display/Event.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {

// Where the darkening starts and where it reaches full strength, on the 0-255 ramp from the
// centre of the stage to its edges.
constexpr int BACKGROUND_CLEAR_UNTIL = 127;
constexpr int BACKGROUND_FULL_AT = 255;
constexpr double SCALE_SMALL = 0.1;

}  // namespace

DialogBox::DialogBox(std::shared_ptr<DisplayObject> graphic, const DialogBoxOptions& options)
    : graphic_(std::move(graphic)) {
    if (!graphic_) throw std::invalid_argument("A dialog box graphic must be a DisplayObject.");
    init(options);
    focusRing_ = std::make_unique<FocusRing>(*this);
    // The ring asks this source again at every move, so callbacks registered after construction
    // are found too.
    focusRing_->setButtonSource([this] {
        std::vector<std::shared_ptr<DisplayObject>> buttons;
        for (const auto& name : callbackOrder_) {
            auto found = callbacks_.find(name);
            // destroy empties callbacks_ but leaves callbackOrder_, so a name in the order may
            // have no entry.
            if (found == callbacks_.end()) continue;
            if (auto child = found->second.child.lock()) buttons.push_back(child);
        }
        if (graphic_) {
            // A child with a callback also listens for clicks and turns up in this scan, so the
            // search below keeps it from being listed twice.
            for (auto& child : FocusRing::clickablesIn(*graphic_)) {
                if (std::find(buttons.begin(), buttons.end(), child) == buttons.end())
                    buttons.push_back(std::move(child));
            }
        }
        return buttons;
    });
}

void DialogBox::setBackButton(const std::string& childName) {
    // The child is looked up when Escape is used, not now, so it need not exist yet, and a missing
    // one makes the key do nothing. The click is dispatched on the child itself, so it runs
    // through the same listeners as a mouse click.
    focusRing_->setBack([this, childName] {
        auto* holder = dynamic_cast<Container*>(graphic_.get());
        auto child = holder ? holder->getChildByName(childName) : nullptr;
        if (!child) return;
        MouseEvent click(MouseEvent::CLICK, 0, 0);
        child->dispatchEvent(click);
    });
}

DialogBox::~DialogBox() {
    // The listeners capture this, and the graphic may outlive the dialog if someone else holds it.
    unhookChildren();
}

void DialogBox::init(const DialogBoxOptions& options) {
    showBackground_ = options.showBackground.value_or(false);
    backgroundColor_ = options.backgroundColor.value_or(0x000000);
    backgroundAlpha_ = options.backgroundAlpha.value_or(0.5);
    fadeIn_ = options.fadeIn.value_or(false);
    fadeInTime_ = options.fadeInTime.value_or(0.3);
    fadeOut_ = options.fadeOut.value_or(false);
    fadeOutTime_ = options.fadeOutTime.value_or(0.2);
    scaleIn_ = options.scaleIn.value_or(false);
    scaleInTime_ = options.scaleInTime.value_or(0.3);
    scaleInEase_ = options.scaleInEase.value_or(Ease::QuadOut);
    scaleOut_ = options.scaleOut.value_or(false);
    scaleOutTime_ = options.scaleOutTime.value_or(0.2);
    scaleOutEase_ = options.scaleOutEase.value_or(Ease::QuadIn);
}

void DialogBox::show(Stage& stage) {
    if (!graphic_) return;
    const double width = stage.stageWidth();
    const double height = stage.stageHeight();
    graphics().clear();
    if (showBackground_) {
        GradientFill fill;
        fill.type = GradientFill::Type::Radial;
        // Both stops have the same colour, so only the opacity changes: with the default alpha of
        // 0.5 it is 0 up to ratio 127, 0.25 at 191 and 0.5 at 255.
        fill.colors = {backgroundColor_, backgroundColor_};
        fill.alphas = {0.0, backgroundAlpha_};
        fill.ratios = {BACKGROUND_CLEAR_UNTIL, BACKGROUND_FULL_AT};
        fill.box = Rect{0, 0, width, height};
        graphics().beginGradientFill(fill);
        graphics().drawRect(0, 0, width, height);
        graphics().endFill();
    }
    graphic_->setPosition(width * 0.5, height * 0.5);
    addChild(graphic_);
    auto self = shared_from_this();
    stage.addChild(self);
    if (fadeIn_) {
        setAlpha(0);
        // Options are in seconds and tweens in milliseconds, so 0.3 becomes 300.
        Tween::to(self, fadeInTime_ * 1000, {.alpha = 1}, {.ease = Ease::Linear});
    }
    if (scaleIn_) {
        graphic_->setScale(SCALE_SMALL);
        Tween::to(graphic_, scaleInTime_ * 1000, {.scaleX = 1, .scaleY = 1},
                  {.ease = scaleInEase_});
    }
    closed_ = false;
}

void DialogBox::addCloseCallback(const std::string& childName, Callback callback) {
    registerCallback(childName, std::move(callback), true);
}

void DialogBox::addCallback(const std::string& childName, Callback callback) {
    registerCallback(childName, std::move(callback), false);
}

void DialogBox::registerCallback(const std::string& childName, Callback callback, bool closes) {
    if (!graphic_) throw std::logic_error("The dialog box has been destroyed.");
    auto* holder = dynamic_cast<Container*>(graphic_.get());
    auto child = holder ? holder->getChildByName(childName) : nullptr;
    if (!child) {
        throw std::invalid_argument("Property " + childName + " does not exist on object " +
                                    graphic_->toString());
    }
    if (!child->isInteractive()) {
        throw std::invalid_argument("Property " + childName +
                                    " is not an object that can receive clicks on object " +
                                    graphic_->toString());
    }
    // A name registered again keeps its first place in the focus order.
    if (!callbacks_.contains(childName)) callbackOrder_.push_back(childName);
    Registration& entry = callbacks_[childName];
    entry.callback = std::move(callback);
    entry.closes = closes;
    auto hooked = entry.child.lock();
    // The listener finds its callback by name at click time, so the new callback is already in
    // effect for the same child; a second listener would handle each click twice.
    if (hooked == child && entry.listener != 0) return;
    if (hooked) hooked->removeEventListener(entry.listener);
    entry.child = child;
    entry.listener = child->addEventListener(MouseEvent::CLICK,
                                             [this, childName](Event&) { handleClick(childName); });
}

void DialogBox::handleClick(const std::string& childName) {
    if (closing_ || closed_) return;
    auto found = callbacks_.find(childName);
    if (found == callbacks_.end()) return;
    // Closing destroys the dialog and may drop the manager's reference to it; the callback
    // runs afterwards and may open the next dialog.
    auto keepAlive = weak_from_this().lock();
    // Copied before closing, because destroy clears callbacks_ and would leave found dangling.
    const Callback callback = found->second.callback;
    const bool closes = found->second.closes;
    clickedProp_ = childName;
    // Without an exit animation the whole close has happened by the time the callback runs, so a
    // manager limited to one dialog has room for the next. With one, the callback runs while the
    // dialog is still closing.
    if (closes) closeAnim();
    if (callback) callback();
    clickedProp_.clear();
}

void DialogBox::closeAnim() {
    closing_ = true;
    auto self = weak_from_this().lock();
    bool animating = false;
    // The completion handler holds only a weak reference, so it does not keep the dialog alive and
    // does nothing once it is gone.
    std::weak_ptr<DisplayObject> weakSelf = self;
    auto closeWhenDone = [weakSelf] {
        if (auto alive = std::static_pointer_cast<DialogBox>(weakSelf.lock())) alive->close();
    };
    if (fadeOut_ && self) {
        setAlpha(1);
        Tween::to(self, fadeOutTime_ * 1000, {.alpha = 0},
                  {.ease = Ease::Linear, .onComplete = closeWhenDone});
        animating = true;
    }
    if (scaleOut_ && self && graphic_) {
        graphic_->setScale(1);
        Tween::to(graphic_, scaleOutTime_ * 1000, {.scaleX = SCALE_SMALL, .scaleY = SCALE_SMALL},
                  {.ease = scaleOutEase_, .onComplete = closeWhenDone});
        animating = true;
    }
    // Reached with no tween started: both exits are off, or no shared_ptr owns the dialog, which
    // the tweens need.
    if (!animating) close();
}

void DialogBox::close() {
    closed_ = true;
    closing_ = false;
    if (onClose) {
        // The manager's handler may clear onClose (it destroys the dialog) while it runs.
        auto handler = onClose;
        handler(*this);
    }
}

void DialogBox::destroy() {
    // Must come before the clear, since the entries hold the ids needed to remove the listeners.
    unhookChildren();
    callbacks_.clear();
    // A dialog that was never shown has a graphic with another parent or none, which is left
    // alone.
    if (graphic_ && graphic_->parent() == this) removeChild(*graphic_);
    graphic_.reset();
    onClose = nullptr;
}

void DialogBox::unhookChildren() {
    for (auto& [name, entry] : callbacks_) {
        if (auto child = entry.child.lock()) child->removeEventListener(entry.listener);
        entry.listener = 0;
        entry.child.reset();
    }
}

}  // namespace tw
