// The end screen after the second story. Its continue button, or releasing Space anywhere
// on the stage, reports COMPLETE, every time it is pressed; the shell then goes back to
// the main menu.
#pragma once

#include <string>

#include "platform/display/MovieClip.h"
#include "shell/screens/ScreenControls.h"
#include "ui/FocusRing.h"

namespace tw {

class Ad;

class EndScreen : public MovieClip {
  public:
    // Shows the banner advert of the service, when there is one.
    explicit EndScreen(Ad* ad = nullptr);

    void continueEnd();

    std::string className() const override { return "EndScreen"; }

  private:
    ChildClick continueClick_;
    StageKeyUp keys_;
    // Space already continues (keys_); the ring takes Enter.
    FocusRing focus_{*this};
};

}  // namespace tw
