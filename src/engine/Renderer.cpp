/*
 * Works out the position and rotation to draw from two samples of the prop: one stored by
 * beginUpdate before a fixed step, and the live one read by update at each frame. init has to come
 * before activate, or there is no prop to snap to.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Prop.h"

namespace tw {

void Renderer::init(Prop* prop, Kernel* kernel) {
    prop_ = prop;
    kernel_ = kernel;
}

void Renderer::destroy() {
    prop_ = nullptr;
    kernel_ = nullptr;
    inView_.clear();
}

void Renderer::activate() {
    if (active_) return;
    active_ = true;
    if (prop_) {
        x_ = prevX_ = prop_->x();
        y_ = prevY_ = prop_->y();
        rotation_ = prevRotation_ = prop_->rotation();
    }
}

// A null view asks whether at least one view shows the renderer. Exited views stay in the map as
// false, so the flag must be read and not just the key.
bool Renderer::isInView(const IView* view) const {
    if (view) {
        auto it = inView_.find(view);
        return it != inView_.end() && it->second;
    }
    return std::any_of(inView_.begin(), inView_.end(), [](const auto& e) { return e.second; });
}

void Renderer::beginUpdate(std::uint64_t stepTime, std::uint64_t) {
    if (!lerpValues_ || !prop_) return;
    lastStepTime_ = static_cast<double>(stepTime);
    prevX_ = prop_->x();
    prevY_ = prop_->y();
    prevRotation_ = prop_->rotation();
}

void Renderer::update(std::uint64_t renderTime, std::uint64_t, std::uint64_t stepDt) {
    if (!prop_) return;
    if (lerpValues_) {
        // A zero step length cannot be divided by, so the previous factor is kept.
        if (stepDt != 0) {
            lerpFactor_ =
                (static_cast<double>(renderTime) - lastStepTime_) / static_cast<double>(stepDt);
        }
        // With a step at 1000 and stepDt 100, a frame at 1040 gives 0.4, so x going from 10 to 20
        // is drawn at 14. A frame at 1130 gives 1.3, held to 1 so the drawing stops at the prop.
        lerpFactor_ = std::clamp(lerpFactor_, 0.0, 1.0);
        x_ = lerp(prevX_, prop_->x(), lerpFactor_);
        y_ = lerp(prevY_, prop_->y(), lerpFactor_);
        rotation_ = lerpAngle(prevRotation_, prop_->rotation(), lerpFactor_);
    } else {
        x_ = prop_->x();
        y_ = prop_->y();
        rotation_ = prop_->rotation();
    }
    updateBounds();
}

bool Renderer::contains(double x, double y, bool) const {
    return bounds_.contains(x, y);
}

void Renderer::updateBounds() {
    bounds_.x = x_;
    bounds_.y = y_;
}

double Renderer::lerp(double a, double b, double t) {
    if (t < 0) return a;
    if (t > 1) return b;
    return (1 - t) * a + t * b;
}

double Renderer::lerpAngle(double a, double b, double t, bool degrees) {
    if (t < 0) return a;
    if (t > 1) return b;
    // The full turn in radians is this truncated value, not the exact 2 pi.
    const double half = degrees ? 180.0 : std::numbers::pi;
    const double full = degrees ? 360.0 : 6.28318530717;
    // An infinite angle would keep the loops below from ending.
    if (!std::isfinite(a) || !std::isfinite(b)) return (1 - t) * a + t * b;
    // In degrees, a = 350 and b = 10 differ by -340, so b becomes 370 and t = 0.5 gives 360: the
    // short way round. The result is not wrapped back into one turn.
    if (b > a) {
        while (b - a > half) b -= full;
    } else {
        while (b - a < -half) b += full;
    }
    return (1 - t) * a + t * b;
}

}  // namespace tw
