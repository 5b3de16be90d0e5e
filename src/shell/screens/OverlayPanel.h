// What the panels drawn in code over a screen share (the records over the menu, the level
// packs over the level select): the dimmed stage with one framed panel, and their labels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/TextField.h"

namespace tw {

class Graphics;

struct OverlayFrame {
    static constexpr double X = 30, Y = 24, WIDTH = 740, HEIGHT = 502;
};

// Dims the whole stage, so the screen beneath reads as beneath and takes no clicks, and
// draws the panel's frame over it.
void drawOverlayPanel(Graphics& g);

// A one-line label that takes no clicks.
std::shared_ptr<TextField> overlayLabel(const std::string& text, double x, double y, double width,
                                        double size, std::uint32_t colour, bool bold,
                                        TextFormat::Align align = TextFormat::Align::Left);

}  // namespace tw
