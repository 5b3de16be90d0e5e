// Captions of the sounds being played, at the bottom of the stage: the last few, newest at
// the bottom, each on a dark strip so that it reads over any screen. A caption stays for
// SHOW_MS and then fades out over FADE_MS; the same caption again while it is up is moved
// to the bottom and starts over rather than shown twice. It takes no pointer events.
//
// install() puts one overlay on the stage for the rest of the run, above everything else
// (dialogs included), and feeds it the sound engine's captions; whether the engine sends
// any follows the player's setting in GameSettings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Time.h"
#include "platform/display/Container.h"

namespace tw {

class Stage;
class TextField;

class CaptionOverlay : public Container {
  public:
    static constexpr std::size_t MAX_LINES = 3;
    static constexpr std::uint64_t SHOW_MS = 2500;
    static constexpr std::uint64_t FADE_MS = 500;
    static constexpr double LINE_HEIGHT = 26;
    static constexpr double BOTTOM_MARGIN = 10;

    CaptionOverlay(double stageWidth = 800, double stageHeight = 550);
    ~CaptionOverlay() override;

    void addCaption(const std::string& text);
    // The captions up now, oldest first.
    std::vector<std::string> captions() const;
    // Fades and drops lines by the process clock; runs every frame by itself.
    void update();
    void clear();

    // The overlay on the stage, made on the first call; later calls return the same one.
    static std::shared_ptr<CaptionOverlay> install(Stage& stage);
    static CaptionOverlay* installed();
    // Takes it off the stage and stops listening to the sound engine.
    static void uninstall();

    std::string className() const override { return "CaptionOverlay"; }

  private:
    struct Line {
        std::string text;
        std::uint64_t shownAt = 0;
        std::shared_ptr<Container> strip;
    };
    std::shared_ptr<Container> makeStrip(const std::string& text) const;
    void layout();

    double stageWidth_, stageHeight_;
    std::vector<Line> lines_;
    FrameSignal::Id frame_ = 0;
};

}  // namespace tw
