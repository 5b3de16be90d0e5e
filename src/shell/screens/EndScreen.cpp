/*
 * Builds the closing screen from its artwork and funnels the button's click, Space and Enter into
 * one method that dispatches the event on the screen itself.
 */
#include "shell/screens/EndScreen.h"

#include "ads/Ad.h"
#include "game/GameEvent.h"
#include "platform/KeyCodes.h"
#include "platform/assets/Assets.h"

namespace tw {

EndScreen::EndScreen(Ad* ad)
    : keys_(*this, [this](std::uint32_t keyCode) {
          if (keyCode == KeyCode::SPACE) continueEnd();
      }) {
    // The artwork must be in place first, since the click hook and the focus ring look up
    // continue_btn by name.
    Assets::populate(*this, "EndScreen");
    continueClick_ = ChildClick(*this, "continue_btn", [this] { continueEnd(); });
    focus_.addButton(getChildByName("continue_btn"));
    focus_.setPressKeys({KeyCode::ENTER});
    if (ad) ad->showads();
}

void EndScreen::continueEnd() {
    playButtonSound();
    GameEvent event(std::string(GameEvent::COMPLETE));
    dispatchEvent(event);
}

}  // namespace tw
