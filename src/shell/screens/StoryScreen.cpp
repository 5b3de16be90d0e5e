/*
 * Turns the pages of a clip and funnels every way of leaving it into finish(). Clicks and keys
 * lead to continueStory() or skip(), and both return at once when finished_ is set. The clip's
 * current frame is the only record of the page, so showPageButtons() has to follow each change of
 * frame.
 */
#include "shell/screens/StoryScreen.h"

#include "game/GameEvent.h"
#include "platform/KeyCodes.h"
#include "platform/assets/Assets.h"
#include "ui/ControlsDB.h"

namespace tw {

namespace {

// The artwork's continue button: 150 by 42 from its top-left corner. The last page's
// button takes its place and size.
constexpr double CONTINUE_WIDTH = 150;
constexpr double CONTINUE_HEIGHT = 42;
// SKIP sits in the top right corner, inside the page's frame.
constexpr double SKIP_X = 724;
constexpr double SKIP_Y = 46;
constexpr double SKIP_WIDTH = 86;
constexpr double SKIP_HEIGHT = 30;

}  // namespace

StoryScreen::StoryScreen(std::string assetClass, std::string finishLabel)
    : assetClass_(std::move(assetClass)), keys_(*this, [this](std::uint32_t keyCode) {
          if (keyCode == KeyCode::SPACE) continueStory();
      }) {
    Assets::populate(*this, assetClass_);
    gotoAndStop(1);
    continueClick_ = ChildClick(*this, "continue_btn", [this] { continueStory(); });

    skipButton_ = std::make_shared<DialogButton>("SKIP", SKIP_WIDTH, SKIP_HEIGHT,
                                                 DialogButton::Tone::Grey, 13);
    skipButton_->setName(SKIP_BUTTON);
    skipButton_->setPosition(SKIP_X, SKIP_Y);
    addChild(skipButton_);
    skipClick_ = ChildClick(*this, SKIP_BUTTON, [this] { skip(); });

    finishButton_ = std::make_shared<DialogButton>(std::move(finishLabel), CONTINUE_WIDTH,
                                                   CONTINUE_HEIGHT, DialogButton::Tone::Green, 16);
    finishButton_->setName(FINISH_BUTTON);
    if (auto art = getChildByName("continue_btn")) {
        // The art's position is its top-left corner, so half the size is added to reach the
        // centre: art at (100, 200) puts the button at (175, 221).
        finishButton_->setPosition(art->x() + CONTINUE_WIDTH / 2, art->y() + CONTINUE_HEIGHT / 2);
    }
    addChild(finishButton_);
    finishClick_ = ChildClick(*this, FINISH_BUTTON, [this] { continueStory(); });

    focus_.addButton(getChildByName("continue_btn"));
    focus_.addButton(finishButton_);
    focus_.addButton(skipButton_);
    focus_.setPressKeys({KeyCode::ENTER});
    focus_.setBack([this] { skip(); });
    // The opening page needs this too: a clip of a single frame shows the finish button at once.
    showPageButtons();
}

void StoryScreen::showPageButtons() {
    const bool last = currentFrame() >= totalFrames();
    if (auto art = getChildByName("continue_btn")) art->setVisible(!last);
    finishButton_->setVisible(last);
    skipButton_->setVisible(!last);
}

void StoryScreen::continueStory() {
    if (finished_) return;
    playButtonSound();
    // Tested before the turn: of 3 frames, a press on page 2 shows page 3, and a press on page 3
    // ends the story.
    if (currentFrame() >= totalFrames()) {
        finish();
        return;
    }
    gotoAndStop(currentFrame() + 1);
    showPageButtons();
}

void StoryScreen::skip() {
    if (finished_) return;
    playButtonSound();
    finish();
}

void StoryScreen::finish() {
    // Set before the event goes out, so a listener that calls continueStory() or skip() from its
    // handler cannot end the story twice.
    finished_ = true;
    continueClick_.remove();
    skipClick_.remove();
    finishClick_.remove();
    keys_.stop();
    GameEvent event(std::string(GameEvent::COMPLETE));
    dispatchEvent(event);
}

}  // namespace tw
