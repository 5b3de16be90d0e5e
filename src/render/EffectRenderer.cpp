/*
 * Shows a graphic for as long as its clip takes to reach the last frame, then kills the model.
 * Without a graphic the model is killed on activation.
 */
#include "render/EffectRenderer.h"

#include "debug/Debug.h"
#include "engine/Prop.h"
#include "platform/assets/Assets.h"
#include "platform/display/MovieClip.h"

namespace tw {

EffectRenderer::EffectRenderer(const std::string& graphicClass, int layer) {
    if (!graphicClass.empty()) setGraphicClass(graphicClass);
    setLayer(layer);
}

void EffectRenderer::setGraphicClass(const std::string& name) {
    // An unknown name stores null, replacing any earlier graphic, which activate then acts on.
    std::shared_ptr<DisplayObject> graphic = Assets::has(name) ? Assets::create(name) : nullptr;
    if (!graphic) {
        Debug::error("Failed to initialized EffectRenderer. Graphic '" + name +
                     "' does not exist.");
    }
    setDisplayObject(std::move(graphic));
}

void EffectRenderer::activate() {
    if (isActive()) return;
    DisplayObjectRenderer::activate();
    if (!_displayObject) killEffect();
}

void EffectRenderer::render(IView* view) {
    DisplayObjectRenderer::render(view);
    // Tested after drawing, so the last frame is still placed. A graphic that is not a clip never
    // ends the effect here.
    if (const MovieClip* mc = clip(); mc && mc->currentFrame() == mc->totalFrames()) killEffect();
}

void EffectRenderer::killEffect() {
    if (Prop* effect = prop(); effect && !effect->isDead()) effect->kill();
}

}  // namespace tw
