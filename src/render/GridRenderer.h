// GridRenderer: the floor of the whole level, drawn once per activation into one opaque
// image of the grid's size. Each cell is the repeating floor tile with a faint bevel and a
// random light or dark blue tint, so the floor looks a little different at every start.
#pragma once

#include <cstdint>
#include <memory>

#include "render/DisplayObjectRenderer.h"

namespace tw {

class BitmapData;

class GridRenderer : public DisplayObjectRenderer {
  public:
    static constexpr int LAYER = -100;
    // The floor's blue, and the two tints made from it.
    static constexpr std::uint32_t FLOOR_BLUE = 0x035BE3;

    // `tileClass`: the linked class of the repeating floor image.
    explicit GridRenderer(std::string tileClass = "TileBitmap");

    void activate() override;
    void destroy() override;

    const std::shared_ptr<BitmapData>& bitmap() const { return bitmap_; }

    // Each channel halved (truncated) / moved half way to 255.
    static std::uint32_t darken(std::uint32_t rgb);
    static std::uint32_t lighten(std::uint32_t rgb);
    // The floor of columns x rows cells; random numbers from the process source.
    static std::shared_ptr<BitmapData> drawFloor(int columns, int rows,
                                                 const std::shared_ptr<BitmapData>& tile);

  private:
    std::string tileClass_;
    std::shared_ptr<BitmapData> bitmap_;
};

}  // namespace tw
