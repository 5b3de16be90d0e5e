// Prop: a model with a position, a rotation and the renderers that draw it. The kernel
// registers a prop's renderers with its render manager while the prop is active. What the
// position means is the subclass's business (cells for tiles, pixels for effects). x, y and
// rotation are virtual accessors; saves and setTo go through them.
#pragma once

#include <memory>
#include <vector>

#include "engine/IRenderer.h"
#include "engine/Model.h"

namespace tw {

class Prop : public Model {
  public:
    using RendererPtr = std::shared_ptr<IRenderer>;

    Prop();
    static void defineClass();

    // Also initialises the renderers attached so far.
    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;
    void destroy() override;
    void activate() override;
    void deactivate() override;

    // Registers it with the kernel at once when the prop is active.
    RendererPtr addRenderer(RendererPtr renderer);
    // Null when it is not attached.
    RendererPtr removeRenderer(IRenderer* renderer, bool destroy = true);
    IRenderer* renderer() const {
        return renderers_ && !renderers_->empty() ? renderers_->front().get() : nullptr;
    }
    // Null before the first add.
    const std::vector<RendererPtr>* renderers() const { return renderers_.get(); }

    void setTo(double x, double y);
    virtual double x() const { return x_; }
    virtual void setX(double x) { x_ = x; }
    virtual double y() const { return y_; }
    virtual void setY(double y) { y_ = y; }
    virtual double rotation() const { return rotation_; }
    virtual void setRotation(double rotation) { rotation_ = rotation; }

  protected:
    double x_ = 0;
    double y_ = 0;
    double rotation_ = 0;

  private:
    std::unique_ptr<std::vector<RendererPtr>> renderers_;
};

}  // namespace tw
