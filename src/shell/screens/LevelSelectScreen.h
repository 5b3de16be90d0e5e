// The level select: one button per built-in level ("l0" to "l38" in the asset class
// "LevelSelectScreen"), the portraits of the unlocked characters, and the menu and settings
// buttons. init reads the player's progress once to set each button's frame; roll-overs
// read the state at the moment of the pointer event. A click on an unlocked level reports
// PLAY with its zero-based index as "level"; the menu button reports BACK. A level with a
// kept best run gets a small "watch" button at its button's corner, which reports PLAY with
// "level" and "watch" true.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/MovieClip.h"
#include "shell/screens/ScreenControls.h"
#include "ui/FocusRing.h"

namespace tw {

class Ad;
class Player;

class LevelSelectScreen : public MovieClip {
  public:
    // Frames of a level button clip, at rest and under the pointer.
    static constexpr int FRAME_NEW = 1;
    static constexpr int FRAME_NEW_OVER = 2;
    static constexpr int FRAME_SKIPPED = 3;
    static constexpr int FRAME_SKIPPED_OVER = 4;
    static constexpr int FRAME_COMPLETED = 5;
    static constexpr int FRAME_COMPLETED_OVER = 6;
    static constexpr int FRAME_LOCKED = 7;

    // Shows the banner advert of the service, when there is one.
    explicit LevelSelectScreen(Ad* ad = nullptr);
    ~LevelSelectScreen() override;

    // The player must outlive the screen.
    void init(const Player& player);

    // The button clip of a level ("l" + index), or nullptr.
    std::shared_ptr<MovieClip> levelButton(int index) const;
    // The level number shown on a button: index + 1 with at least two digits.
    static std::string levelLabel(int index);
    static int restFrame(int levelState);
    static int overFrame(int levelState);
    // The "watch" button of a level ("watch_l" + index), or nullptr when it has none.
    std::shared_ptr<DisplayObject> watchButton(int index) const;
    static constexpr double WATCH_WIDTH = 40;
    static constexpr double WATCH_HEIGHT = 15;

    // "More levels": the level packs panel while it is open, or nullptr.
    class PacksPanel* packs() const { return packs_.get(); }
    void openPacks();
    void closePacks();

    std::string className() const override { return "LevelSelectScreen"; }

  private:
    struct LevelHooks {
        std::weak_ptr<MovieClip> button;
        int index = 0;
        std::vector<ListenerId> listeners;
    };
    void hookLevel(const std::shared_ptr<MovieClip>& button, int index);
    void addWatchButton(const MovieClip& button, int index);
    void unhookLevels();
    int stateOf(int index) const;

    const Player* player_ = nullptr;
    std::vector<ChildClick> clicks_;
    std::shared_ptr<class PacksPanel> packs_;
    std::shared_ptr<DisplayObject> moreButton_;
    std::vector<LevelHooks> levels_;
    std::vector<std::shared_ptr<DisplayObject>> watchButtons_;
    FocusRing focus_{*this};
};

}  // namespace tw
