// The base of everything in the display tree: a transform (position, scale, rotation),
// opacity, visibility, a colour transform, filters and a name, placed in at most one
// container. Display objects are shared: containers, the game's renderers and tweens hold
// them by std::shared_ptr, so make them with std::make_shared. A parent only keeps its
// children alive; a child sees its parent through a plain pointer that the parent clears.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/ColorTransform.h"
#include "platform/display/Event.h"
#include "platform/display/Geometry.h"

namespace tw {

class Container;
class Stage;
class DrawContext;

// Grows whenever anything that can be drawn changes, on the stage or off it: a transform,
// a look, a child list, vector drawing, text, a clip's frame, a bitmap's pixels. A window
// that has drawn everything up to a value needs no new frame while it stays the same.
std::uint64_t displayChanges();
// Counts one change; for drawn state kept outside the display objects (bitmap pixels).
void noteDisplayChange();

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject();
    ~DisplayObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double s);
    void setScaleY(double s);
    void setScale(double s);
    // Degrees, clockwise.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct);
    const FilterList& filters() const { return filters_; }
    void setFilters(FilterList filters);
    // Drawn from a bitmap of itself, re-rasterised only when its content or scale changes.
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool on);
    // What this object and its children draw is cut to this rectangle of its own space, as
    // a window onto a larger world is. Bounds and hit tests are not cut.
    const std::optional<Rect>& clipRect() const { return clipRect_; }
    void setClipRect(std::optional<Rect> rect);

    // Size of the bounds in the parent's coordinates; setting it changes the scale.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    Container* parent() const { return parent_; }
    // The stage this object is on, or nullptr while it is off stage.
    Stage* stage() const;
    // The topmost ancestor (this object when it has no parent).
    const DisplayObject& root() const;

    // Parent space from own space.
    Matrix localMatrix() const;
    // Root space (stage units when on stage) from own space.
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point local) const;
    Point globalToLocal(Point global) const;
    // Bounds of the content (children included, filters excluded) in own coordinates and
    // in the coordinates of another object of the same tree.
    Rect bounds() const { return contentBounds(); }
    Rect getBounds(const DisplayObject& targetSpace) const;
    Rect stageBounds() const;

    // Whether the stage point lies in the bounding box, or with shapeFlag on drawn pixels.
    // Invisible objects and children still count, as in a point query.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    // Pointer position in own coordinates (stage pointer mapped in); 0 when off stage.
    double mouseX() const;
    double mouseY() const;

    // The text form used in messages: "[object MovieClip]".
    std::string toString() const { return "[object " + className() + "]"; }
    virtual std::string className() const { return "DisplayObject"; }

    // Dispatches through the tree: capture from the root, target, then bubbling.
    bool dispatchEvent(Event& event) override;

    // Renderer and subclass hooks. Content bounds include children; hit testing takes a
    // point in own coordinates; drawContent draws own content and children.
    virtual Rect contentBounds() const { return Rect{}; }
    virtual bool hitTestLocal(Point local, bool shapeFlag) const;
    virtual void drawContent(DrawContext& /*ctx*/) const {}
    virtual bool isInteractive() const { return false; }

    // Grows whenever anything drawn inside this object changes (not its own transform);
    // bitmap caches compare it.
    std::uint64_t contentVersion() const { return contentVersion_; }
    // Where the compositor keeps its cached raster of this object.
    std::shared_ptr<void>& renderCache() const { return renderCache_; }

  protected:
    // Content of this object changed: its caches and its ancestors' are stale.
    void invalidateContent();
    // Only the transform or look of this object changed: its ancestors' caches are stale.
    void invalidateTransform();
    void onListenerCountChanged(const std::string& type, bool hasAny) override;

  private:
    friend class Container;
    friend class Graphics;
    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool cacheAsBitmap_ = false;
    ColorTransform colorTransform_;
    FilterList filters_;
    std::optional<Rect> clipRect_;
    Container* parent_ = nullptr;
    std::uint64_t contentVersion_ = 1;
    bool frameListener_ = false;
    mutable std::shared_ptr<void> renderCache_;
};

// Objects that can receive pointer and keyboard events.
class InteractiveObject : public DisplayObject {
  public:
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool on) { mouseEnabled_ = on; }
    bool isInteractive() const override { return true; }
    std::string className() const override { return "InteractiveObject"; }

  private:
    bool mouseEnabled_ = true;
};

}  // namespace tw
