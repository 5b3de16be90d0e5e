/*
 * Builds a text button as one Sprite, with the box drawn into its own graphics and the label laid
 * over it as a TextField child.
 */
#include "ui/TextButton.h"

#include "platform/display/TextField.h"

namespace tw {

std::shared_ptr<Sprite> makeTextButton(const std::string& name, const std::string& text,
                                       double width, double height, TextButtonLook look) {
    auto button = std::make_shared<Sprite>();
    button->setName(name);
    auto& g = button->graphics();
    g.lineStyle(1, 0xFFFFFF);
    g.beginFill(0x2B3A67, 0.9);
    g.drawRoundRect(0, 0, width, height, look.corner, look.corner);
    g.endFill();
    auto label = std::make_shared<TextField>();
    TextFormat format;
    format.font = "DejaVu Sans Bold";
    format.size = look.fontSize;
    format.color = 0xFFFFFF;
    format.bold = true;
    format.align = TextFormat::Align::Center;
    label->setFormat(format);
    // Giving the label the box's full width is what lets the centred format centre the text on the
    // box; its vertical place comes from labelY.
    label->setSize(width, height);
    label->setY(look.labelY);
    label->setSelectable(false);
    label->setText(text);
    button->addChild(label);
    button->setMouseChildren(false);
    button->setButtonMode(true);
    return button;
}

}  // namespace tw
