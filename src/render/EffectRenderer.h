// EffectRenderer: plays a one-shot animation (a death puff, a pickup sparkle, a sound wave)
// at its effect's pixel position, and kills the effect once the clip shows its last frame,
// or at once when the graphic cannot be made. The clip plays by itself from frame 1.
#pragma once

#include <string>

#include "render/DisplayObjectRenderer.h"

namespace tw {

class EffectRenderer : public DisplayObjectRenderer {
  public:
    explicit EffectRenderer(const std::string& graphicClass = "", int layer = 0);

    // One new instance of the linked class becomes the graphic; an unknown name is logged
    // and leaves no graphic.
    void setGraphicClass(const std::string& name);

    void activate() override;
    void render(IView* view) override;

  private:
    void killEffect();
};

}  // namespace tw
