// Effect: a short animation placed at a pixel position (a death puff, a pickup sparkle, a
// sound wave). It is not a tile. Every effect is made the same way: created under the
// classname "effect" with the effect's name as targetname, so that the configuration's
// prototype for that name gives it its clip and layer.
#pragma once

#include <string>

#include "engine/Prop.h"
#include "world/PlayField.h"

namespace tw {

class Effect : public Prop {
  public:
    static constexpr int TILE_WIDTH = PlayField::CELL_PIXELS;
    static constexpr int TILE_HEIGHT = PlayField::CELL_PIXELS;

    Effect();
    static void defineClass();

    // Attaches the effect renderer when a graphic is named, before the base init.
    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;
    // x and y become the pixel position of the cell's top-left corner.
    void setGridPosTo(double column, double row);

    // Creates the named effect at a cell and adds it to the kernel; null without a kernel.
    static ModelPtr make(Kernel* kernel, const std::string& name, double column, double row);

    std::string graphicClass;
    int layer = 0;
};

}  // namespace tw
