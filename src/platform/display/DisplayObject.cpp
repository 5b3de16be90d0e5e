/*
 * Setters store one value and then report the change twice: to a program-wide counter that tells a
 * window its last frame is old, and to the content versions of the ancestors, whose cached rasters
 * now show an old picture. Matrices and bounds are worked out afresh at each query from the stored
 * fields, by walking the parent pointers, so there is no derived state to refresh. Event dispatch
 * walks the same chain, down for capture and up for bubbling. Objects with enterFrame listeners
 * also sit by raw pointer in the frame registry.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/DisplayRuntime.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {
std::uint64_t& changeCounter() {
    // Starts at 1, so a reader whose remembered value is still 0 sees a difference.
    static std::uint64_t changes = 1;
    return changes;
}
}  // namespace

std::uint64_t displayChanges() {
    return changeCounter();
}

void noteDisplayChange() {
    ++changeCounter();
}

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    // The base destructor drops the listeners without calling onListenerCountChanged, so the
    // registry would keep a dangling pointer if it were not cleared here.
    if (frameListener_) display_detail::unregisterFrameListener(this);
}

void DisplayObject::setX(double x) {
    // Writing the same value again, as per-frame code often does, must not cost a redraw or a
    // cache.
    if (x_ == x) return;
    x_ = x;
    invalidateTransform();
}
void DisplayObject::setY(double y) {
    if (y_ == y) return;
    y_ = y;
    invalidateTransform();
}
void DisplayObject::setPosition(double x, double y) {
    if (x_ == x && y_ == y) return;
    x_ = x;
    y_ = y;
    invalidateTransform();
}
void DisplayObject::setScaleX(double s) {
    if (scaleX_ == s) return;
    scaleX_ = s;
    invalidateTransform();
}
void DisplayObject::setScaleY(double s) {
    if (scaleY_ == s) return;
    scaleY_ = s;
    invalidateTransform();
}
void DisplayObject::setScale(double s) {
    if (scaleX_ == s && scaleY_ == s) return;
    scaleX_ = scaleY_ = s;
    invalidateTransform();
}
void DisplayObject::setRotation(double degrees) {
    // Kept in -180..180 like the angles it is read back as.
    double r = std::fmod(degrees, 360.0);
    // fmod keeps the sign and leaves less than a full turn: 270 becomes -90, -190 becomes 170, and
    // 540 stays at 180.
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    if (rotation_ == r) return;
    rotation_ = r;
    invalidateTransform();
}
void DisplayObject::setAlpha(double alpha) {
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    invalidateTransform();
}
void DisplayObject::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    invalidateTransform();
}
void DisplayObject::setColorTransform(const ColorTransform& ct) {
    if (colorTransform_ == ct) return;
    colorTransform_ = ct;
    invalidateTransform();
}
// Unlike the other looks this counts as content, so the object's own version grows too, and an
// equal list still counts as a change.
void DisplayObject::setFilters(FilterList filters) {
    filters_ = std::move(filters);
    invalidateContent();
}
void DisplayObject::setCacheAsBitmap(bool on) {
    if (cacheAsBitmap_ == on) return;
    cacheAsBitmap_ = on;
    invalidateTransform();
}

void DisplayObject::setClipRect(std::optional<Rect> rect) {
    clipRect_ = rect;
    invalidateTransform();
}

double DisplayObject::width() const {
    return localMatrix().mapRect(contentBounds()).width;
}
double DisplayObject::height() const {
    return localMatrix().mapRect(contentBounds()).height;
}
void DisplayObject::setWidth(double w) {
    double cw = contentBounds().width;
    // Content 100 wide set to 200 gets scale 2. Empty content has no scale that would fit, so the
    // call does nothing.
    if (cw > 0) setScaleX(w / cw);
}
void DisplayObject::setHeight(double h) {
    double ch = contentBounds().height;
    if (ch > 0) setScaleY(h / ch);
}

Stage* DisplayObject::stage() const {
    return const_cast<Stage*>(dynamic_cast<const Stage*>(&root()));
}

const DisplayObject& DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

Matrix DisplayObject::localMatrix() const {
    // The unrotated case skips the trigonometry and keeps exact zeros. A rotation of 90 at scale 1
    // gives about {0, 1, -1, 0, x, y}.
    if (rotation_ == 0) return Matrix{scaleX_, 0, 0, scaleY_, x_, y_};
    double rad = rotation_ * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    return Matrix{scaleX_ * c, scaleX_ * s, -scaleY_ * s, scaleY_ * c, x_, y_};
}

Matrix DisplayObject::concatenatedMatrix() const {
    // An object at x 10 in a container at x 100 on the stage ends at 110; the loop stops before
    // the topmost ancestor.
    Matrix m = localMatrix();
    // The root's own transform does not count: the stage is the coordinate frame.
    for (const DisplayObject* p = parent_; p && p->parent_; p = p->parent_) {
        m = p->localMatrix().after(m);
    }
    // A root is its own frame, so its local matrix is dropped here as well.
    if (!parent_) return Matrix{};
    return m;
}

Point DisplayObject::localToGlobal(Point local) const {
    return concatenatedMatrix().apply(local);
}
Point DisplayObject::globalToLocal(Point global) const {
    return concatenatedMatrix().inverted().apply(global);
}

Rect DisplayObject::getBounds(const DisplayObject& targetSpace) const {
    // Goes from own space up to the root and down into the target, which only makes sense when
    // both share that root.
    Matrix m = targetSpace.concatenatedMatrix().inverted().after(concatenatedMatrix());
    return m.mapRect(contentBounds());
}

Rect DisplayObject::stageBounds() const {
    return concatenatedMatrix().mapRect(contentBounds());
}

bool DisplayObject::hitTestLocal(Point local, bool /*shapeFlag*/) const {
    return contentBounds().contains(local.x, local.y);
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    // The stage box is upright, so a rotated object is also hit in the empty corners around it.
    if (!shapeFlag) return stageBounds().contains(stageX, stageY);
    return hitTestLocal(globalToLocal({stageX, stageY}), true);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return stageBounds().intersects(other.stageBounds());
}

double DisplayObject::mouseX() const {
    Stage* s = stage();
    return s ? globalToLocal({s->pointerX(), s->pointerY()}).x : 0;
}
double DisplayObject::mouseY() const {
    Stage* s = stage();
    return s ? globalToLocal({s->pointerX(), s->pointerY()}).y : 0;
}

bool DisplayObject::dispatchEvent(Event& event) {
    // The path is fixed when the dispatch starts; every object on it is kept alive.
    std::vector<DisplayObject*> ancestors;
    // Objects not owned by a shared_ptr yield an empty lock and are not protected; their owner
    // must outlive the dispatch.
    std::vector<std::shared_ptr<DisplayObject>> keepAlive;
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        ancestors.push_back(p);
        if (auto sp = p->weak_from_this().lock()) keepAlive.push_back(std::move(sp));
    }
    if (auto self = weak_from_this().lock()) keepAlive.push_back(std::move(self));

    // Cleared so that one event object can be dispatched again.
    event.stopped_ = event.stoppedImmediate_ = event.defaultPrevented_ = false;
    event.target_ = this;
    event.phase_ = Event::Phase::Capturing;
    // Ancestors are stored nearest first, so the reverse order starts at the root.
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && !event.stopped_; ++it) {
        (*it)->invokeListeners(event, true);
    }
    if (!event.stopped_) {
        event.phase_ = Event::Phase::AtTarget;
        // Capture listeners on the target itself do not run for its own events.
        invokeListeners(event, false);
    }
    if (event.bubbles()) {
        event.phase_ = Event::Phase::Bubbling;
        for (auto it = ancestors.begin(); it != ancestors.end() && !event.stopped_; ++it) {
            (*it)->invokeListeners(event, false);
        }
    }
    event.phase_ = Event::Phase::None;
    event.currentTarget_ = nullptr;
    return !event.defaultPrevented_;
}

void DisplayObject::invalidateContent() {
    noteDisplayChange();
    for (DisplayObject* o = this; o; o = o->parent_) ++o->contentVersion_;
}

void DisplayObject::invalidateTransform() {
    noteDisplayChange();
    // Starts at the parent because this object's own raster stays valid when it only moves.
    for (DisplayObject* o = parent_; o; o = o->parent_) ++o->contentVersion_;
}

void DisplayObject::onListenerCountChanged(const std::string& type, bool hasAny) {
    if (type != Event::ENTER_FRAME) return;
    frameListener_ = hasAny;
    if (hasAny) {
        display_detail::registerFrameListener(this);
    } else {
        display_detail::unregisterFrameListener(this);
    }
}

}  // namespace tw
