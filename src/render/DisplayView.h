// What a view offers the display renderers besides the view contract: a display container
// for their graphics (the world's content, in world pixels) and, optionally, a vector
// drawing surface above every graphic. Renderers handed a view that is not one of these
// keep their bookkeeping but show nothing.
#pragma once

#include <memory>

namespace tw {

class Container;
class DisplayObject;
class Graphics;

class DisplayView {
  public:
    virtual ~DisplayView() = default;

    // Appends, or moves to the top when already there.
    virtual void addDisplayChild(const std::shared_ptr<DisplayObject>& child) = 0;
    // False when the object is not in the content.
    virtual bool removeDisplayChild(const DisplayObject& child) = 0;
    // Whether the object is a direct child of the content.
    virtual bool hasDisplayChild(const DisplayObject& child) const = 0;
    // Null when the view has nothing to draw on.
    virtual Graphics* drawingSurface() { return nullptr; }
};

}  // namespace tw
