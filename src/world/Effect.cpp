/*
 * Shows a named animation on the play field. Effect::make creates the model through the kernel,
 * places it, and only then adds it; init attaches the renderer when a graphic is named.
 */
#include "world/Effect.h"

#include "engine/Kernel.h"
#include "world/RendererFactory.h"

namespace tw {

Effect::Effect() {
    setClassname("effect");
    bindProperty("graphicClass", graphicClass);
    bindProperty("layer", layer);
}

void Effect::defineClass() {
    Kernel::beginModelDef("effect", classOf<Effect>(), classOf<Prop>());
    Kernel::definePrototypeProperty("graphicClass", DataType::UTF_STRING, "Graphic Class");
    Kernel::definePrototypeProperty("layer", DataType::INT, "Layer");
    Kernel::endModelDef();
}

void Effect::init(Kernel* kernel, Text targetname, Model* owner) {
    // An effect with no graphic gets no renderer but still goes through the base init.
    if (!graphicClass.empty())
        RendererFactory::attach(*this, "EffectRenderer", graphicClass, layer);
    Prop::init(kernel, std::move(targetname), owner);
}

void Effect::setGridPosTo(double column, double row) {
    setX(column * TILE_WIDTH);
    setY(row * TILE_HEIGHT);
}

ModelPtr Effect::make(Kernel* kernel, const std::string& name, double column, double row) {
    if (!kernel) return nullptr;
    ModelPtr model = kernel->create("effect", name, nullptr, false);
    auto* effect = dynamic_cast<Effect*>(model.get());
    if (!effect) return nullptr;
    // Placed before the add, so it never enters the kernel at a default position.
    effect->setGridPosTo(column, row);
    kernel->add(model);
    return model;
}

}  // namespace tw
