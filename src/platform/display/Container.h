// Display containers: ordered children, the later drawn above the earlier. Adding a child
// that is already in the container moves it to the top (views restack by re-appending);
// adding a child of another container takes it from there first.
// Sprite adds vector drawing below the children and the hand cursor of button mode.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace tw {

class Container : public InteractiveObject {
  public:
    using Ptr = std::shared_ptr<DisplayObject>;

    ~Container() override;

    // Appends (or moves to the top); returns the child.
    Ptr addChild(Ptr child);
    // Inserts at `index` (0 is the bottom, numChildren() the top). Throws std::out_of_range
    // for an index beyond that and std::invalid_argument for a null child, this container
    // or one of its ancestors.
    Ptr addChildAt(Ptr child, int index);
    // False when the object is not a child of this container.
    bool removeChild(const DisplayObject& child);
    // The removed child, or nullptr for an index out of range.
    Ptr removeChildAt(int index);
    void removeChildren();

    int numChildren() const { return static_cast<int>(children_.size()); }
    // nullptr for an index out of range.
    Ptr getChildAt(int index) const;
    // The lowest child of that name, or nullptr.
    Ptr getChildByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> getChild(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    // -1 when not a child.
    int getChildIndex(const DisplayObject& child) const;
    // False when not a child; the index is clamped to the valid range.
    bool setChildIndex(const DisplayObject& child, int index);
    bool swapChildren(const DisplayObject& a, const DisplayObject& b);
    // Puts the children in the given order, which must hold each of them once: false (and
    // nothing changed) otherwise. No child leaves, so no added or removed events.
    bool reorderChildren(const std::vector<Ptr>& order);
    // Whether the object is this container or inside it at any depth.
    bool contains(const DisplayObject& object) const;
    const std::vector<Ptr>& children() const { return children_; }

    // Whether the pointer reaches children; when false, hits on them target this container.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool on) { mouseChildren_ = on; }

    Rect contentBounds() const override;
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "DisplayObjectContainer"; }

  protected:
    // Own drawing under the children (sprites' graphics); none here.
    virtual const Graphics* ownGraphics() const { return nullptr; }
    // Called after a child is added or removed (clips track their timeline children).
    virtual void onChildRemoved(const DisplayObject& /*child*/) {}

  private:
    void attach(const Ptr& child, int index);
    void detach(int index, bool notify);
    std::vector<Ptr> children_;
    bool mouseChildren_ = true;
};

class Sprite : public Container {
  public:
    Sprite();
    Graphics& graphics() { return *graphics_; }
    const Graphics& graphics() const { return *graphics_; }

    // With button mode on, the pointer shows a hand over this sprite when useHandCursor.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool on) { buttonMode_ = on; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool on) { useHandCursor_ = on; }
    std::string className() const override { return "Sprite"; }

  protected:
    const Graphics* ownGraphics() const override { return graphics_.get(); }

  private:
    std::unique_ptr<Graphics> graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

// A leaf of vector drawing; takes no pointer events of its own (its container does).
class Shape : public DisplayObject {
  public:
    Shape();
    Graphics& graphics() { return *graphics_; }
    const Graphics& graphics() const { return *graphics_; }
    Rect contentBounds() const override;
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "Shape"; }

  private:
    std::unique_ptr<Graphics> graphics_;
};

}  // namespace tw
