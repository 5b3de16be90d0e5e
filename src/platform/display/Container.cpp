/*
 * Keeps an ordered list of children and each child's parent pointer in step, and passes bounds,
 * hit tests and drawing down through them. Adding goes from addChild() through the checks in
 * addChildAt(), then removal from any former parent, to attach(); removal ends in detach(). Both
 * send events in the middle of their work, and listeners may change the tree, so parent and index
 * are checked again afterwards. Changes to the list call invalidateContent().
 */
#include "platform/display/Container.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/display/Compositor.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {
// Visits the parent before its children and gives each object a fresh event. The qualified call
// bypasses any override of dispatchEvent().
void dispatchStageEvent(DisplayObject& object, const char* type) {
    Event e(type);
    object.EventDispatcher::dispatchEvent(e);
    if (auto* c = dynamic_cast<Container*>(&object)) {
        // Copy: listeners may change the children.
        auto children = c->children();
        for (auto& child : children) dispatchStageEvent(*child, type);
    }
}
}  // namespace

Container::~Container() {
    // Children are shared and may outlive the container, so their back pointers are cleared. No
    // events are sent.
    for (auto& child : children_) child->parent_ = nullptr;
}

Container::Ptr Container::addChild(Ptr child) {
    if (child && child->parent_ == this) {
        // Re-appending moves the child to the top without leaving the container.
        int index = getChildIndex(*child);
        // A child already on top changes nothing, so the content is not invalidated.
        if (index != numChildren() - 1) {
            children_.erase(children_.begin() + index);
            children_.push_back(child);
            invalidateContent();
        }
        return child;
    }
    return addChildAt(std::move(child), numChildren());
}

Container::Ptr Container::addChildAt(Ptr child, int index) {
    if (!child) throw std::invalid_argument("addChildAt: the child must not be null");
    if (dynamic_cast<Stage*>(child.get()))
        throw std::invalid_argument("addChildAt: a stage cannot be added to a container");
    // Walks from this container up to the root; finding the child there means that adding it would
    // close a loop.
    for (const DisplayObject* o = this; o; o = o->parent_) {
        if (o == child.get())
            throw std::invalid_argument(
                "addChildAt: an object cannot be added to itself or to one of its descendants");
    }
    if (child->parent_ == this) {
        // Moving within the container does not lengthen the list, so the last valid index is
        // numChildren() - 1, one less than for a new child.
        if (index < 0 || index >= numChildren())
            throw std::out_of_range("addChildAt: index out of range");
        setChildIndex(*child, index);
        return child;
    }
    if (index < 0 || index > numChildren())
        throw std::out_of_range("addChildAt: index out of range");
    if (child->parent_) child->parent_->removeChild(*child);
    // Listeners that ran during the removal may have shrunk this container: index 3 of 3 children
    // becomes 2 if one of them left.
    index = std::min(index, numChildren());
    attach(child, index);
    return child;
}

// The child is linked before any event, so listeners find it in place. An ADDED listener may take
// it away again, hence the parent check before the stage event.
void Container::attach(const Ptr& child, int index) {
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    invalidateContent();
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    if (child->parent_ == this && stage()) dispatchStageEvent(*child, Event::ADDED_TO_STAGE);
}

bool Container::removeChild(const DisplayObject& child) {
    int index = getChildIndex(child);
    if (index < 0) return false;
    detach(index, true);
    return true;
}

Container::Ptr Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    Ptr child = children_[index];
    detach(index, true);
    return child;
}

void Container::detach(int index, bool notify) {
    // This reference keeps the child alive past the erase, for onChildRemoved().
    Ptr child = children_[index];
    // The events go out while the child is still linked, so listeners can still reach its parent
    // and stage.
    if (notify) {
        Event removed(Event::REMOVED, true);
        child->dispatchEvent(removed);
        if (child->parent_ == this && stage())
            dispatchStageEvent(*child, Event::REMOVED_FROM_STAGE);
        // A listener may already have moved or removed it.
        if (child->parent_ != this) return;
        // Listeners may also have reordered the siblings, which makes the index passed in stale.
        index = getChildIndex(*child);
    }
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
    invalidateContent();
    onChildRemoved(*child);
}

// Checks the list afresh on each pass, since listeners can change it; children they add meanwhile
// are removed as well.
void Container::removeChildren() {
    while (!children_.empty()) detach(0, true);
}

Container::Ptr Container::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

Container::Ptr Container::getChildByName(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int Container::getChildIndex(const DisplayObject& child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == &child) return i;
    return -1;
}

// The index is the final position, counted once the child has been taken out: moving A to 2 in A,
// B, C, D gives B, C, A, D.
bool Container::setChildIndex(const DisplayObject& child, int index) {
    int from = getChildIndex(child);
    if (from < 0) return false;
    index = std::clamp(index, 0, numChildren() - 1);
    if (from == index) return true;
    Ptr keep = children_[from];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, keep);
    invalidateContent();
    return true;
}

bool Container::swapChildren(const DisplayObject& a, const DisplayObject& b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) return false;
    std::swap(children_[ia], children_[ib]);
    invalidateContent();
    return true;
}

// Equal size, no duplicates and every entry a child of this container together prove that the
// order is a permutation, so nothing is changed until all the checks pass.
bool Container::reorderChildren(const std::vector<Ptr>& order) {
    if (order.size() != children_.size()) return false;
    if (std::equal(order.begin(), order.end(), children_.begin())) return true;
    std::unordered_set<const DisplayObject*> seen;
    seen.reserve(order.size());
    for (const Ptr& child : order) {
        if (!child || child->parent_ != this || !seen.insert(child.get()).second) return false;
    }
    children_ = order;
    invalidateContent();
    return true;
}

bool Container::contains(const DisplayObject& object) const {
    for (const DisplayObject* o = &object; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

// Each child's box is mapped into this space and merged, so a rotated child adds the box around
// its rotated box. Invisible children count too.
Rect Container::contentBounds() const {
    Rect r;
    if (const Graphics* g = ownGraphics()) r = g->bounds();
    for (const auto& c : children_) r = r.united(c->localMatrix().mapRect(c->contentBounds()));
    return r;
}

// Without shapeFlag, the bounding box decides, gaps included. With it, each child is asked in its
// own coordinates through the inverse matrix: for a child shifted by 50, x = 60 becomes 10.
bool Container::hitTestLocal(Point local, bool shapeFlag) const {
    if (!shapeFlag) return contentBounds().contains(local.x, local.y);
    if (const Graphics* g = ownGraphics(); g && g->hitTest(local, true)) return true;
    for (const auto& c : children_) {
        if (c->hitTestLocal(c->localMatrix().inverted().apply(local), true)) return true;
    }
    return false;
}

// Own drawing comes first so that it lies beneath the children, which follow in list order from
// bottom to top.
void Container::drawContent(DrawContext& ctx) const {
    if (const Graphics* g = ownGraphics(); g && !g->isEmpty())
        g->render(ctx.cairo(), ctx.colorTransform());
    for (const auto& c : children_) ctx.drawChild(*c);
}

// Created with the sprite, so graphics() can dereference it without a check.
Sprite::Sprite() : graphics_(std::make_unique<Graphics>(this)) {}

Shape::Shape() : graphics_(std::make_unique<Graphics>(this)) {}

Rect Shape::contentBounds() const {
    return graphics_->bounds();
}

bool Shape::hitTestLocal(Point local, bool shapeFlag) const {
    return graphics_->hitTest(local, shapeFlag);
}

void Shape::drawContent(DrawContext& ctx) const {
    graphics_->render(ctx.cairo(), ctx.colorTransform());
}

}  // namespace tw
