/*
 * Draws the backdrop that the code-drawn panels share and builds their text labels. A panel's
 * constructor draws the backdrop into its own graphics first, then adds labels and buttons as
 * children.
 */
#include "shell/screens/OverlayPanel.h"

#include "platform/display/Graphics.h"

namespace tw {

void drawOverlayPanel(Graphics& g) {
    g.beginFill(0x000000, 0.55);
    g.drawRect(0, 0, 800, 550);
    g.endFill();
    // Set only after the dimming rectangle is filled, so that the outline goes round the frame
    // alone.
    g.lineStyle(2, 0x9FB4FF);
    g.beginFill(0x161F48, 0.97);
    g.drawRoundRect(OverlayFrame::X, OverlayFrame::Y, OverlayFrame::WIDTH, OverlayFrame::HEIGHT, 24,
                    24);
    g.endFill();
}

std::shared_ptr<TextField> overlayLabel(const std::string& text, double x, double y, double width,
                                        double size, std::uint32_t colour, bool bold,
                                        TextFormat::Align align) {
    auto field = std::make_shared<TextField>();
    TextFormat format;
    format.font = bold ? "DejaVu Sans Bold" : "DejaVu Sans";
    format.size = size;
    format.color = colour;
    format.bold = bold;
    format.align = align;
    field->setFormat(format);
    // The height follows the font size: size 14 gives 22.4.
    field->setSize(width, size * 1.6);
    field->setPosition(x, y);
    field->setSelectable(false);
    field->setText(text);
    return field;
}

}  // namespace tw
