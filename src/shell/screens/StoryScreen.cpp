#include "shell/screens/StoryScreen.h"

#include "game/GameEvent.h"
#include "platform/KeyCodes.h"
#include "platform/assets/Assets.h"

namespace tw {

StoryScreen::StoryScreen(std::string assetClass)
    : assetClass_(std::move(assetClass)), keys_(*this, [this](std::uint32_t keyCode) {
          if (keyCode == KeyCode::SPACE) continueStory();
      }) {
    Assets::populate(*this, assetClass_);
    gotoAndStop(1);
    continueClick_ = ChildClick(*this, "continue_btn", [this] { continueStory(); });
    focus_.addButton(getChildByName("continue_btn"));
    focus_.setPressKeys({KeyCode::ENTER});
}

void StoryScreen::continueStory() {
    if (finished_) return;
    playButtonSound();
    if (currentFrame() >= totalFrames()) {
        finished_ = true;
        continueClick_.remove();
        keys_.stop();
        GameEvent event(std::string(GameEvent::COMPLETE));
        dispatchEvent(event);
        return;
    }
    gotoAndStop(currentFrame() + 1);
}

}  // namespace tw
