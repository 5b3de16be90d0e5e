// Renderer: the base of every concrete renderer. It draws its prop a fraction of a step
// behind the model: each fixed step it remembers where the prop stood before the step, and
// each frame it interpolates from there toward where the prop stands now, by the time since
// that step measured in step lengths. Motion computed at 10 steps per second is drawn
// smoothly at the display rate. The base draws nothing; subclasses draw in render().
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/IRenderer.h"

namespace tw {

class Renderer : public IRenderer {
  public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void init(Prop* prop, Kernel* kernel) override;
    void destroy() override;
    void setID(int id) override {
        if (id_ < 0) id_ = id;
    }
    // Snaps the drawn and previous values to the prop, so nothing slides in from the origin.
    void activate() override;
    void deactivate() override { active_ = false; }
    bool isActive() const override { return active_; }
    void enterView(IView* view) override { inView_[view] = true; }
    void exitView(IView* view) override { inView_[view] = false; }
    bool isInView(const IView* view = nullptr) const override;
    void beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) override;
    void update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) override;
    void render(IView*) override {}
    bool contains(double x, double y, bool exact = false) const override;
    double x() const override { return x_; }
    double y() const override { return y_; }
    double rotation() const override { return rotation_; }
    bool visible() const override { return visible_; }
    void setVisible(bool visible) override { visible_ = visible; }
    const Rect& bounds() const override { return bounds_; }
    int layer() const override { return layer_; }
    void setLayer(int layer) override { layer_ = layer; }
    int id() const override { return id_; }
    Prop* prop() const override { return prop_; }
    Kernel* kernel() const { return kernel_; }

    double lerpFactor() const { return lerpFactor_; }
    bool lerpValues() const { return lerpValues_; }

    // a for t < 0, b for t > 1, linear between.
    static double lerp(double a, double b, double t);
    // As lerp, after bringing b within half a turn of a (degrees or radians).
    static double lerpAngle(double a, double b, double t, bool degrees = false);

  protected:
    // Called at the end of every update; the base moves the corner of bounds to (x, y).
    virtual void updateBounds();

    // Subclasses that animate by themselves clear it: then the prop's values are drawn.
    bool lerpValues_ = true;
    Rect bounds_{0, 0, 1, 1};

  private:
    Prop* prop_ = nullptr;
    Kernel* kernel_ = nullptr;
    int id_ = -1;
    bool active_ = false;
    bool visible_ = true;
    int layer_ = 0;
    double lastStepTime_ = 0;
    double lerpFactor_ = 0;
    double x_ = 0, y_ = 0, rotation_ = 0;
    double prevX_ = 0, prevY_ = 0, prevRotation_ = 0;
    std::unordered_map<const IView*, bool> inView_;
};

}  // namespace tw
