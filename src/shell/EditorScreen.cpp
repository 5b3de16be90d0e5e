#include "shell/EditorScreen.h"

#include "game/GameEvent.h"
#include "platform/KeyCodes.h"
#include "platform/display/TextField.h"
#include "shell/Global.h"

namespace tw {

namespace {

std::shared_ptr<TextField> centredText(const std::string& text, double size, double y) {
    auto field = std::make_shared<TextField>();
    TextFormat format;
    format.size = size;
    format.color = 0xFFFFFF;
    // The size 32 title comes out bold, the size 16 message does not.
    format.bold = size > 20;
    format.align = TextFormat::Align::Center;
    field->setFormat(format);
    field->setMultiline(true);
    field->setSize(Global::WIDTH, size * 3);
    field->setText(text);
    field->setPosition(0, y);
    field->setMouseEnabled(false);
    return field;
}

}  // namespace

EditorPlaceholder::EditorPlaceholder()
    : keys_(*this, [this](std::uint32_t keyCode) {
          if (keyCode == KeyCode::SPACE) leave();
      }) {
    graphics().beginFill(0x101a33);
    graphics().drawRect(0, 0, Global::WIDTH, Global::HEIGHT);
    graphics().endFill();
    addChild(centredText(TITLE, 32, 190));
    message_ = centredText(MESSAGE, 16, 260);
    addChild(message_);
    setButtonMode(true);
    addEventListener(MouseEvent::CLICK, [this](Event&) { leave(); });
}

// The bytes are only kept, for levelBytes() to hand back.
void EditorPlaceholder::init(std::shared_ptr<ByteBuffer> levelBytes) {
    levelBytes_ = std::move(levelBytes);
}

void EditorPlaceholder::destroy() {
    keys_.stop();
    // The click listener stays attached after destroy(), so this flag is what silences it.
    destroyed_ = true;
}

void EditorPlaceholder::leave() {
    if (destroyed_) return;
    GameEvent event(std::string(GameEvent::BACK));
    dispatchEvent(event);
}

}  // namespace tw
