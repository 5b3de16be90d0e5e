/*
 * Binds a prop's position and rotation to named properties and carries the prop's lifecycle over
 * to its renderers. A renderer added to an inactive prop is only stored, and activate hands it to
 * the kernel later; deactivate takes it out again. Each lifecycle override runs the Model version
 * before it touches the renderers.
 */
#include "engine/Prop.h"

#include <algorithm>

#include "engine/Kernel.h"

namespace tw {

Prop::Prop() {
    setClassname("prop");
    // The virtual accessors are called when the property is used, so a subclass's override applies
    // here too.
    bindProperty(
        "x", [this] { return x(); }, [this](double v) { setX(v); });
    bindProperty(
        "y", [this] { return y(); }, [this](double v) { setY(v); });
    bindProperty(
        "rotation", [this] { return rotation(); }, [this](double v) { setRotation(v); });
}

void Prop::defineClass() {
    Kernel::beginModelDef("prop", classOf<Prop>(), classOf<Model>());
    Kernel::defineSaveProperty("x", DataType::DOUBLE, "X");
    Kernel::defineSaveProperty("y", DataType::DOUBLE, "Y");
    Kernel::defineSaveProperty("rotation", DataType::DOUBLE, "Rotation");
    Kernel::endModelDef();
}

void Prop::init(Kernel* kernel, Text targetname, Model* owner) {
    Model::init(kernel, std::move(targetname), owner);
    if (kernel && renderers_) {
        for (const auto& renderer : *renderers_) renderer->init(this, kernel);
    }
}

void Prop::destroy() {
    Model::destroy();
    // A renderer still held by the render manager (a prop destroyed while active) stays
    // safe there: destroyed, it has no prop and does nothing until the manager drops it.
    if (renderers_) {
        // The list is moved out and reset first, so a renderer's destroy that calls back into this
        // prop finds no list to change under the loop.
        auto renderers = std::move(*renderers_);
        renderers_.reset();
        for (const auto& renderer : renderers) renderer->destroy();
    }
}

void Prop::activate() {
    if (isActive()) return;
    Model::activate();
    if (kernel() && renderers_) {
        // Iterates over a copy, so a change to renderers_ during these calls cannot invalidate the
        // loop.
        auto renderers = *renderers_;
        for (const auto& renderer : renderers) kernel()->addRenderer(renderer);
    }
}

void Prop::deactivate() {
    if (!isActive()) return;
    Model::deactivate();
    if (kernel() && renderers_) {
        auto renderers = *renderers_;
        for (const auto& renderer : renderers) kernel()->removeRenderer(renderer.get());
    }
}

Prop::RendererPtr Prop::addRenderer(RendererPtr renderer) {
    if (!renderer) return nullptr;
    if (!renderers_) renderers_ = std::make_unique<std::vector<RendererPtr>>();
    renderers_->push_back(renderer);
    if (kernel() && isActive()) kernel()->addRenderer(renderer);
    return renderer;
}

Prop::RendererPtr Prop::removeRenderer(IRenderer* renderer, bool destroy) {
    if (!renderers_) return nullptr;
    auto it = std::find_if(renderers_->begin(), renderers_->end(),
                           [renderer](const RendererPtr& r) { return r.get() == renderer; });
    if (it == renderers_->end()) return nullptr;
    // Keeps the renderer alive once erase drops the list's share. It then leaves the kernel before
    // it is destroyed, while it still knows its prop.
    RendererPtr removed = *it;
    renderers_->erase(it);
    if (kernel() && isActive()) kernel()->removeRenderer(removed.get());
    if (destroy) removed->destroy();
    return removed;
}

void Prop::setTo(double x, double y) {
    setX(x);
    setY(y);
}

}  // namespace tw
