// Holds the renderers of a kernel's active props and the kernel's views, numbers them, and
// runs the render pass of each frame: every renderer's update, then every view's update
// and render.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/managers/Manager.h"

namespace tw {

class IRenderer;
class IView;

class RenderManager : public Manager {
  public:
    using RendererPtr = std::shared_ptr<IRenderer>;
    using ViewPtr = std::shared_ptr<IView>;
    using Compare = std::function<bool(const RendererPtr&, const RendererPtr&)>;

    explicit RenderManager(Kernel* kernel) : Manager(kernel) {}

    bool addView(const ViewPtr& view, bool activate = true);
    bool removeView(IView* view, bool deactivate = true);
    bool addRenderer(const RendererPtr& renderer, bool activate = true);
    // Also takes the renderer out of every view.
    bool removeRenderer(IRenderer* renderer, bool deactivate = true);
    IView* getViewByID(int id) const;
    IRenderer* getRendererByID(int id) const;
    int getRendererIndex(const IRenderer* renderer) const;
    // A strict weak ordering ("a draws before b"); the sort is stable.
    void sortRenderers(const Compare& less);
    void forEachView(const std::function<void(const ViewPtr&)>& fn);
    void forEachRenderer(const std::function<void(const RendererPtr&)>& fn);
    const std::vector<RendererPtr>& renderers() const { return renderers_; }
    const std::vector<ViewPtr>& views() const { return views_; }
    int totalRenderers() const { return static_cast<int>(renderers_.size()); }
    int totalViews() const { return static_cast<int>(views_.size()); }
    bool hasView(const IView* view) const;
    bool hasRenderer(const IRenderer* renderer) const;

    void update(std::uint64_t time, std::uint64_t frameDt, std::uint64_t stepDt);

    // Removes the views and renderers still held.
    void destroy() override;

    bool profilerOn = false;
    double renderTime = 0;  // ms of the last pass, measured while profiling

  private:
    std::uint32_t rendererIds_ = 0;
    std::uint32_t viewIds_ = 0;
    std::vector<ViewPtr> views_;
    std::vector<RendererPtr> renderers_;
};

}  // namespace tw
