/*
 * Registers views and renderers and drives them once per frame. Both lists work alike: adding
 * refuses null and duplicates, assigns an ID, stores the object and then activates it if asked,
 * while removing erases the entry before it deactivates the object. update runs the renderers
 * before the views, so a view renders after that frame's renderer updates.
 */
#include "engine/managers/RenderManager.h"

#include <algorithm>
#include <chrono>

#include "engine/IRenderer.h"
#include "engine/IView.h"

namespace tw {

bool RenderManager::hasView(const IView* view) const {
    return std::any_of(views_.begin(), views_.end(),
                       [view](const ViewPtr& v) { return v.get() == view; });
}

bool RenderManager::hasRenderer(const IRenderer* renderer) const {
    return std::any_of(renderers_.begin(), renderers_.end(),
                       [renderer](const RendererPtr& r) { return r.get() == renderer; });
}

bool RenderManager::addView(const ViewPtr& view, bool activate) {
    if (!view || hasView(view.get())) return false;
    // The counter is not lowered by a removal, so an ID is not an index, and a view that is
    // removed and added again gets a new one.
    view->setID(static_cast<int>(viewIds_++));
    views_.push_back(view);
    if (activate) view->activate();
    return true;
}

bool RenderManager::removeView(IView* view, bool deactivate) {
    auto it = std::find_if(views_.begin(), views_.end(),
                           [view](const ViewPtr& v) { return v.get() == view; });
    if (it == views_.end()) return false;
    // Holds a reference across the erase, which may drop the list's last one; without it the
    // deactivate call could reach a destroyed view.
    ViewPtr keep = *it;
    views_.erase(it);
    if (deactivate) view->deactivate();
    return true;
}

bool RenderManager::addRenderer(const RendererPtr& renderer, bool activate) {
    if (!renderer || hasRenderer(renderer.get())) return false;
    renderer->setID(static_cast<int>(rendererIds_++));
    renderers_.push_back(renderer);
    if (activate) renderer->activate();
    return true;
}

bool RenderManager::removeRenderer(IRenderer* renderer, bool deactivate) {
    auto it = std::find_if(renderers_.begin(), renderers_.end(),
                           [renderer](const RendererPtr& r) { return r.get() == renderer; });
    if (it == renderers_.end()) return false;
    RendererPtr keep = *it;
    renderers_.erase(it);
    // Iterates a copy in case exitView leads to a change of views_. The renderer has already left
    // renderers_ by then, so hasRenderer is false during these calls.
    const auto views = views_;
    for (const auto& view : views) renderer->exitView(view.get());
    if (deactivate) renderer->deactivate();
    return true;
}

IView* RenderManager::getViewByID(int id) const {
    for (const auto& view : views_) {
        if (view->id() == id) return view.get();
    }
    return nullptr;
}

IRenderer* RenderManager::getRendererByID(int id) const {
    for (const auto& renderer : renderers_) {
        if (renderer->id() == id) return renderer.get();
    }
    return nullptr;
}

int RenderManager::getRendererIndex(const IRenderer* renderer) const {
    for (std::size_t i = 0; i < renderers_.size(); ++i) {
        if (renderers_[i].get() == renderer) return static_cast<int>(i);
    }
    return -1;
}

// Changes the order in which update visits the renderers and the values getRendererIndex returns;
// IDs stay as they were.
void RenderManager::sortRenderers(const Compare& less) {
    std::stable_sort(renderers_.begin(), renderers_.end(), less);
}

void RenderManager::forEachView(const std::function<void(const ViewPtr&)>& fn) {
    const auto views = views_;
    for (const auto& view : views) fn(view);
}

void RenderManager::forEachRenderer(const std::function<void(const RendererPtr&)>& fn) {
    const auto renderers = renderers_;
    for (const auto& renderer : renderers) fn(renderer);
}

void RenderManager::update(std::uint64_t time, std::uint64_t frameDt, std::uint64_t stepDt) {
    const auto start = std::chrono::steady_clock::now();
    // The count is fixed up front, so a renderer added during the pass waits for the next one. The
    // second loop test guards against a list that shrinks meanwhile.
    const std::size_t rendererCount = renderers_.size();
    for (std::size_t i = 0; i < rendererCount && i < renderers_.size(); ++i) {
        // The local reference keeps the renderer alive if its own update removes it from the list.
        RendererPtr renderer = renderers_[i];
        renderer->update(time, frameDt, stepDt);
    }
    const std::size_t viewCount = views_.size();
    for (std::size_t i = 0; i < viewCount && i < views_.size(); ++i) {
        ViewPtr view = views_[i];
        view->update(time, frameDt);
        view->render();
    }
    if (profilerOn) {
        this->renderTime =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
}

// Each removal shortens its list, which is what ends the loops. Views go first, so removeRenderer
// then finds no views to take the renderer out of.
void RenderManager::destroy() {
    while (!views_.empty()) removeView(views_.front().get());
    while (!renderers_.empty()) removeRenderer(renderers_.front().get());
    Manager::destroy();
}

}  // namespace tw
