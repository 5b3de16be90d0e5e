// The contract of a view: something the kernel's render pass asks, once per frame, to
// update and then to draw the renderers that fall inside its rectangle of the world.
// What a view draws into is its own business; renderers that draw reach it through the
// view they are given.
#pragma once

#include <cstdint>

#include "platform/display/Geometry.h"

namespace tw {

class Kernel;

class IView {
  public:
    virtual ~IView() = default;

    virtual void init(Kernel* kernel) = 0;
    virtual void destroy() = 0;
    virtual void setID(int id) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual void update(std::uint64_t renderTime, std::uint64_t frameDt) = 0;
    // Walks the kernel's renderers: shows (enterView, render) each visible one whose bounds
    // meet viewRect, and hides (exitView) one that no longer qualifies.
    virtual void render() = 0;
    // The part of the world shown, in world units.
    virtual Rect viewRect() const = 0;
    virtual int id() const = 0;
    // Renderers drawn by the last render.
    virtual int totalInView() const = 0;
};

}  // namespace tw
