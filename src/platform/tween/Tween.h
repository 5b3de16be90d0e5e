// Tweens of display properties: position, scale, opacity and the first glow filter's
// opacity, strength and blur. A tween runs on the process clock, updated on each displayed
// frame (tw::enterFrame()); with a ManualClock its values are exact. Starting a tween of a
// property that another tween of the same target is animating takes that property away from
// the older tween (which is dropped, without completion, once it animates nothing).
// A tween holds its target weakly: if the target goes away, the tween is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

class DisplayObject;

enum class Ease { Linear, QuadIn, QuadOut, QuadInOut };

// Eased progress for t in 0..1.
double applyEase(Ease ease, double t);

struct TweenProps {
    // Default member initialisers keep designated initialisers ({.x = 3}) warning-free.
    std::optional<double> x{}, y{}, scaleX{}, scaleY{}, alpha{};
    std::optional<double> glowAlpha{}, glowStrength{}, glowBlurX{}, glowBlurY{};
};

struct TweenOptions {
    Ease ease = Ease::Linear;
    double delayMs = 0;
    // Runs once, after the final values are set and the tween is gone.
    std::function<void()> onComplete{};
};

class Tween {
  public:
    using Id = std::uint64_t;

    // Animates the target from its current values (read when the delay ends) to `props`
    // over durationMs. Throws std::invalid_argument for a null target. A duration of 0 sets
    // the values at the next frame update after the delay.
    static Id to(const std::shared_ptr<DisplayObject>& target, double durationMs, TweenProps props,
                 TweenOptions options = {});
    // Sets `from` at once, then animates to the values the target had before.
    static Id from(const std::shared_ptr<DisplayObject>& target, double durationMs, TweenProps from,
                   TweenOptions options = {});

    // Whether a tween of the target is running (waiting out its delay counts).
    static bool isTweening(const DisplayObject& target);
    // Stops every tween of the target where it is; with `complete`, jumps to the end values
    // and runs the completions.
    static void killTweensOf(const DisplayObject& target, bool complete = false);
    static bool kill(Id id);
    static void killAll();
    static std::size_t count();

    // Advances every tween to the process clock. Runs on tw::enterFrame() by itself.
    static void updateAll();
};

}  // namespace tw
