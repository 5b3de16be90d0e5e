// Hud: the layer drawn above a level while it is played. It shows the level number, the
// objective (collectibles left, or the character still to be freed), the key indicator,
// one button per character, the menu (pause) and reset buttons, the pause menu, and the two
// panels that interrupt play: a monster panel the first time a kind of monster is met and a
// character panel when a character is freed. It holds no game rules: the level play tells
// it what to show and hears the player's clicks back through four callbacks.
//
// The HUD is the asset class "HudGraphic" bound to this class, with the named children
// "level_txt", "objective_mc", "key_mc", the five character buttons named after their
// classnames, "menu_btn", "reset_btn", "pause_mc", "monster_mc", "character_mc", "info_mc"
// and "KeymodeMc", which receives the touch buttons (KeyMode).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Model.h"
#include "platform/display/MovieClip.h"
#include "ui/FocusRing.h"

namespace tw {

class Character;
class KeyMode;
class Sprite;

// What the HUD reads from, and asks of, the level play it serves.
class HudHost {
  public:
    virtual ~HudHost() = default;
    virtual int levelIndex() const = 0;
    virtual const std::vector<ModelPtr>& characters() const = 0;
    virtual Character* selectedCharacter() const = 0;
    virtual bool paused() const = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isKeyLevel() const = 0;
    virtual bool hasKeys() const = 0;
};

class Hud : public MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "HudGraphic";
    static constexpr const char* BACK_TO_EDITOR_NAME = "backToEditor_btn";
    static constexpr const char* WATCH_SOLUTION_NAME = "watchSolution_btn";
    // Character button frames.
    static constexpr int BUTTON_SELECTABLE = 1;
    static constexpr int BUTTON_SELECTED = 3;
    static constexpr int BUTTON_UNAVAILABLE = 5;
    static constexpr double PANEL_FADE_MS = 300;
    static const std::vector<std::string>& characterClassnames();

    // What the HUD asks of the advert service: the banner hidden when the HUD is built, a
    // full-screen advert when the pause menu opens. Set once by whoever owns the adverts.
    struct Adverts {
        std::function<void()> hideBanner;
        std::function<void()> showFullScreen;
    };
    static void setAdverts(Adverts adverts);

    Hud();
    ~Hud() override;

    // Binds the HUD to the level play; fromEditor adds the "BACK TO EDITOR" button. The
    // stage the touch buttons listen to is the HUD's own, so add the HUD to it first.
    void init(HudHost& game, bool fromEditor = false);

    std::function<void()> onReset;
    std::function<void()> onQuit;
    std::function<void(const std::string& classname)> onCharacterSelected;
    std::function<void()> onBackToEditor;
    // The pause menu's "Watch solution" button, there only while offered.
    std::function<void()> onWatchSolution;
    void setWatchSolutionOffered(bool offered);
    bool isWatchSolutionOffered() const { return watchSolution_ && watchSolution_->visible(); }

    // Marks the character's button selected; the others that are available go back to
    // selectable. Nothing for a name without a button.
    void selectCharacter(const std::string& classname);

    void showPauseMenu();
    void hidePauseMenu();
    bool isPauseMenuVisible() const;

    void showMonsterPanel(const std::string& classname, std::function<void()> continuation = {});
    // Hides the panel at once, then runs the stored continuation once.
    void hideMonsterPanel();
    bool isMonsterPanelVisible() const;
    void showCharacterInfoPanel(const std::string& classname,
                                std::function<void()> continuation = {});
    void hideCharacterPanel();
    bool isCharacterPanelVisible() const;

    void updateCollectibles(int count, int frame);
    void updateCharacterHelp(const std::string& classname);
    void updateKeys();

    // The touch buttons, made by init.
    KeyMode* keyMode() const { return keyMode_.get(); }
    // "01" for index 0.
    static std::string levelText(int levelIndex);
    // The keys' and the pad's way through the pause menu while it is up; made by init.
    FocusRing* pauseFocus() const { return pauseFocus_.get(); }
    // The pause menu is up and a button of it glows: the player steers the menu.
    bool isPauseMenuSteered() const;
    // The settings dialog opened from the pause menu stands in its place.
    bool isSettingsOverPause() const { return settingsOverPause_; }
    // Shows the pause menu again once the settings over it are gone, if still paused.
    void givePauseMenuBack();

    std::string className() const override { return "Hud"; }

  private:
    void hookButton(const std::shared_ptr<DisplayObject>& button, std::function<void()> action,
                    bool withSound = true);
    void showPanel(const std::string& panelName, const std::string& label);
    void hidePanel(const std::string& panelName, std::function<void()>& continuation);
    bool isVisible(const std::string& childName) const;
    void menuClicked();
    void resumeClicked();
    void characterClicked(const std::string& classname);
    void addBackToEditorButton();
    static std::shared_ptr<Sprite> makeTextButton(const std::string& name, const std::string& text,
                                                  double width, double height);
    static void playButtonSound();

    HudHost* game_ = nullptr;
    bool initialised_ = false;
    std::function<void()> monsterContinuation_;
    std::function<void()> characterContinuation_;
    std::shared_ptr<KeyMode> keyMode_;
    std::shared_ptr<Sprite> backToEditor_;
    std::shared_ptr<Sprite> watchSolution_;
    std::unique_ptr<FocusRing> pauseFocus_;
    std::vector<std::pair<std::weak_ptr<DisplayObject>, ListenerId>> listeners_;
    bool settingsOverPause_ = false;
};

}  // namespace tw
