/*
 * Runs one play of a level: it builds the kernel, view and HUD, feeds input to the selected
 * character frame by frame, and reports how the play goes as events. Live frames are logged in
 * log_ by time, and a log can be run again through script input under a swapped clock, which is
 * what both rewinding and watching a run do after building the play anew. mode_ says whether the
 * level is being played, rewound or watched, and update() branches on it. load() or initWatching()
 * comes first, once per object, and destroy() ends the play. Callbacks handed to the HUD, the
 * dialogs and the delayed calls hold alive_ weakly, so that those of a dismantled play do nothing.
 */
#include "play/Game.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <pugixml.hpp>
#include <utility>

#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "debug/DebugTracker.h"
#include "engine/Caller.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "game/Player.h"
#include "level/ConfigDocuments.h"
#include "level/Zlib.h"
#include "platform/display/Stage.h"
#include "play/KeyMode.h"
#include "play/LogRun.h"
#include "play/ReplayInput.h"
#include "play/ReplayStore.h"
#include "play/RewindView.h"
#include "render/AvatarRenderer.h"
#include "render/DisplayObjectCameraView.h"
#include "render/GameRenderers.h"
#include "render/GridRenderer.h"
#include "ui/DBManager.h"
#include "ui/FocusRing.h"
#include "world/Character.h"
#include "world/CharacterRoster.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Levels.h"
#include "world/WorldSound.h"

namespace tw {

namespace {

// The number key that selects a character, by its default code.
std::uint32_t numberKeyCode(const CharacterEntry& entry) {
    return GameInput::toKeyCode(std::string(1, entry.numberKey));
}

// The play's token: false once destroyed, expired once gone.
bool live(const std::weak_ptr<bool>& alive) {
    // Both tests are needed: dismantle() sets the value to false while the token still exists, and
    // teardown() then replaces the token, after which lock() yields null.
    auto token = alive.lock();
    return token && *token;
}

// Callers get their models from weak handles or from characters_, either of which can name a model
// that has left the play; one without a kernel counts as gone too.
bool isGone(const Model* model) {
    return !model || model->isDestroyed() || !model->kernel();
}

// Null for a null character, one without renderers, or one with no renderer of this type, so the
// result of a lookup that may fail can be passed straight in.
CharacterRenderer* rendererOf(Character* character) {
    if (!character || !character->renderers()) return nullptr;
    for (const auto& renderer : *character->renderers()) {
        if (auto* r = dynamic_cast<CharacterRenderer*>(renderer.get())) return r;
    }
    return nullptr;
}

}  // namespace

Game::Game() = default;

// The token goes false first, so a callback that fires during the steps below finds the play dead.
// A build that failed leaves a kernel while initialised_ is false; destroy() would return early
// then, so the kernel is destroyed here directly.
Game::~Game() {
    *alive_ = false;
    cancelDelayedCalls();
    if (initialised_) {
        destroy();
    } else if (kernel_ && !kernel_->isDestroyed()) {
        kernel_->destroy();
    }
}

// Here the presence of bytes alone marks the level as the editor's; with null bytes the level is
// fetched by levelIndex. The flag is taken before the pointer is moved away.
void Game::init(Player& player, int levelIndex, ByteBufferPtr editorLevelBytes) {
    const bool fromEditor = editorLevelBytes != nullptr;
    load(player, levelIndex, std::move(editorLevelBytes), fromEditor);
}

// The caller says whether the bytes come from the editor. Null bytes are refused, since load()
// would take them to mean the built-in level of that index.
void Game::initFromBytes(Player& player, ByteBufferPtr levelBytes, bool fromEditor,
                         int levelIndex) {
    if (!levelBytes) {
        Debug::error("Failed to initialize level.");
        return;
    }
    load(player, levelIndex, std::move(levelBytes), fromEditor);
}

// Refuses an object that has been used before: kernel_ stays set after a failed build and after
// destroy(), so a new level needs a new Game.
bool Game::load(Player& player, int levelIndex, ByteBufferPtr levelBytes, bool fromEditor) {
    if (initialised_ || kernel_) return false;
    player_ = &player;
    levelIndex_ = levelIndex;
    fromEditor_ = fromEditor;
    // Kept for rebuilding the play; the editor may change its own buffer meanwhile.
    levelBytes_ = levelBytes ? std::make_shared<ByteBuffer>(levelBytes->bytes()) : nullptr;
    // A rebuilt play draws the same chances (the collectibles' pictures) as this one.
    randomAtStart_ = randomSource();
    // The clock reading at which play time is zero: if the clock says 5000 here, a frame run at
    // 5016 is logged as 16.
    clockOffset_ = getTimer();
    log_ = ReplayLog{};
    // The log carries the order of delayed calls and frame body with it, so that runLogFrame()
    // repeats it even if the settings change later.
    log_.callsBeforeUpdate = settings_.callsBeforeUpdate;
    useLiveInput();
    return build(false);
}

// The kernel gets the speed in build(), so a change made during a play takes effect when the play
// is next built.
void Game::setSettings(PlaySettings settings) {
    settings_ = std::move(settings);
    settings_.speed = PlaySettings::validSpeed(settings_.speed);
}

// Directions held at the end of a replay pass to the live input, so a key kept down through a
// rewind goes on steering. They must be copied before input_ is replaced, because script_ points
// into the object that input_ owns. LiveInput gets the address of the member log_, so it keeps
// writing to the right log after log_ is assigned anew.
void Game::useLiveInput() {
    auto liveInput = std::make_unique<LiveInput>([this] { return this->stage(); }, &log_);
    if (script_) liveInput->setDirections(script_->directions());
    script_ = nullptr;
    input_ = std::move(liveInput);
}

// script_ is a second, non-owning pointer to what input_ owns, kept to reach beginFrame() and
// directions(). Code that replaces input_ has to reset it as well.
void Game::useScriptInput(const ReplayLog& log) {
    auto script = std::make_unique<ScriptInput>(log.actions);
    script->onCommand = [this](const PlayAction& command) { applyCommand(command); };
    script_ = script.get();
    input_ = std::move(script);
}

// The rules are made before the HUD in build(), hence the checks of hud_ in the hooks that only
// refresh a display. When a character is introduced, the win waits in the panel's callback while
// the play is paused, and is dropped if the play is dismantled first.
PlayRules::Hooks Game::rulesHooks() {
    PlayRules::Hooks hooks;
    hooks.collectiblesChanged = [this](int left, int frame) {
        if (hud_) hud_->updateCollectibles(left, frame);
    };
    hooks.keysChanged = [this] {
        if (hud_) hud_->updateKeys();
    };
    hooks.introduceCharacter = [this](const std::string& classname, std::function<void()> win) {
        std::weak_ptr<bool> alive = alive_;
        hud_->showCharacterInfoPanel(classname, [alive, win = std::move(win)] {
            if (live(alive)) win();
        });
        pause();
    };
    hooks.ended = [this](bool won) { onEnded(won); };
    hooks.report = [this](GameEvent& event) { dispatchEvent(event); };
    return hooks;
}

// Small levels would leave most of the window void: the camera frames the rooms instead,
// as large as they fit, with a little void around the outer walls. The window cuts what
// the zoom pushes past its edges, and shows the void's colour where it looks past the grid.
void Game::fitViewToRooms() {
    const auto* grid = dynamic_cast<const Grid*>(grid_.get());
    if (!grid) return;
    Rect rooms = GridRenderer::roomsArea(*grid);
    // Without rooms there is nothing to frame, and the view keeps its plain scale.
    if (rooms.width <= 0 || rooms.height <= 0) return;
    // The margin never reaches past the grid, so that a level that fills it is shown one to
    // one; it is the same on both sides, so that the rooms stay centred.
    const double marginX =
        std::clamp(std::min(rooms.left(), VIEW_WIDTH - rooms.right()), 0.0, FIT_MARGIN);
    // The smaller of the two gaps sets the margin: rooms from y 10 to 500 in a view 550 high leave
    // gaps of 10 and 50, so the margin is 10, or FIT_MARGIN if that is less. Rooms reaching past
    // the view give a negative gap, which becomes 0.
    const double marginY =
        std::clamp(std::min(rooms.top(), VIEW_HEIGHT - rooms.bottom()), 0.0, FIT_MARGIN);
    rooms = Rect{rooms.x - marginX, rooms.y - marginY, rooms.width + 2 * marginX,
                 rooms.height + 2 * marginY};
    view_->fitTo(rooms, MAX_FIT_ZOOM);
    view_->setClipRect(Rect{0, 0, VIEW_WIDTH, VIEW_HEIGHT});
    view_->graphics().beginFill(GridRenderer::VOID_DEEP);
    view_->graphics().drawRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    view_->graphics().endFill();
}

// Makes a whole play from members alone (player, level, bytes, settings, mode and log), which is
// what lets a rewind repeat it. With rebuilding set, the keyboard is not set up again and the
// monster to introduce comes from the log rather than from what the player has seen. On false,
// initialised_ is still false but a kernel may be left behind.
bool Game::build(bool rebuilding) {
    Player& player = *player_;
    const int levelIndex = levelIndex_;
    const bool watching = isWatching();
    registerGameRenderers();
    kernel_ = std::make_unique<GameKernel>(KERNEL_FPS);
    // A watched run goes at speed 1, the one speed at which onEnded() records a win, whatever the
    // player has set.
    kernel_->setSpeed(watching ? 1.0 : settings_.speed);
    kernel_->modelManager()->profilerOn = true;
    kernel_->renderManager()->profilerOn = true;
    // The rules refer to the kernel, so they are made after it and teardown() drops them before
    // it.
    rules_ = std::make_unique<PlayRules>(*kernel_, player_, rulesHooks());
    pugi::xml_document config;
    std::string configError;
    if (loadConfigDocument(GAME_CONFIG, config, &configError)) {
        kernel_->init(config);
    } else {
        Debug::warn("The level configuration cannot be read:", configError);
    }

    // First in the kernel, and active before any tile reports to it.
    grid_ = kernel_->create("grid");

    // The restore works on a copy, so that levelBytes_ stays as loaded for the next rebuild.
    ByteBufferPtr levelBytes =
        levelBytes_ ? std::make_shared<ByteBuffer>(levelBytes_->bytes()) : nullptr;
    if (!restoreLevel(levelIndex, levelBytes)) return false;

    // Made after the restore, because fitViewToRooms() measures the rooms in the grid.
    view_ = std::make_shared<RewindView>(VIEW_WIDTH, VIEW_HEIGHT);
    view_->setTo(VIEW_X, VIEW_Y);
    view_->setCameraBounds(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    fitViewToRooms();
    kernel_->addView(view_);
    Container::addChild(view_);

    characters_ = kernel_->find("character");
    // A model with the target name "start" counts only if it is a character; otherwise the first
    // character found is taken, and a level without characters cannot be played.
    ModelPtr starter = kernel_->findFirstByTargetname("start");
    if (starter && dynamic_cast<Character*>(starter.get())) {
        selected_ = starter;
    } else if (!characters_.empty()) {
        Debug::warn("No starting character specified. Choosing one for you.");
        selected_ = characters_.front();
    } else {
        Debug::error("Level does not contain any characters to play.");
        return false;
    }

    hud_ = std::make_shared<Hud>();
    Container::addChild(hud_);
    hud_->init(*this, fromEditor_);
    std::weak_ptr<bool> alive = alive_;
    hud_->onReset = [this, alive] {
        if (live(alive)) sendEvent(GameEvent::RESET);
    };
    hud_->onQuit = [this, alive] {
        if (live(alive)) sendEvent(GameEvent::QUIT);
    };
    // A click on the HUD is not among the keys that handleInput() reads, so the choice is logged
    // as a command of its own, which applyCommand() carries out in a replay. During a watched run
    // the click is ignored.
    hud_->onCharacterSelected = [this, alive](const std::string& classname) {
        if (!live(alive) || isWatching()) return;
        selectCharacter(classname);
        logCommand(PlayAction::Kind::Choose, classname);
    };
    if (fromEditor_) {
        hud_->onBackToEditor = [this, alive] {
            if (live(alive)) sendEvent(GameEvent::EDIT);
        };
    }
    if (!watching && !fromEditor_ && !levelBytes_ && ReplayStore::offersSolution(levelIndex)) {
        hud_->onWatchSolution = [this, alive] {
            if (!live(alive)) return;
            // Only a request is noted, because watchSolution() tears down the very HUD that is
            // making this call; update() acts on it at the next frame. The flag belongs to
            // Playing, so a click in another mode has no effect.
            if (auto* playing = std::get_if<Playing>(&mode_)) playing->watchSolutionAsked = true;
        };
        hud_->setWatchSolutionOffered(true);
    }

    // The loop runs to the end, so with several locked characters the help is for the last one.
    // Only a level with none locked shows the collectible count instead, with frame 1 if there are
    // no collectibles.
    const Character* lastLocked = nullptr;
    for (const auto& model : characters_) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (character && character->isLocked) lastLocked = character;
    }
    if (lastLocked) {
        hud_->updateCharacterHelp(lastLocked->classname());
    } else {
        const auto collectibles = kernel_->find("collectible");
        const auto* first =
            collectibles.empty() ? nullptr : dynamic_cast<Collectible*>(collectibles.front().get());
        hud_->updateCollectibles(static_cast<int>(collectibles.size()), first ? first->frame : 1);
    }

    // Input goes on before play starts: turning it on forgets the focus-loss callback that
    // starting sets.
    if (rebuilding) {
        // The keyboard stays as it is: the rewind key is still held.
    } else if (Stage* stage = this->stage()) {
        GameInput::init(*stage, true);
    } else {
        Debug::warn("The level play is not on the stage: no keyboard or pointer input.");
    }

    // True when a panel holds the play back: the play is then built but paused, and start() runs
    // from the panel's callback instead of at the end of build().
    bool introduced = false;
    if (rebuilding || watching) {
        // A play run from a log meets the monster its log met, whatever the player has seen.
        if (!log_.introduced.empty()) {
            hud_->showMonsterPanel(log_.introduced, [this, alive] {
                if (live(alive)) start();
            });
            pause();
            introduced = true;
        }
    } else if (!fromEditor_) {
        // At most one panel is shown per play. If two new kinds of monster are in the level, the
        // first is marked as seen and the second waits for a later play.
        for (const auto& monster : kernel_->find("monster")) {
            const std::string& classname = monster->classname();
            if (player.seenMonster(classname)) continue;
            player.seeMonster(classname);
            hud_->showMonsterPanel(classname, [this, alive] {
                if (live(alive)) start();
            });
            // Logged so that a rebuilt or watched play shows the same panel; the log's frames
            // include the time spent on it.
            log_.introduced = classname;
            pause();
            introduced = true;
            break;
        }
    }
    if (!introduced) start();

    installDeveloperHooks();
    // Set last, so that update() stays idle until the play is complete. start() may already have
    // run by now.
    initialised_ = true;
    return true;
}

// Given bytes are restored as they are; without them the level is fetched by its index and has to
// be inflated first.
bool Game::restoreLevel(int levelIndex, const ByteBufferPtr& levelBytes) {
    if (levelBytes) {
        // A level that does not restore is reported rather than played half-built.
        if (!kernel_->restoreFromByteArray(*levelBytes)) {
            Debug::error("Failed to initialize level.", kernel_->lastError());
            return false;
        }
        return true;
    }
    ByteBufferPtr compressed = Levels::getLevel(levelIndex);
    if (!compressed) {
        Debug::error("Failed to retrieve level from level index:", levelIndex);
        return false;
    }
    // Not used by name: what it does depends on its being alive during the call below, so it has
    // to stay declared before it.
    const InflateBudget budget;
    auto bytes = zlibUncompress(compressed->bytes());
    if (!bytes) {
        Debug::error("Failed to initialize level.");
        return false;
    }
    ByteBuffer buffer(std::move(*bytes));
    if (!kernel_->restoreFromByteArray(buffer)) {
        Debug::error("Failed to initialize level.", kernel_->lastError());
        return false;
    }
    return true;
}

// Reached from build() or from the monster panel's callback; started_ makes a second call do
// nothing until teardown() clears it.
void Game::start() {
    if (started_ || !kernel_) return;
    started_ = true;
    rules_->watch(characters_);
    for (const auto& model : characters_) {
        if (auto* character = dynamic_cast<Character*>(model.get())) character->start();
    }
    WorldSound::play("KidTeleportSnd", 0.5);
    // The handle is weak, so a starter destroyed before the delay runs out is passed over.
    later(SELECT_GLOW_DELAY_MS, "selectGlow", [this, chosen = selected_] {
        auto model = chosen.lock();
        if (isGone(model.get())) return;
        if (auto* renderer = rendererOf(dynamic_cast<Character*>(model.get()))) {
            renderer->showSelect();
        }
    });
    std::weak_ptr<bool> alive = alive_;
    GameInput::setOffScreenClickCallback([this, alive] {
        if (live(alive)) showPause();
    });
    // started_ is already true, so a panel closed by its button, outside a frame, logs a Resume,
    // which applyCommand() answers by hiding the panel again. One closed with the action key,
    // inside a frame, logs no command, since handleInput() meets that key again in the replay.
    if (paused_) resume();
}

// Does one display frame's work: the watched run, a requested solution, the rewind or a live
// frame, in that order. The inFrame_ test turns away a nested call, which could otherwise arise
// when runLogFrame() dispatches enterFrame().
void Game::update() {
    if (!initialised_ || inFrame_) return;
    if (auto* watching = std::get_if<Watching>(&mode_)) {
        updateWatch(*watching);
        return;
    }
    if (auto* playing = std::get_if<Playing>(&mode_); playing && playing->watchSolutionAsked) {
        // Cleared before the call, since watchSolution() replaces mode_ and with it the object
        // that playing points to.
        playing->watchSolutionAsked = false;
        if (watchSolution()) return;
    }
    if (updateRewind()) return;
    // Also tells pause() and resume() that the cause lies in the frame's own input, so that they
    // log no command for it.
    inFrame_ = true;
    playFrame();
    inFrame_ = false;
}

// The time that goes into the log is the one the input is given, so a replay can hand the same
// value to the script. Paused frames are logged as well.
void Game::playFrame() {
    const std::uint64_t now = playTimeMs();
    log_.frames.push_back(now);
    input_->beginFrame(now);
    frameBody();
}

// Shared by live and replayed frames, so that both do the same work in the same order. The kernel
// is tested after the input because an event sent from there may lead a listener to destroy the
// play.
void Game::frameBody() {
    if (!initialised_ || !view_) return;
    view_->sortList = true;
    handleInput();
    if (kernel_ && !kernel_->isDestroyed()) kernel_->update();
}

// Ends the play but keeps the kernel, view and HUD objects, which teardown() drops. The developer
// hooks go first because they read the kernel through a bare pointer.
void Game::dismantle() {
    removeDeveloperHooks();
    cancelDelayedCalls();
    if (hud_ && hud_->keyMode()) hud_->keyMode()->remove();
    if (kernel_) kernel_->destroy();
    if (view_) Container::removeChild(*view_);
    characters_.clear();
    selected_.reset();
    grid_.reset();
    // Whatever the play still has waiting (a dialog, a glow) finds its token dead.
    *alive_ = false;
}

// A watched run may be holding back delayed calls, so they are released even when the build had
// failed, hence before the initialised_ test.
void Game::destroy() {
    if (auto* watching = std::get_if<Watching>(&mode_)) watching->run.releaseCalls();
    if (!initialised_) return;
    GameInput::destroy();
    dismantle();
    initialised_ = false;
}

// Clears the way for another build(). The log, input, mode, player and starting random state are
// left for the caller to keep or replace, and GameInput is untouched so that held keys stay held.
// The fresh token belongs to the next play; callbacks of the old one keep finding theirs dead or
// gone.
void Game::teardown() {
    dismantle();
    if (hud_) Container::removeChild(*hud_);
    rules_.reset();
    kernel_.reset();
    view_.reset();
    hud_.reset();
    alive_ = std::make_shared<bool>(true);
    initialised_ = started_ = paused_ = false;
}

// During a replay input_ is a ScriptInput, so the cast fails and a replayed command is not logged
// a second time.
void Game::logCommand(PlayAction::Kind kind, const std::string& classname) {
    if (auto* liveInput = dynamic_cast<LiveInput*>(input_.get())) {
        PlayAction command;
        command.kind = kind;
        command.classname = classname;
        liveInput->addCommand(std::move(command));
    }
}

// In a watched run a pause from outside a frame comes from the viewer and stops the run itself;
// one inside a frame is part of the log and pauses the kernel, as it did in the original play.
void Game::pause() {
    if (auto* watching = std::get_if<Watching>(&mode_); watching && !inFrame_) {
        watching->run.setPaused(true);
        return;
    }
    if (paused_) return;
    // Outside a frame the HUD's menu button or the loss of focus paused: the log says so.
    if (!inFrame_ && started_ && !ended()) logCommand(PlayAction::Kind::Pause);
    if (input_) {
        input_->clear();
    } else {
        GameInput::clearInput();
    }
    if (kernel_) kernel_->pause();
    paused_ = true;
}

// The counterpart of pause(), with the same split between viewer and log. A play that is not
// paused returns before logging, so no stray Resume enters the log.
void Game::resume() {
    if (auto* watching = std::get_if<Watching>(&mode_); watching && !inFrame_) {
        watching->run.setPaused(false);
        return;
    }
    if (!paused_) return;
    if (!inFrame_ && started_ && !ended()) logCommand(PlayAction::Kind::Resume);
    if (kernel_) kernel_->resume();
    paused_ = false;
}

void Game::showPause() {
    pause();
    if (hud_) hud_->showPauseMenu();
}

// Null when nothing is selected or the selected model has gone, so callers test it each time
// rather than keeping the pointer.
Character* Game::selectedCharacter() const {
    auto model = selected_.lock();
    if (isGone(model.get())) return nullptr;
    return dynamic_cast<Character*>(model.get());
}

bool Game::isKeyLevel() const {
    return kernel_ && kernel_->findFirst("key") != nullptr;
}

bool Game::hasKeys() const {
    return kernel_ && !kernel_->keys.empty();
}

Character* Game::firstCharacter(const std::string& classname) const {
    if (!kernel_) return nullptr;
    return dynamic_cast<Character*>(kernel_->findFirst(classname).get());
}

// Goes through the states in which keys mean something else (open console, ended play, panel,
// menu) before those of the character. Each returns when it applies, so one press is not used
// twice in a frame.
void Game::handleInput() {
    if (DebugTools::initialized() && DebugTools::console().isOpen()) return;
    PlayInput& input = *input_;

    if (ended()) {
        // Once the player steers the dialog with the arrows, A presses what glows there
        // rather than always the first choice.
        if (FocusRing::anyFocusShown()) return;
        // Does what the first button of the win or lose dialog does, even before the delayed
        // dialog has appeared.
        if (input.actionKeyOnce()) {
            DBManager::closeAll();
            if (won()) {
                sendEvent(GameEvent::COMPLETE, false);
            } else {
                sendEvent(GameEvent::RESET);
            }
        }
        return;
    }
    if (hud_->isMonsterPanelVisible() || hud_->isCharacterPanelVisible()) {
        if (input.actionKeyOnce()) {
            hud_->hideMonsterPanel();
            hud_->hideCharacterPanel();
        }
        return;
    }
    Character* character = selectedCharacter();
    if (!character) return;
    if (input.keyOnce(GameInput::toKeyCode("r"))) {
        sendEvent(GameEvent::RESET);
        return;
    }
    if (input.keyOnce(GameInput::toKeyCode("p"))) {
        if (!paused_) {
            pause();
            hud_->showPauseMenu();
        } else {
            resume();
            hud_->hidePauseMenu();
        }
        return;
    }
    // Arrows and A that steer the pause menu are the menu's, not a step or an action of
    // the character under it. A menu left alone keeps the paused play's keys as they were.
    if (paused_ && hud_->isPauseMenuSteered()) return;

    // Right goes before left and up before down, but a horizontal and a vertical step may both be
    // tried in one frame. The input hears of a step only if the character really moved, so a
    // blocked key is tried again at the next frame.
    if (character->canMove()) {
        const std::uint64_t stepMs = heldStepMs(*character);
        if (input.rightKey()) {
            if (character->moveRight()) input.stepped(PlayInput::Direction::Right, stepMs);
        } else if (input.leftKey()) {
            if (character->moveLeft()) input.stepped(PlayInput::Direction::Left, stepMs);
        }
        if (input.upKey()) {
            if (character->moveUp()) input.stepped(PlayInput::Direction::Up, stepMs);
        } else if (input.downKey()) {
            if (character->moveDown()) input.stepped(PlayInput::Direction::Down, stepMs);
        }
    }
    // False means that a character was asked for who cannot be taken; the action key and pointer
    // are then left unread in this frame.
    if (!handleCharacterKeys()) return;
    if (input.actionKeyOnce()) {
        // Looked up again, because the lines above may have switched the character.
        if (Character* current = selectedCharacter()) current->performAction();
    }
    if (auto point = input.pointerOnce()) handlePointer(point->x, point->y);
}

std::uint64_t Game::heldStepMs(const Character& character) const {
    // A held key steps as often as the axis lock clears: its time in whole kernel steps,
    // each kernel step one step period of play time.
    const std::uint64_t length = std::max(1u, kernel_->stepLength());
    const auto delay = static_cast<std::uint64_t>(std::max(0, character.moveDelayTime));
    // Rounds up: a delay of 100 with a step length of 30 gives (100 + 29) / 30 = 4 steps, which at
    // a step period of 40 ms makes 160 ms. A delay of zero still takes one step, and the lower
    // bound on the length keeps the division defined.
    const std::uint64_t steps = std::max<std::uint64_t>(1, (delay + length - 1) / length);
    return steps * std::max(1u, kernel_->stepPeriod());
}

// Number keys are tried in roster order and the first one pressed wins. Returns true to let the
// frame go on, with or without a switch, and false if the character asked for is absent, locked or
// already selected.
bool Game::handleCharacterKeys() {
    std::string pressed;
    for (const auto& entry : CHARACTER_ROSTER) {
        if (!input_->keyOnce(numberKeyCode(entry))) continue;
        pressed = entry.classname;
        break;
    }
    if (pressed.empty()) {
        // A step to the previous or next character (X, Z, the HUD's X and Z, the shoulder
        // buttons) stands for the number key of the character it reaches, so both obey the
        // same rules and a log replays either as the key.
        PlayInput::Choices selectable;
        for (const auto& entry : CHARACTER_ROSTER) {
            Character* candidate = firstCharacter(std::string(entry.classname));
            if (candidate && !candidate->isLocked) {
                selectable.emplace_back(entry.classname, numberKeyCode(entry));
            }
        }
        Character* current = selectedCharacter();
        const std::uint32_t code =
            input_->cycledCharacterKey(selectable, current ? current->classname() : "");
        // A code of 0 means no step was asked for; another is turned back into a class through the
        // same numberKeyCode() that made it.
        for (const auto& entry : CHARACTER_ROSTER) {
            if (code != 0 && numberKeyCode(entry) == code) pressed = entry.classname;
        }
        if (pressed.empty()) return true;
    }
    Character* chosen = firstCharacter(pressed);
    if (!chosen || chosen == selectedCharacter() || chosen->isLocked) return false;
    switchCharacter(pressed);
    return true;
}

// Where characters overlap, the one with the highest renderer index is taken. Locked ones are
// passed over, so they do not shield a character behind them.
void Game::handlePointer(double x, double y) {
    if (!kernel_) return;
    Character* best = nullptr;
    int bestIndex = -1;
    for (const auto& model : characters_) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (!character || isGone(character) || character->isLocked) continue;
        CharacterRenderer* renderer = rendererOf(character);
        if (!renderer || !renderer->contains(x, y, true)) continue;
        const int index = kernel_->renderManager()->getRendererIndex(renderer);
        if (!best || index > bestIndex) {
            best = character;
            bestIndex = index;
        }
    }
    if (best && best != selectedCharacter()) switchCharacter(best->classname());
}

void Game::switchCharacter(const std::string& classname) {
    selectCharacter(classname);
    hud_->selectCharacter(classname);
    WorldSound::play("PanelOpenSnd", 0.2);
}

// The old glow has to be removed before selected_ changes, as the old character is found through
// it. A class with no character in the level leaves nothing selected.
void Game::selectCharacter(const std::string& classname) {
    if (auto* renderer = rendererOf(selectedCharacter())) renderer->removeSelect();
    Character* chosen = firstCharacter(classname);
    selected_ = chosen ? chosen->handle() : ModelRef();
    if (auto* renderer = rendererOf(chosen)) renderer->showSelect();
}

void Game::end(bool won) {
    if (rules_) rules_->end(won);
}

void Game::onEnded(bool won) {
    pause();
    input_->clear();
    auto* watching = std::get_if<Watching>(&mode_);
    // From here on a loss of focus must not bring up the pause menu over the end dialog.
    if (!watching) GameInput::setOffScreenClickCallback({});
    if (won) {
        for (const auto& model : characters_) {
            auto* character = dynamic_cast<Character*>(model.get());
            if (character && !isGone(character)) character->end();
        }
        WorldSound::play("KidTeleportSnd", 0.5);
    }
    if (watching) {
        // A watched run shows no dialog and changes no progress; it leaves a moment later.
        watching->run.markEnded(playTimeMs());
        return;
    }
    // Results count only for a level played by index with live input; an ending reached while a
    // log is replayed is not recorded. Losses count at any speed, wins only at speed 1.
    const bool builtIn = !fromEditor_ && !levelBytes_ && dynamic_cast<LiveInput*>(input_.get());
    if (won) {
        if (builtIn && settings_.speed == 1.0) ReplayStore::recordWin(levelIndex_, log_);
        later(WIN_DIALOG_DELAY_MS, "winDialog", [this] { showWinDialog(); });
    } else {
        if (builtIn) ReplayStore::recordLoss(levelIndex_);
        later(LOSE_DIALOG_DELAY_MS, "loseDialog", [this] { showLoseDialog(); });
    }
}

void Game::showWinDialog() {
    std::weak_ptr<bool> alive = alive_;
    // The type is kept as a view until a button is pressed, so it must refer to text that outlives
    // the dialog, as the GameEvent names do. An empty leave means the event says nothing about
    // leaving.
    auto guarded = [this, alive](std::string_view type, std::optional<bool> leave) {
        return [this, alive, type, leave] {
            if (live(alive)) sendEvent(type, leave);
        };
    };
    DBManager::showLevelWin(guarded(GameEvent::COMPLETE, false),
                            guarded(GameEvent::RESET, std::nullopt),
                            guarded(GameEvent::COMPLETE, true));
    WorldSound::play("LevelSuccessSnd");
}

void Game::showLoseDialog() {
    std::weak_ptr<bool> alive = alive_;
    auto guarded = [this, alive](std::string_view type) {
        return [this, alive, type] {
            if (live(alive)) sendEvent(type);
        };
    };
    DBManager::showLevelLose(guarded(GameEvent::RESET), guarded(GameEvent::SKIP),
                             guarded(GameEvent::QUIT), player_ && player_->canSkip());
    WorldSound::play("GameOverSnd");
}

// Input is shut down before the event goes out, so that a listener that starts another play can
// set up input of its own without having it undone here.
void Game::sendEvent(std::string_view type, std::optional<bool> leave) {
    GameInput::destroy();
    // The shell moves on from here; a dialog still waiting to appear would come too late.
    cancelDelayedCalls();
    if (rules_) rules_->report(type, leave);
}

// The call is keyed by this object and the name, which is how it can be cancelled. When it falls
// due it is dropped if the play has been dismantled or has already reported its outcome.
void Game::later(std::uint64_t delayMs, const char* name, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    Caller::addCall(delayMs, {this, name}, [this, alive, fn = std::move(fn)] {
        if (!live(alive) || reported()) return;
        fn();
    });
}

void Game::cancelDelayedCalls() {
    // Each name given to later() has to be listed here, or its call would outlast the play it was
    // made for.
    for (const char* name : {"selectGlow", "winDialog", "loseDialog"}) {
        Caller::removeCall({this, name});
    }
}

void Game::installDeveloperHooks() {
    if (!DebugTools::initialized()) return;
    tracked_ = std::make_shared<TrackableValues>("[object Game]");
    // The readers below keep this bare pointer, so they must be removed before the kernel goes;
    // dismantle() sees to that.
    GameKernel* kernel = kernel_.get();
    tracked_
        ->add("total", [kernel] { return ConsoleValue(double(kernel->modelManager()->total())); })
        .add("totalRenderers",
             [kernel] { return ConsoleValue(double(kernel->renderManager()->totalRenderers())); })
        .add("totalOutputs",
             [kernel] { return ConsoleValue(double(kernel->ioManager()->totalOutputs())); })
        .add("totalInputs",
             [kernel] { return ConsoleValue(double(kernel->ioManager()->totalInputs())); })
        .add("updateTime", [kernel] { return ConsoleValue(kernel->modelManager()->updateTime); })
        .add("renderTime", [kernel] { return ConsoleValue(kernel->renderManager()->renderTime); });
    auto& tracker = DebugTools::tracker();
    for (const char* name :
         {"total", "totalRenderers", "totalOutputs", "totalInputs", "updateTime", "renderTime"}) {
        tracker.track(tracked_, name);
    }
    std::weak_ptr<bool> alive = alive_;
    DebugTools::console().addCommand("td",
                                     [this, alive] {
                                         if (live(alive) && view_) view_->toggleDebugDrawing();
                                     },
                                     {.autoClose = true});
}

void Game::removeDeveloperHooks() {
    if (!tracked_) return;
    if (DebugTools::initialized()) {
        DebugTools::tracker().stopAllTracking();
        DebugTools::console().removeCommand("td");
    }
    tracked_.reset();
}

// ---- Rewind ----

std::uint64_t Game::playTimeMs() const {
    const std::uint64_t now = getTimer();
    // The times are unsigned, so a clock reading of 900 with an offset of 1000 gives 0 rather than
    // wrapping to a huge value.
    return now > clockOffset_ ? now - clockOffset_ : 0;
}

bool Game::canRewind() const {
    return initialised_ && started_ && !ended() && !reported() && !isWatching() && !paused_ &&
           hud_ && !hud_->isMonsterPanelVisible() && !hud_->isCharacterPanelVisible();
}

bool Game::rewindHeld() const {
    if (GameInput::actionKey(GameAction::Rewind)) return true;
    return settings_.rewindButton && settings_.rewindButton();
}

// True means that the control is held and update() must not run a live frame. Letting go, or a
// play that can no longer be rewound, returns to Playing.
bool Game::updateRewind() {
    if (!rewindHeld() || !canRewind()) {
        if (isRewinding()) mode_ = Playing{false};
        return false;
    }
    const std::uint64_t now = getTimer();
    auto* rewinding = std::get_if<Rewinding>(&mode_);
    if (!rewinding) {
        // The play stands still from the frame the control goes down.
        mode_ = Rewinding{RewindHold(playTimeMs(), now)};
        return true;
    }
    // The hold names a time only when a jump is due; in between, the play just waits.
    if (auto target = rewinding->hold.heldAt(now)) rewindTo(*target);
    return true;
}

// A time beyond the present is cut to the present. The log is cut as a copy and handed over,
// because rebuild() replaces log_.
bool Game::rewindTo(std::uint64_t ms) {
    if (!canRewind()) return false;
    ReplayLog log = log_;
    log.truncate(std::min(ms, playTimeMs()));
    rebuild(std::min(ms, playTimeMs()), std::move(log), false);
    return initialised_;
}

// Goes to a moment by playing up to it: the play is torn down, built from its start and run
// through the logged frames without waiting. Afterwards live input appends to the shortened log.
void Game::rebuild(std::uint64_t targetMs, ReplayLog log, bool watching) {
    const auto startedAt = std::chrono::steady_clock::now();
    // The rebuilt play's last frame falls on the present, so its delayed calls carry on
    // with the display clock as if it had been played.
    const std::uint64_t realNow = getTimer();
    // With the clock at 60000 and a target of 12000 the base is 48000: a frame logged at 11990
    // runs at 59990, and play time reads 12000 when live play takes over.
    const std::uint64_t base = realNow >= targetMs ? realNow - targetMs : 0;
    teardown();
    {
        // Silence and the swapped clock last for this block only, so the real clock is back before
        // live input begins.
        Silence silence;
        ClockSwap clock(base);
        // Copied, not moved, so that the next rewind can start from the same state.
        if (randomAtStart_) randomSource() = *randomAtStart_;
        log_ = std::move(log);
        useScriptInput(log_);
        clockOffset_ = base;
        // Covers build() as well as the frames, so that a pause for the monster panel is neither
        // logged nor taken for the viewer's.
        inFrame_ = true;
        build(true);
        lastBuildMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt)
                .count();
        const RebuildDrawing drawing(log_, RewindView::SORT_INTERVAL);
        const std::size_t count = log_.frames.size();
        for (std::size_t n = 0; n < count && initialised_ && !reported(); ++n) {
            // Most of the cost of drawing can be spared in frames nobody sees, so RebuildDrawing
            // picks which are drawn; after the loop drawing is switched on again for live frames.
            if (auto* view = dynamic_cast<RewindView*>(view_.get())) {
                view->drawing = drawing.draws(n, kernel_ && kernel_->findFirst("effect"));
            }
            runLogFrame(log_.frames[n], base, clock.manual());
        }
        if (auto* rebuilt = dynamic_cast<RewindView*>(view_.get())) rebuilt->drawing = true;
        inFrame_ = false;
    }
    if (!watching) {
        useLiveInput();
        if (started_ && !ended()) {
            std::weak_ptr<bool> alive = alive_;
            GameInput::setOffScreenClickCallback([this, alive] {
                if (live(alive)) showPause();
            });
        }
    }
    lastRebuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt)
            .count();
}

// The clock is set first, so that input, delayed calls and kernel all see the logged time.
// beginFrame() comes before the frame body, which reads the script's keys; the log's flag then
// decides the order of calls and body.
void Game::runLogFrame(std::uint64_t ms, std::uint64_t clockBase, ManualClock& clock) {
    clock.set(clockBase + ms);
    if (script_) script_->beginFrame(ms);
    if (log_.callsBeforeUpdate) {
        enterFrame().dispatch();
        frameBody();
    } else {
        frameBody();
        enterFrame().dispatch();
    }
}

// Carries out logged actions that were not keys. It runs inside a frame, so the pause() and
// resume() called here act on the kernel and log nothing.
void Game::applyCommand(const PlayAction& command) {
    if (!initialised_ || !hud_) return;
    switch (command.kind) {
        case PlayAction::Kind::Choose: {
            Character* chosen = firstCharacter(command.classname);
            if (!chosen || chosen->isLocked) return;
            selectCharacter(command.classname);
            hud_->selectCharacter(command.classname);
            break;
        }
        case PlayAction::Kind::Pause:
            pause();
            hud_->showPauseMenu();
            break;
        case PlayAction::Kind::Resume:
            // The continue buttons of the panels and the menu's resume button.
            if (hud_->isMonsterPanelVisible()) {
                hud_->hideMonsterPanel();
            } else if (hud_->isCharacterPanelVisible()) {
                hud_->hideCharacterPanel();
            } else {
                resume();
                hud_->hidePauseMenu();
            }
            break;
        default:
            break;
    }
}

// ---- Watching ----

bool Game::initWatchingBestRun(Player& player, int levelIndex) {
    auto log = ReplayStore::bestRun(levelIndex);
    if (!log) return false;
    return initWatching(player, levelIndex, std::move(*log));
}

bool Game::initWatching(Player& player, int levelIndex, ReplayLog log) {
    if (initialised_ || kernel_) return false;
    player_ = &player;
    levelIndex_ = levelIndex;
    fromEditor_ = false;
    levelBytes_ = nullptr;
    randomAtStart_ = randomSource();
    // Done here because build(true) leaves the keyboard alone.
    if (Stage* stage = this->stage()) GameInput::init(*stage, true);
    startWatching(std::move(log), WatchedRun::End::Quit);
    return initialised_;
}

bool Game::canWatchSolution() const {
    return initialised_ && !isWatching() && !reported() && !ended() && !fromEditor_ &&
           !levelBytes_ && ReplayStore::offersSolution(levelIndex_);
}

bool Game::watchSolution() {
    if (!canWatchSolution()) return false;
    // Fetched before teardown(), so that the current play simply goes on if there is no solution.
    auto log = ReplayStore::solution(levelIndex_);
    if (!log) return false;
    teardown();
    startWatching(std::move(*log), WatchedRun::End::PlayAgain);
    return initialised_;
}

// log_ and mode_ must be set before build(), which takes the monster panel from the one and the
// speed and HUD offers from the other. The run keeps its own copy of the log to time the frames.
void Game::startWatching(ReplayLog log, WatchedRun::End end) {
    log_ = log;
    clockOffset_ = getTimer();
    mode_ = Watching{WatchedRun(std::move(log), end, clockOffset_)};
    if (randomAtStart_) randomSource() = *randomAtStart_;
    useScriptInput(log_);
    inFrame_ = true;
    build(true);
    inFrame_ = false;
    // Otherwise the key press that asked for the run could count as the one that leaves it.
    GameInput::clearInput();
}

// Advances a watched run to the present: P pauses or resumes it, another key leaves it, and
// otherwise the logged frames that have fallen due are run.
void Game::updateWatch(Watching& watching) {
    WatchedRun& run = watching.run;
    run.releaseCalls();
    const bool pausePressed = GameInput::isKeyDownOnce(GameInput::toKeyCode("p"));
    const bool anyKey = GameInput::keyDownOnce();
    if (pausePressed) {
        run.setPaused(!run.paused());
    } else if (anyKey) {
        leaveWatch(watching);
        return;
    }
    // A larger offset sets play time back: at clock 9000 an offset of 4000 gives 5000, and 200
    // more gives 4800.
    clockOffset_ += run.tick(getTimer());
    if (run.paused()) return;
    const std::uint64_t playNow = playTimeMs();
    if (ended()) {
        // leaveWatch() may destroy the run, so nothing here may use it afterwards.
        if (run.leaveDue(playNow, WIN_DIALOG_DELAY_MS)) leaveWatch(watching);
        return;
    }
    {
        ClockSwap clock(clockOffset_);
        inFrame_ = true;
        while (initialised_ && !ended() && !reported()) {
            const auto ms = run.nextFrameDue(playNow);
            if (!ms) break;
            // After a late display frame (a load, a stall) the run catches up at once; what
            // lies well behind the present is not seen, so it is not heard or captioned
            // either. A frame or two of ordinary jitter is still heard.
            std::optional<Silence> behind;
            // Made anew for each frame, so sound returns with the first one close enough to the
            // present.
            if (*ms + WATCH_HEARD_BEHIND_MS < playNow) behind.emplace();
            runLogFrame(*ms, clockOffset_, clock.manual());
        }
        inFrame_ = false;
    }
    // Delayed calls are meant to run at logged times, within runLogFrame(); they are held until
    // the next updateWatch(), or until the run is left or destroyed.
    run.holdCallsUntilNextFrame();
}

void Game::leaveWatch(Watching& watching) {
    watching.run.releaseCalls();
    if (watching.run.end() == WatchedRun::End::Quit) {
        sendEvent(GameEvent::QUIT);
        return;
    }
    // Back to the level, from its start, played for real.
    teardown();
    // This destroys the run that watching refers to, so neither the lines below nor the callers
    // may touch it again.
    mode_ = Playing{false};
    // Cleared before useLiveInput(), so that directions held in the log are not passed on to the
    // player.
    script_ = nullptr;
    log_ = ReplayLog{};
    log_.callsBeforeUpdate = settings_.callsBeforeUpdate;
    useLiveInput();
    if (randomAtStart_) randomSource() = *randomAtStart_;
    clockOffset_ = getTimer();
    // Input is already on, so this counts as a rebuild; the new log names no monster, so play
    // starts at once without a panel.
    build(true);
    GameInput::clearInput();
}

}  // namespace tw
