// Connects GameInput to the display stage: the stage's key, pointer, wheel, activation,
// deactivation, resize and focus events go to GameInput's handlers, and GameInput reads the
// pointer position and hands the keyboard focus back through it.
#pragma once

#include <vector>

#include "game/GameInput.h"
#include "platform/display/Event.h"

namespace tw {

class Stage;

class StageInput final : public InputStage {
  public:
    explicit StageInput(Stage& stage) : stage_(stage) {}
    ~StageInput() override { detachInput(); }
    StageInput(const StageInput&) = delete;
    StageInput& operator=(const StageInput&) = delete;

    void attachInput(bool watchFocus) override;
    void detachInput() override;
    // The stage itself takes the keyboard focus.
    void takeFocus() override;
    double pointerX() const override;
    double pointerY() const override;

    Stage& stage() const { return stage_; }

  private:
    Stage& stage_;
    std::vector<EventDispatcher::ListenerId> listeners_;
};

}  // namespace tw
