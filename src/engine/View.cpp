/*
 * Walks the render manager's renderers once per call, tracking which of them this view shows and
 * counting those it drew.
 */
#include "engine/View.h"

#include "engine/IRenderer.h"
#include "engine/Kernel.h"

namespace tw {

void View::render() {
    // Reset before the early return, so a view without a kernel reports 0.
    totalInView_ = 0;
    if (!kernel_ || !kernel_->renderManager()) return;
    const Rect rect = viewRect();
    // A copy: a renderer's render may add or remove renderers.
    const auto renderers = kernel_->renderManager()->renderers();
    for (const auto& renderer : renderers) {
        const bool shown = renderer->visible() && renderer->bounds().intersects(rect);
        if (shown) {
            if (!renderer->isInView(this)) renderer->enterView(this);
            renderer->render(this);
            ++totalInView_;
        } else if (renderer->isInView(this)) {
            renderer->exitView(this);
        }
    }
}

}  // namespace tw
