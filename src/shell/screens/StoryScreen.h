// A story told one page per frame of its clip: the first story before the first level
// (asset class "Story1Screen") and the second after the last (asset class "Story2Screen").
// The continue button, or releasing Space anywhere on the stage, turns the page; on the
// last page it reports COMPLETE once and stops listening.
//
// A player who has read it before skips it: the SKIP button, or Escape, reports COMPLETE at
// once from any page. The last page's button says what comes next (PLAY into the first
// level, DONE after the last), not NEXT as the pages before it.
#pragma once

#include <memory>
#include <string>

#include "platform/display/MovieClip.h"
#include "shell/screens/ScreenControls.h"
#include "ui/FocusRing.h"

namespace tw {

class DialogButton;

class StoryScreen : public MovieClip {
  public:
    static constexpr const char* SKIP_BUTTON = "skip_btn";
    static constexpr const char* FINISH_BUTTON = "finish_btn";

    // finishLabel: the last page's button.
    StoryScreen(std::string assetClass, std::string finishLabel);

    // Turns the page, or ends the story on its last page.
    void continueStory();
    // Ends the story from whatever page shows.
    void skip();
    bool finished() const { return finished_; }

    std::string className() const override { return assetClass_; }

  private:
    void finish();
    void showPageButtons();

    std::string assetClass_;
    ChildClick continueClick_;
    ChildClick skipClick_;
    ChildClick finishClick_;
    std::shared_ptr<DialogButton> skipButton_;
    std::shared_ptr<DialogButton> finishButton_;
    StageKeyUp keys_;
    // Space already continues (keys_); the ring takes Enter, and Escape skips.
    FocusRing focus_{*this};
    bool finished_ = false;
};

class Story1Screen : public StoryScreen {
  public:
    Story1Screen() : StoryScreen("Story1Screen", "PLAY") {}
};

class Story2Screen : public StoryScreen {
  public:
    Story2Screen() : StoryScreen("Story2Screen", "DONE") {}
};

}  // namespace tw
