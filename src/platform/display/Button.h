// A push button made of four state graphics: up, over (pointer above it), down (pressed
// over it) and hit (the shape that takes the pointer, never drawn; defaults to up).
// The stage switches the state as the pointer moves and shows a hand cursor over it.
// The state shown is the button's only child; the pointer never reaches inside it.
#pragma once

#include <memory>

#include "platform/display/Container.h"

namespace tw {

class Button : public Container {
  public:
    enum class State { Up, Over, Down };

    Button(Ptr up = nullptr, Ptr over = nullptr, Ptr down = nullptr, Ptr hit = nullptr);

    void setUpState(Ptr s);
    void setOverState(Ptr s);
    void setDownState(Ptr s);
    void setHitTestState(Ptr s);
    const Ptr& upState() const { return up_; }
    const Ptr& overState() const { return over_; }
    const Ptr& downState() const { return down_; }
    const Ptr& hitTestState() const { return hit_; }

    State state() const { return state_; }
    // The state graphic shown now (falls back to up when a state has none).
    const Ptr& currentStateGraphic() const;
    // Disabled buttons still dispatch pointer events but stay in the up state and show no
    // hand cursor.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool on) { useHandCursor_ = on; }

    // Pointer state changes, driven by the stage.
    void setPointerState(bool over, bool pressed);

    bool hitTestLocal(Point local, bool shapeFlag) const override;
    std::string className() const override { return "SimpleButton"; }

  private:
    void showState();
    Ptr up_, over_, down_, hit_;
    State state_ = State::Up;
    bool enabled_ = true;
    bool useHandCursor_ = true;
};

}  // namespace tw
