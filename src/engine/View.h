// View: a base for views. It keeps the id, the active flag and the kernel, and implements
// the render walk of the view contract: renderers that are visible and meet viewRect() are
// entered and asked to render into this view; those that stop qualifying are exited.
// Subclasses say what rectangle they show and give renderers something to draw into.
#pragma once

#include "engine/IView.h"

namespace tw {

class View : public IView {
  public:
    void init(Kernel* kernel) override { kernel_ = kernel; }
    void destroy() override { kernel_ = nullptr; }
    void setID(int id) override {
        if (id_ < 0) id_ = id;
    }
    void activate() override { active_ = true; }
    void deactivate() override { active_ = false; }
    bool isActive() const override { return active_; }
    void update(std::uint64_t, std::uint64_t) override {}
    void render() override;
    int id() const override { return id_; }
    int totalInView() const override { return totalInView_; }
    Kernel* kernel() const { return kernel_; }

  private:
    Kernel* kernel_ = nullptr;
    int id_ = -1;
    bool active_ = false;
    int totalInView_ = 0;
};

}  // namespace tw
