/*
 * Wires the HUD's buttons to the level play and shows what the play reports. init binds a HudHost
 * and hooks the clicks; pausing and resuming go straight to that host, while reset, quit,
 * character and editor clicks leave through public callbacks, which may be unset. Whether a menu
 * or panel is open is read from the visibility of its named child. The two panels share showPanel
 * and hidePanel, and each stores a continuation to run when it closes. While the settings dialog
 * stands in for the pause menu, settingsOverPause_ records that the menu is owed back.
 */
#include "play/Hud.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "debug/Debug.h"
#include "platform/assets/Assets.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/tween/Tween.h"
#include "play/KeyMode.h"
#include "ui/DBManager.h"
#include "ui/TextButton.h"
#include "world/Character.h"
#include "world/CharacterRoster.h"
#include "world/WorldSound.h"

namespace tw {

namespace {

// One instance serves every Hud in the process. Its functions are empty until setAdverts fills
// them, so callers test each before calling it.
Hud::Adverts& adverts() {
    static Hud::Adverts instance;
    return instance;
}

constexpr double EDITOR_BUTTON_X = 668;
constexpr double EDITOR_BUTTON_Y = 26;
constexpr double EDITOR_BUTTON_WIDTH = 124;
constexpr double EDITOR_BUTTON_HEIGHT = 26;

}  // namespace

const std::vector<std::string>& Hud::characterClassnames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : CHARACTER_ROSTER) out.emplace_back(entry.classname);
        return out;
    }();
    return names;
}

void Hud::setAdverts(Adverts value) {
    adverts() = std::move(value);
}

Hud::Hud() {
    Assets::populate(*this, CLASS_NAME);
}

// The hooked lambdas hold a raw this, so they must come off any button that outlives the HUD.
// Removing the key mode also sends key-ups for the buttons it remembers.
Hud::~Hud() {
    for (auto& [object, id] : listeners_) {
        if (auto o = object.lock()) o->removeEventListener(id);
    }
    if (keyMode_) keyMode_->remove();
}

// Pads to two digits: index 0 gives "01", 9 gives "10" and 99 gives "100". The size test also
// keeps the unsigned subtraction from wrapping for three digits.
std::string Hud::levelText(int levelIndex) {
    std::string text = std::to_string(levelIndex + 1);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

// May run again for another play: the old hooks come off first, so a click does not act twice. The
// editor button, the focus ring and the key mode are made once and kept.
void Hud::init(HudHost& game, bool fromEditor) {
    for (auto& [object, id] : listeners_) {
        if (auto o = object.lock()) o->removeEventListener(id);
    }
    listeners_.clear();
    game_ = &game;
    if (fromEditor && !backToEditor_) addBackToEditorButton();

    if (auto level = getChild<TextField>("level_txt")) level->setText(levelText(game.levelIndex()));

    // Every button starts unavailable with button mode off. The next loop relies on this: button
    // mode already on means that this pass has hooked the button.
    for (const auto& name : characterClassnames()) {
        if (auto button = getChild<MovieClip>(name)) {
            button->gotoAndStop(BUTTON_UNAVAILABLE);
            button->setButtonMode(false);
        }
    }
    for (const auto& model : game.characters()) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (!character) continue;
        auto button = getChild<MovieClip>(character->classname());
        // A second character of the same kind shares the button.
        if (!button || character->isLocked || button->buttonMode()) continue;
        button->gotoAndStop(BUTTON_SELECTABLE);
        button->setButtonMode(true);
        button->setMouseChildren(false);
        // The name is copied into the lambda, so a later click does not depend on the character
        // model still existing.
        const std::string name = character->classname();
        // Hooked without sound because characterClicked plays it itself; otherwise it would sound
        // twice.
        hookButton(
            button, [this, name] { characterClicked(name); }, false);
    }
    // Comes after the loop, which would otherwise set the selected button back to selectable.
    if (Character* selected = game.selectedCharacter()) selectCharacter(selected->classname());

    hookButton(getChildByName("menu_btn"), [this] { menuClicked(); });
    hookButton(getChildByName("reset_btn"), [this] {
        if (onReset) onReset();
    });
    if (auto pauseMenu = getChild<Container>("pause_mc")) {
        hookButton(pauseMenu->getChildByName("resume_btn"), [this] {
            if (isPauseMenuVisible()) resumeClicked();
        });
        hookButton(pauseMenu->getChildByName("reset_btn"), [this] {
            if (isPauseMenuVisible() && onReset) onReset();
        });
        hookButton(pauseMenu->getChildByName("settings_btn"), [this] {
            if (!isPauseMenuVisible()) return;
            // The settings take the pause menu's place rather than stacking on it, and
            // give it back when they close, if the play is still paused.
            auto menu = getChild<Container>("pause_mc");
            // The menu is hidden and the flag set before the dialog is asked for, so that
            // givePauseMenuBack finds the flag however early the dialog closes.
            menu->setVisible(false);
            settingsOverPause_ = true;
            // The dialog may outlive the HUD, so its callbacks hold the HUD weakly and do nothing
            // once it is gone.
            std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
            auto giveBack = [weakSelf] {
                if (auto self = std::static_pointer_cast<Hud>(weakSelf.lock()))
                    self->givePauseMenuBack();
            };
            // One closing can reach giveBack twice, from this callback and from the removal
            // listener below. The first call clears settingsOverPause_, and the second then
            // returns at once.
            auto dialog = DBManager::showSettings([giveBack] {
                playButtonSound();
                giveBack();
            });
            // However the dialog goes (its DONE, Escape, or all dialogs closed at once).
            auto graphic = dialog ? dialog->graphic() : nullptr;
            // With no graphic there is no removal to listen for, so the menu comes back at once
            // instead of staying hidden.
            if (!graphic) {
                givePauseMenuBack();
                return;
            }
            // Held weakly because the listener is stored on the graphic itself; a shared pointer
            // there would keep the graphic alive. The target test ignores events that concern
            // another object.
            std::weak_ptr<DisplayObject> weakGraphic = graphic;
            graphic->addEventListener(Event::REMOVED_FROM_STAGE,
                                      [weakGraphic, giveBack](Event& event) {
                                          if (event.targetObject() == weakGraphic.lock().get())
                                              giveBack();
                                      });
        });
        hookButton(pauseMenu->getChildByName("quit_btn"), [this] {
            if (isPauseMenuVisible() && onQuit) onQuit();
        });
        if (!pauseFocus_) {
            // Only while the menu is up: in play the arrows are the characters'.
            pauseFocus_ = std::make_unique<FocusRing>(*pauseMenu);
            pauseFocus_->setActiveWhen([this] { return isPauseMenuVisible(); });
            // Its buttons stand in a column: Left and Right do not start steering it, so
            // a paused play keeps them until Up or Down does.
            pauseFocus_->setVerticalOnly(true);
            std::weak_ptr<Container> menu = pauseMenu;
            // The named buttons come first, in the order they are listed, whatever order
            // clickablesIn gives. Anything else it finds follows, and a button already in the list
            // is not added again.
            pauseFocus_->setButtonSource([menu] {
                std::vector<std::shared_ptr<DisplayObject>> buttons;
                auto held = menu.lock();
                if (!held) return buttons;
                for (const char* name : {"resume_btn", "reset_btn", "settings_btn", "quit_btn"}) {
                    if (auto button = held->getChildByName(name)) buttons.push_back(button);
                }
                for (auto& other : FocusRing::clickablesIn(*held)) {
                    if (std::find(buttons.begin(), buttons.end(), other) == buttons.end())
                        buttons.push_back(std::move(other));
                }
                return buttons;
            });
            // Going back is sent as a click on the resume button, so it takes the same path as the
            // mouse, with the same sound and visibility check.
            pauseFocus_->setBack([menu] {
                auto held = menu.lock();
                auto resume = held ? held->getChildByName("resume_btn") : nullptr;
                if (!resume) return;
                MouseEvent click(MouseEvent::CLICK, 0, 0);
                resume->dispatchEvent(click);
            });
        }
    }
    if (auto panel = getChild<Container>("monster_mc")) {
        hookButton(panel->getChildByName("continue_btn"), [this] {
            if (isMonsterPanelVisible()) hideMonsterPanel();
        });
    }
    if (auto panel = getChild<Container>("character_mc")) {
        hookButton(panel->getChildByName("continue_btn"), [this] {
            if (isCharacterPanelVisible()) hideCharacterPanel();
        });
    }
    for (const char* name : {"pause_mc", "monster_mc", "character_mc", "info_mc"}) {
        if (auto child = getChildByName(name)) child->setVisible(false);
    }
    // The info child takes no mouse input, nor do its children, so it does not catch clicks while
    // it is shown.
    if (auto info = getChild<Container>("info_mc")) {
        info->setMouseEnabled(false);
        info->setMouseChildren(false);
    }

    updateKeys();
    if (adverts().hideBanner) adverts().hideBanner();

    // Needs the stage, so the HUD must be on it by now. If it is not, keyMode_ stays null and a
    // later init tries again.
    if (!keyMode_) {
        if (Stage* stage = this->stage()) {
            keyMode_ = std::make_shared<KeyMode>(*stage);
            if (auto holder = getChild<Container>("KeymodeMc")) {
                holder->addChild(keyMode_);
            } else {
                addChild(keyMode_);
            }
        } else {
            Debug::warn("The HUD is not on the stage: no touch buttons.");
        }
    }
    initialised_ = true;
}

// Adds a click listener and records it, so that init and the destructor can take it off. The
// button is held weakly, so the record does not keep it alive. A null button is ignored, which
// lets callers pass a lookup result unchecked.
void Hud::hookButton(const std::shared_ptr<DisplayObject>& button, std::function<void()> action,
                     bool withSound) {
    if (!button) return;
    const ListenerId id = button->addEventListener(MouseEvent::CLICK,
                                                   [action = std::move(action), withSound](Event&) {
                                                       if (withSound) playButtonSound();
                                                       action();
                                                   });
    listeners_.emplace_back(button, id);
}

void Hud::playButtonSound() {
    WorldSound::play("ButtonSnd", 0.2);
}

void Hud::selectCharacter(const std::string& classname) {
    auto chosen = getChild<MovieClip>(classname);
    if (!chosen) return;
    for (const auto& name : characterClassnames()) {
        auto button = getChild<MovieClip>(name);
        // Frames below 4 cover selectable (1) and selected (3) but not unavailable (5). With
        // buttons at 3, 1 and 5 and the second one chosen, they end at 1, 3 and 5.
        if (button && button->currentFrame() < 4) button->gotoAndStop(BUTTON_SELECTABLE);
    }
    chosen->gotoAndStop(BUTTON_SELECTED);
}

void Hud::characterClicked(const std::string& classname) {
    playButtonSound();
    selectCharacter(classname);
    // Told last, so the button already shows the selection when the play hears of it.
    if (onCharacterSelected) onCharacterSelected(classname);
}

// Goes by the host's paused state, not by the menu's visibility. With the settings over the menu
// the play is still paused, so a click here resumes it, and hidePauseMenu cancels the menu's
// return.
void Hud::menuClicked() {
    if (!game_) return;
    if (!game_->paused()) {
        // Showing the menu closes any open panel and runs its continuation. Pausing after that
        // means that a continuation which resumes the play cannot undo this pause.
        showPauseMenu();
        game_->pause();
    } else {
        hidePauseMenu();
        game_->resume();
    }
}

void Hud::resumeClicked() {
    if (game_ && game_->paused()) game_->resume();
    hidePauseMenu();
}

// A child that does not exist counts as hidden.
bool Hud::isVisible(const std::string& childName) const {
    auto child = getChildByName(childName);
    return child && child->visible();
}

bool Hud::isPauseMenuVisible() const {
    return isVisible("pause_mc");
}
bool Hud::isPauseMenuSteered() const {
    // The settings opened from the menu steer with the same keys.
    if (settingsOverPause_) return true;
    return pauseFocus_ && isPauseMenuVisible() && pauseFocus_->focused();
}
bool Hud::isMonsterPanelVisible() const {
    return isVisible("monster_mc");
}
bool Hud::isCharacterPanelVisible() const {
    return isVisible("character_mc");
}

void Hud::showPauseMenu() {
    if (auto menu = getChildByName("pause_mc")) {
        menu->setVisible(true);
        menu->setAlpha(0);
        Tween::to(menu, PANEL_FADE_MS, {.alpha = 1});
    }
    // Closed through their own methods rather than just hidden, so the stored continuations still
    // run.
    if (isMonsterPanelVisible()) hideMonsterPanel();
    if (isCharacterPanelVisible()) hideCharacterPanel();
    WorldSound::play("PanelOpenSnd", 0.2);
    if (adverts().showFullScreen) adverts().showFullScreen();
}

// Works once per opening of the settings, since the exchange clears the flag. It does nothing if
// the play was resumed meanwhile. The menu returns at full alpha, without a second fade.
void Hud::givePauseMenuBack() {
    if (!std::exchange(settingsOverPause_, false)) return;
    if (!game_ || !game_->paused()) return;
    if (auto menu = getChildByName("pause_mc")) {
        menu->setAlpha(1);
        menu->setVisible(true);
    }
}

void Hud::hidePauseMenu() {
    if (auto menu = getChildByName("pause_mc")) {
        // Stops a fade still under way, so it does not go on changing the alpha of a hidden menu.
        Tween::killTweensOf(*menu);
        menu->setVisible(false);
    }
    // Opened again, it starts as a mouse player finds it.
    if (pauseFocus_) pauseFocus_->clearFocus();
    // Resumed under the settings: they close onto the play, not onto the menu.
    settingsOverPause_ = false;
}

// The label is a frame label, here the classname, which picks the picture for that kind. The panel
// starts at alpha 0 and fades in over PANEL_FADE_MS.
void Hud::showPanel(const std::string& panelName, const std::string& label) {
    auto panel = getChild<MovieClip>(panelName);
    if (!panel) return;
    panel->gotoAndStop(label);
    panel->setVisible(true);
    panel->setAlpha(0);
    Tween::to(panel, PANEL_FADE_MS, {.alpha = 1});
}

// Takes the continuation by reference so that the member itself is emptied. The panel is hidden
// before the call, so a panel which the continuation opens stays open.
void Hud::hidePanel(const std::string& panelName, std::function<void()>& continuation) {
    if (auto panel = getChildByName(panelName)) {
        Tween::killTweensOf(*panel);
        panel->setVisible(false);
    }
    // Taken out before it runs: the continuation may show a panel again.
    if (auto run = std::exchange(continuation, nullptr)) run();
}

void Hud::showMonsterPanel(const std::string& classname, std::function<void()> continuation) {
    showPanel("monster_mc", classname);
    monsterContinuation_ = std::move(continuation);
    WorldSound::play("PanelOpenSnd", 0.2);
}

void Hud::hideMonsterPanel() {
    hidePanel("monster_mc", monsterContinuation_);
}

void Hud::showCharacterInfoPanel(const std::string& classname, std::function<void()> continuation) {
    showPanel("character_mc", classname);
    characterContinuation_ = std::move(continuation);
    WorldSound::play("PanelOpenSnd", 0.2);
}

void Hud::hideCharacterPanel() {
    hidePanel("character_mc", characterContinuation_);
}

void Hud::updateCollectibles(int count, int frame) {
    auto objective = getChild<MovieClip>("objective_mc");
    if (!objective) return;
    // Frame 1 is the collectibles view and frame 2 the character view. The frame is set before the
    // lookups because a child may exist on one frame only.
    objective->gotoAndStop(1);
    if (auto left = objective->getChild<TextField>("totalLeft_txt")) {
        left->setText(std::to_string(count));
    }
    if (auto picture = objective->getChild<MovieClip>("collectible_mc"))
        picture->gotoAndStop(frame);
}

void Hud::updateCharacterHelp(const std::string& classname) {
    auto objective = getChild<MovieClip>("objective_mc");
    if (!objective) return;
    objective->gotoAndStop(2);
    if (auto picture = objective->getChild<MovieClip>("character_mc")) {
        picture->gotoAndStop(classname);
    }
}

// Does nothing before init has bound a host. The indicator shows on key levels only; frame 2 means
// keys are held, frame 1 none.
void Hud::updateKeys() {
    auto key = getChild<MovieClip>("key_mc");
    if (!key || !game_) return;
    key->setVisible(game_->isKeyLevel());
    key->gotoAndStop(game_->hasKeys() ? 2 : 1);
}

std::shared_ptr<Sprite> Hud::makeTextButton(const std::string& name, const std::string& text,
                                            double width, double height) {
    // The tw:: is needed: without it the name would find this member first, and the call would
    // recurse without end.
    return tw::makeTextButton(name, text, width, height);
}

// The button is made at the first offer and afterwards only shown or hidden. Its listener is not
// in listeners_, so a repeated init leaves it working.
void Hud::setWatchSolutionOffered(bool offered) {
    if (!offered) {
        if (watchSolution_) watchSolution_->setVisible(false);
        return;
    }
    if (!watchSolution_) {
        auto menu = getChild<Container>("pause_mc");
        if (!menu) return;
        watchSolution_ = makeTextButton(WATCH_SOLUTION_NAME, "Watch solution", EDITOR_BUTTON_WIDTH,
                                        EDITOR_BUTTON_HEIGHT);
        // Under the menu's last button, quit.
        double x = 0, y = 0;
        if (auto quit = menu->getChildByName("quit_btn")) {
            // Centres the button under quit with a gap of 10. With quit at x 50, y 200, 100 wide
            // and 30 high, it lands at x 38, y 240.
            x = quit->x() + (quit->width() - EDITOR_BUTTON_WIDTH) / 2;
            y = quit->y() + quit->height() + 10;
        }
        watchSolution_->setPosition(x, y);
        menu->addChild(watchSolution_);
        watchSolution_->addEventListener(MouseEvent::CLICK, [this](Event&) {
            // Being a child of the menu, the button can still be visible itself while the menu is
            // hidden, so both are checked.
            if (!isPauseMenuVisible() || !isWatchSolutionOffered()) return;
            playButtonSound();
            if (onWatchSolution) onWatchSolution();
        });
    }
    watchSolution_->setVisible(true);
}

// Its listener is also kept out of listeners_, so the button survives a repeated init, which does
// not add a second one.
void Hud::addBackToEditorButton() {
    auto button = makeTextButton(BACK_TO_EDITOR_NAME, "BACK TO EDITOR", EDITOR_BUTTON_WIDTH,
                                 EDITOR_BUTTON_HEIGHT);
    button->setPosition(EDITOR_BUTTON_X, EDITOR_BUTTON_Y);
    addChild(button);
    backToEditor_ = button;
    button->addEventListener(MouseEvent::CLICK, [this](Event&) {
        if (onBackToEditor) onBackToEditor();
    });
}

}  // namespace tw
