// The contract between a prop's renderers, the kernel's render manager and the views.
// A renderer draws one prop: the model pass calls beginUpdate once per fixed step, the
// render pass calls update once per frame, and each view that shows it calls render.
#pragma once

#include <cstdint>

#include "platform/display/Geometry.h"

namespace tw {

class Prop;
class Kernel;
class IView;

class IRenderer {
  public:
    virtual ~IRenderer() = default;

    virtual void init(Prop* prop, Kernel* kernel) = 0;
    virtual void destroy() = 0;
    // Takes the number only while no id is set.
    virtual void setID(int id) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual void enterView(IView* view) = 0;
    virtual void exitView(IView* view) = 0;
    // With a view: whether that view shows it; without: whether any view does.
    virtual bool isInView(const IView* view = nullptr) const = 0;
    virtual void beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) = 0;
    virtual void update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) = 0;
    virtual void render(IView* view) = 0;
    virtual bool contains(double x, double y, bool exact = false) const = 0;
    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual double rotation() const = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual const Rect& bounds() const = 0;
    virtual int layer() const = 0;
    virtual void setLayer(int layer) = 0;
    virtual int id() const = 0;
    virtual Prop* prop() const = 0;
};

}  // namespace tw
