/*
 * Shows the level buttons as the player's progress allows and turns clicks into GameEvents
 * dispatched on the screen itself. The constructor places the artwork and the fixed buttons; init
 * then reads the Player, sets the level buttons' frames and hooks the unlocked ones, so no level
 * can be chosen before it runs. The hover handlers read that Player again later through a stored
 * pointer, so it must stay alive while the screen is in use. PLAY carries a level index, an index
 * with a watch flag, or a pack folder and file.
 */
#include "shell/screens/LevelSelectScreen.h"

#include <cstdio>

#include "ads/Ad.h"
#include "debug/Debug.h"
#include "game/GameEvent.h"
#include "game/Player.h"
#include "platform/assets/Assets.h"
#include "platform/display/TextField.h"
#include "play/ReplayStore.h"
#include "shell/screens/PacksPanel.h"
#include "ui/DBManager.h"
#include "ui/TextButton.h"

namespace tw {

LevelSelectScreen::LevelSelectScreen(Ad* ad) {
    Assets::populate(*this, "LevelSelectScreen");
    clicks_.emplace_back(*this, "menu_btn", [this] {
        playButtonSound();
        GameEvent event(std::string(GameEvent::BACK));
        dispatchEvent(event);
    });
    clicks_.emplace_back(*this, "settings_btn", [] {
        playButtonSound();
        DBManager::showSettings(playButtonSound);
    });
    // Level packs other people made are one button away, in the title's free corner.
    moreButton_ = makeTextButton("more_btn", "MORE LEVELS", 128, 28, {.fontSize = 12, .corner = 9, .labelY = 6});
    moreButton_->setPosition(640, 28);
    moreButton_->addEventListener(MouseEvent::CLICK, [this](Event&) { openPacks(); });
    addChild(moreButton_);
    // The levels the player may open, each followed by its watch button, then the menu's
    // own buttons.
    focus_.setButtonSource([this] {
        std::vector<std::shared_ptr<DisplayObject>> buttons;
        for (const LevelHooks& hooks : levels_) {
            if (auto button = hooks.button.lock()) buttons.push_back(button);
            // Null for a level without a best run, which then adds just one entry to the ring.
            if (auto watch = watchButton(hooks.index)) buttons.push_back(watch);
        }
        for (const char* name : {"menu_btn", "settings_btn", "more_btn"}) {
            if (auto button = getChildByName(name)) buttons.push_back(button);
        }
        return buttons;
    });
    focus_.setBack([this] {
        if (auto menu = getChildByName("menu_btn")) {
            // Going back is a synthetic click, so it takes the same path as the mouse: the sound,
            // then BACK.
            MouseEvent click(MouseEvent::CLICK, 0, 0);
            menu->dispatchEvent(click);
        }
    });
    if (ad) ad->showads();
}

// The level listeners capture this, so they must be gone before a button that outlives the screen
// can fire them.
LevelSelectScreen::~LevelSelectScreen() {
    unhookLevels();
}

void LevelSelectScreen::openPacks() {
    // One panel at a time: packs_ stays set until closePacks clears it.
    if (packs_) return;
    playButtonSound();
    std::vector<LevelPack> all;
    for (const auto& folder : packFolders()) {
        for (auto& pack : findLevelPacks(folder)) all.push_back(std::move(pack));
    }
    // The screen owns the panel and the panel's callbacks refer back to the screen; a strong
    // pointer here would form a cycle and keep both alive.
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    packs_ = std::make_shared<PacksPanel>(
        std::move(all),
        [weakSelf](const LevelPack& pack, const PackLevel& level) {
            auto self = weakSelf.lock();
            if (!self) return;
            playButtonSound();
            GameEvent event(std::string(GameEvent::PLAY),
                            EventParams::make({{"packFolder", pack.folder.string()},
                                               {"packLevel", level.file}}));
            self->dispatchEvent(event);
        },
        [weakSelf] {
            if (auto self = std::dynamic_pointer_cast<LevelSelectScreen>(weakSelf.lock()))
                self->closePacks();
        });
    addChild(packs_);
}

void LevelSelectScreen::closePacks() {
    if (!packs_) return;
    playButtonSound();
    removeChild(*packs_);
    packs_.reset();
}

std::string LevelSelectScreen::levelLabel(int index) {
    // Turns the zero-based index into a one-based label padded to two digits: 0 gives "01", 9
    // gives "10".
    char text[16];
    std::snprintf(text, sizeof text, "%02d", index + 1);
    return text;
}

int LevelSelectScreen::restFrame(int levelState) {
    switch (levelState) {
        case Player::LEVEL_NEW:
            return FRAME_NEW;
        case Player::LEVEL_SKIPPED:
            return FRAME_SKIPPED;
        case Player::LEVEL_COMPLETED:
            return FRAME_COMPLETED;
        default:
            return FRAME_LOCKED;
    }
}

// Locked, and any unknown state, shares its rest frame, so hovering changes nothing.
int LevelSelectScreen::overFrame(int levelState) {
    switch (levelState) {
        case Player::LEVEL_NEW:
            return FRAME_NEW_OVER;
        case Player::LEVEL_SKIPPED:
            return FRAME_SKIPPED_OVER;
        case Player::LEVEL_COMPLETED:
            return FRAME_COMPLETED_OVER;
        default:
            return FRAME_LOCKED;
    }
}

// The artwork's names count from zero while the labels count from one: index 4 is "l4" but reads
// "05".
std::shared_ptr<MovieClip> LevelSelectScreen::levelButton(int index) const {
    return getChild<MovieClip>("l" + std::to_string(index));
}

int LevelSelectScreen::stateOf(int index) const {
    // Before init there is no player, and every level counts as locked.
    return player_ ? player_->levelState(index) : Player::LEVEL_LOCKED;
}

void LevelSelectScreen::init(const Player& player) {
    player_ = &player;
    // Makes init repeatable: without this, a second call would leave two click listeners on a
    // button and one click would send PLAY twice.
    unhookLevels();
    if (auto characters = getChild<MovieClip>("characters_mc"))
        characters->gotoAndStop(player.charactersUnlocked());
    else
        Debug::error("Screen artwork has no control", "characters_mc");

    for (int index = 0; index < static_cast<int>(Player::TOTAL_LEVELS); ++index) {
        auto button = levelButton(index);
        if (!button) {
            Debug::error("Screen artwork has no level button", "l" + std::to_string(index));
            // A missing button costs only its own level; the rest are still set up.
            continue;
        }
        if (auto label = button->getChild<TextField>("level_txt")) {
            label->setText(levelLabel(index));
            // Keeps the text from becoming the mouse target in place of the button beneath it.
            label->setMouseEnabled(false);
        }
        const int state = stateOf(index);
        button->gotoAndStop(restFrame(state));
        const bool locked = state == Player::LEVEL_LOCKED;
        button->setButtonMode(!locked);
        if (!locked) hookLevel(button, index);
        // Comes after gotoAndStop because the watch button is placed from the level button's size,
        // measured on its rest frame.
        if (!locked && ReplayStore::hasBestRun(index)) addWatchButton(*button, index);
    }
}

std::shared_ptr<DisplayObject> LevelSelectScreen::watchButton(int index) const {
    return getChildByName("watch_l" + std::to_string(index));
}

void LevelSelectScreen::addWatchButton(const MovieClip& button, int index) {
    // A sibling of the level button, not a child, so its click is not also the level's.
    auto watch = makeTextButton("watch_l" + std::to_string(index), "watch", WATCH_WIDTH,
                                WATCH_HEIGHT, {.fontSize = 9, .corner = 6, .labelY = 1});
    // Lines up the bottom right corners: a button at x 100 and 60 wide puts the watch button's
    // right edge at 160.
    watch->setPosition(button.x() + button.width() - WATCH_WIDTH,
                       button.y() + button.height() - WATCH_HEIGHT);
    addChild(watch);
    watch->addEventListener(MouseEvent::CLICK, [this, index](Event&) {
        playButtonSound();
        GameEvent event(std::string(GameEvent::PLAY),
                        EventParams::make({{"level", index}, {"watch", true}}));
        dispatchEvent(event);
    });
    watchButtons_.push_back(std::move(watch));
}

void LevelSelectScreen::hookLevel(const std::shared_ptr<MovieClip>& button, int index) {
    LevelHooks hooks{button, index, {}};
    // The listener is stored on the button itself, so a raw pointer is enough, and a shared one
    // would make the button own itself.
    MovieClip* clip = button.get();
    // The state is looked up at the time of the hover rather than captured, so the frame follows
    // the player's current progress.
    hooks.listeners.push_back(button->addEventListener(
        MouseEvent::ROLL_OVER,
        [this, clip, index](Event&) { clip->gotoAndStop(overFrame(stateOf(index))); }));
    hooks.listeners.push_back(button->addEventListener(
        MouseEvent::ROLL_OUT,
        [this, clip, index](Event&) { clip->gotoAndStop(restFrame(stateOf(index))); }));
    hooks.listeners.push_back(button->addEventListener(MouseEvent::CLICK, [this, index](Event&) {
        playButtonSound();
        GameEvent event(std::string(GameEvent::PLAY), EventParams::make({{"level", index}}));
        dispatchEvent(event);
    }));
    levels_.push_back(std::move(hooks));
}

void LevelSelectScreen::unhookLevels() {
    for (LevelHooks& hooks : levels_) {
        // A button that is already gone took its listeners with it, so there is nothing to remove.
        if (auto button = hooks.button.lock())
            for (ListenerId id : hooks.listeners) button->removeEventListener(id);
    }
    levels_.clear();
    // Watch buttons leave the display list too, because init makes new ones under the same names
    // and a lookup by name could find the old one.
    for (const auto& watch : watchButtons_) removeChild(*watch);
    watchButtons_.clear();
}

}  // namespace tw
