/*
 * Keeps one process-wide table from renderer name to factory and builds renderers for props from
 * it on request.
 */
#include "world/RendererFactory.h"

#include <unordered_map>

#include "engine/Prop.h"

namespace tw {

namespace {
std::unordered_map<std::string, RendererFactory::Factory>& factories() {
    // Built on first use, so a factory can be registered during static initialisation in any
    // order.
    static std::unordered_map<std::string, RendererFactory::Factory> map;
    return map;
}
}  // namespace

void RendererFactory::registerFactory(const std::string& renderer, Factory factory) {
    factories()[renderer] = std::move(factory);
}

bool RendererFactory::hasFactory(const std::string& renderer) {
    return factories().count(renderer) != 0;
}

std::shared_ptr<IRenderer> RendererFactory::create(const RendererRequest& request) {
    auto it = factories().find(request.renderer);
    if (it == factories().end() || !it->second) return nullptr;
    return it->second(request);
}

void RendererFactory::reset() {
    factories().clear();
}

void RendererFactory::attach(Prop& prop, const std::string& renderer, const std::string& graphic,
                             int layer) {
    // The lookup happens only here, so a factory registered later does not reach a prop attached
    // earlier.
    if (auto r = create({renderer, graphic, layer})) prop.addRenderer(r);
}

}  // namespace tw
