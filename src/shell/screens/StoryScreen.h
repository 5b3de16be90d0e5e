// A story told one page per frame of its clip: the first story before the first level
// (asset class "Story1Screen") and the second after the last (asset class "Story2Screen").
// The continue button, or releasing Space anywhere on the stage, turns the page; on the
// last page it reports COMPLETE once and stops listening.
#pragma once

#include <string>

#include "platform/display/MovieClip.h"
#include "shell/screens/ScreenControls.h"
#include "ui/FocusRing.h"

namespace tw {

class StoryScreen : public MovieClip {
  public:
    explicit StoryScreen(std::string assetClass);

    // Turns the page, or ends the story on its last page.
    void continueStory();
    bool finished() const { return finished_; }

    std::string className() const override { return assetClass_; }

  private:
    std::string assetClass_;
    ChildClick continueClick_;
    StageKeyUp keys_;
    // Space already continues (keys_); the ring takes Enter.
    FocusRing focus_{*this};
    bool finished_ = false;
};

class Story1Screen : public StoryScreen {
  public:
    Story1Screen() : StoryScreen("Story1Screen") {}
};

class Story2Screen : public StoryScreen {
  public:
    Story2Screen() : StoryScreen("Story2Screen") {}
};

}  // namespace tw
