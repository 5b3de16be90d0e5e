// The small flat buttons the game draws in code rather than from its artwork: a navy
// rounded box with a white rim and a centred bold white label (the HUD's "BACK TO EDITOR"
// and "Watch solution", the level select's "watch").
#pragma once

#include <memory>
#include <string>

#include "platform/display/Container.h"

namespace tw {

struct TextButtonLook {
    double fontSize = 12;
    double corner = 8;
    double labelY = 4;  // from the box's top to the label's
};

// A button named `name`, `width` x `height`, that shows the hand cursor and takes its
// clicks itself (its label never does).
std::shared_ptr<Sprite> makeTextButton(const std::string& name, const std::string& text,
                                       double width, double height, TextButtonLook look = {});

}  // namespace tw
