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
#include "play/ReplayInput.h"
#include "play/ReplayStore.h"
#include "play/RewindView.h"
#include "render/AvatarRenderer.h"
#include "render/DisplayObjectCameraView.h"
#include "render/GameRenderers.h"
#include "sound/SoundEngine.h"
#include "ui/DBManager.h"
#include "ui/FocusRing.h"
#include "world/Character.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Levels.h"
#include "world/WorldSound.h"

namespace tw {

namespace {

struct CharacterKey {
    const char* key;
    const char* classname;
};

constexpr std::array<CharacterKey, 5> CHARACTER_KEYS = {
    {{"1", "dog"}, {"2", "bigKid"}, {"3", "girlKid"}, {"4", "heavyKid"}, {"5", "nerdKid"}}};

constexpr const char* CHARACTER_OUTPUTS[] = {"onPickedUpCollectible", "onPickedUpKey",
                                             "onDeactivate", "onUnlock"};

// The play's token: false once destroyed, expired once gone.
bool live(const std::weak_ptr<bool>& alive) {
    auto token = alive.lock();
    return token && *token;
}

bool isGone(const Model* model) {
    return !model || model->isDestroyed() || !model->kernel();
}

CharacterRenderer* rendererOf(Character* character) {
    if (!character || !character->renderers()) return nullptr;
    for (const auto& renderer : *character->renderers()) {
        if (auto* r = dynamic_cast<CharacterRenderer*>(renderer.get())) return r;
    }
    return nullptr;
}

struct RewindSettings {
    std::function<bool()> extraButton;
    bool callsBeforeUpdate = false;
};

RewindSettings& rewindSettings() {
    static RewindSettings settings;
    return settings;
}

// Puts the process clock back however a rebuild is left.
class ClockSwap {
  public:
    explicit ClockSwap(std::uint64_t startMs) : previous_(processClock()), manual_(startMs) {
        setProcessClock(&manual_);
    }
    ~ClockSwap() { setProcessClock(&previous_); }
    ClockSwap(const ClockSwap&) = delete;
    ClockSwap& operator=(const ClockSwap&) = delete;
    ManualClock& manual() { return manual_; }

  private:
    Clock& previous_;
    ManualClock manual_;
};

// Sounds nobody hears: neither played nor captioned. The captions are held apart from the
// mute, since a player who plays without sound may still read them.
class Silence {
  public:
    Silence() : wasMuted_(SoundEngine::isMuted()) {
        if (!wasMuted_) SoundEngine::mute();
        SoundEngine::holdCaptions();
    }
    ~Silence() {
        SoundEngine::releaseCaptions();
        if (!wasMuted_) SoundEngine::unMute();
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

  private:
    bool wasMuted_;
};

}  // namespace

void Game::setRewindButton(std::function<bool()> held) {
    rewindSettings().extraButton = std::move(held);
}

void Game::setCallsBeforeUpdate(bool before) {
    rewindSettings().callsBeforeUpdate = before;
}

bool Game::callsBeforeUpdate() {
    return rewindSettings().callsBeforeUpdate;
}

Game::Game() = default;

Game::~Game() {
    *alive_ = false;
    cancelDelayedCalls();
    if (initialised_) {
        destroy();
    } else if (kernel_ && !kernel_->isDestroyed()) {
        kernel_->destroy();
    }
}

void Game::init(Player& player, int levelIndex, ByteBufferPtr editorLevelBytes) {
    const bool fromEditor = editorLevelBytes != nullptr;
    load(player, levelIndex, std::move(editorLevelBytes), fromEditor);
}

void Game::initFromBytes(Player& player, ByteBufferPtr levelBytes, bool fromEditor,
                         int levelIndex) {
    if (!levelBytes) {
        Debug::error("Failed to initialize level.");
        return;
    }
    load(player, levelIndex, std::move(levelBytes), fromEditor);
}

bool Game::load(Player& player, int levelIndex, ByteBufferPtr levelBytes, bool fromEditor) {
    if (initialised_ || kernel_) return false;
    player_ = &player;
    levelIndex_ = levelIndex;
    fromEditor_ = fromEditor;
    // Kept for rebuilding the play; the editor may change its own buffer meanwhile.
    levelBytes_ = levelBytes ? std::make_shared<ByteBuffer>(levelBytes->bytes()) : nullptr;
    // A rebuilt play draws the same chances (the collectibles' pictures) as this one.
    randomAtStart_ = randomSource();
    clockOffset_ = getTimer();
    log_ = ReplayLog{};
    log_.callsBeforeUpdate = callsBeforeUpdate();
    if (!watching_) {
        auto live = std::make_unique<LiveInput>([this] { return this->stage(); }, &log_);
        input_ = std::move(live);
        script_ = nullptr;
    }
    return build(false);
}

bool Game::build(bool rebuilding) {
    Player& player = *player_;
    const int levelIndex = levelIndex_;
    registerGameRenderers();
    kernel_ = std::make_unique<GameKernel>(KERNEL_FPS);
    kernel_->setSpeed(watching_ ? 1.0 : speed_);
    kernel_->modelManager()->profilerOn = true;
    kernel_->renderManager()->profilerOn = true;
    pugi::xml_document config;
    std::string configError;
    if (loadConfigDocument(GAME_CONFIG, config, &configError)) {
        kernel_->init(config);
    } else {
        Debug::warn("The level configuration cannot be read:", configError);
    }

    // First in the kernel, and active before any tile reports to it.
    grid_ = kernel_->create("grid");

    ByteBufferPtr levelBytes =
        levelBytes_ ? std::make_shared<ByteBuffer>(levelBytes_->bytes()) : nullptr;
    if (!restoreLevel(levelIndex, levelBytes)) return false;

    view_ = std::make_shared<RewindView>(VIEW_WIDTH, VIEW_HEIGHT);
    view_->setTo(VIEW_X, VIEW_Y);
    view_->setCameraBounds(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    kernel_->addView(view_);
    Container::addChild(view_);

    characters_ = kernel_->find("character");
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
    hud_->onCharacterSelected = [this, alive](const std::string& classname) {
        if (!live(alive) || watching_) return;
        selectCharacter(classname);
        if (auto* liveInput = dynamic_cast<LiveInput*>(input_.get())) {
            PlayAction command;
            command.kind = PlayAction::Kind::Choose;
            command.classname = classname;
            liveInput->addCommand(std::move(command));
        }
    };
    if (fromEditor_) {
        hud_->onBackToEditor = [this, alive] {
            if (live(alive)) sendEvent(GameEvent::EDIT);
        };
    }
    if (!watching_ && !fromEditor_ && !levelBytes_ && ReplayStore::offersSolution(levelIndex)) {
        // Asked from inside the HUD's own click: the play is rebuilt on the next frame.
        hud_->onWatchSolution = [this, alive] {
            if (live(alive)) watchSolutionAsked_ = true;
        };
        hud_->setWatchSolutionOffered(true);
    }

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

    bool introduced = false;
    if (rebuilding || watching_) {
        // A play run from a log meets the monster its log met, whatever the player has seen.
        if (!log_.introduced.empty()) {
            hud_->showMonsterPanel(log_.introduced, [this, alive] {
                if (live(alive)) start();
            });
            pause();
            introduced = true;
        }
    } else if (!fromEditor_) {
        for (const auto& monster : kernel_->find("monster")) {
            const std::string& classname = monster->classname();
            if (player.seenMonster(classname)) continue;
            player.seeMonster(classname);
            hud_->showMonsterPanel(classname, [this, alive] {
                if (live(alive)) start();
            });
            log_.introduced = classname;
            pause();
            introduced = true;
            break;
        }
    }
    if (!introduced) start();

    installDeveloperHooks();
    initialised_ = true;
    return true;
}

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

void Game::start() {
    if (started_ || !kernel_) return;
    started_ = true;
    for (const auto& model : characters_) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (!character) continue;
        character->addOutputListener("onPickedUpCollectible", {this, "onPickedUpCollectible"},
                                     [this](const InputData& d) { collectiblePickedUp(d); });
        character->addOutputListener("onPickedUpKey", {this, "onPickedUpKey"},
                                     [this](const InputData& d) { keyPickedUp(d); });
        character->addOutputListener("onDeactivate", {this, "onDeactivate"},
                                     [this](const InputData& d) { characterLeft(d); });
        character->addOutputListener("onUnlock", {this, "onUnlock"},
                                     [this](const InputData& d) { characterFreed(d); });
        character->start();
    }
    WorldSound::play("KidTeleportSnd", 0.5);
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
    if (paused_) resume();
}

void Game::update() {
    // A rebuild runs the frame signal, which reaches here again through the shell.
    if (!initialised_ || inFrame_) return;
    if (watching_) {
        updateWatch();
        return;
    }
    if (watchSolutionAsked_) {
        watchSolutionAsked_ = false;
        if (watchSolution()) return;
    }
    if (updateRewind()) return;
    inFrame_ = true;
    playFrame();
    inFrame_ = false;
}

void Game::playFrame() {
    const std::uint64_t now = playTimeMs();
    log_.frames.push_back(now);
    input_->beginFrame(now);
    frameBody();
}

void Game::frameBody() {
    if (!initialised_ || !view_) return;
    view_->sortList = true;
    handleInput();
    if (kernel_ && !kernel_->isDestroyed()) kernel_->update();
}

void Game::destroy() {
    if (watchHoldsCalls_) {
        Caller::resumeAllCalls();
        watchHoldsCalls_ = false;
    }
    if (!initialised_) return;
    removeDeveloperHooks();
    GameInput::destroy();
    cancelDelayedCalls();
    if (hud_ && hud_->keyMode()) hud_->keyMode()->remove();
    if (kernel_) kernel_->destroy();
    if (view_) Container::removeChild(*view_);
    characters_.clear();
    selected_.reset();
    grid_.reset();
    *alive_ = false;
    initialised_ = false;
}

void Game::pause() {
    if (watching_ && !inFrame_) {
        watchPaused_ = true;
        return;
    }
    if (paused_) return;
    // Outside a frame the HUD's menu button or the loss of focus paused: the log says so.
    if (!inFrame_ && started_ && !ended_) {
        if (auto* liveInput = dynamic_cast<LiveInput*>(input_.get())) {
            PlayAction command;
            command.kind = PlayAction::Kind::Pause;
            liveInput->addCommand(std::move(command));
        }
    }
    if (input_) {
        input_->clear();
    } else {
        GameInput::clearInput();
    }
    if (kernel_) kernel_->pause();
    paused_ = true;
}

void Game::resume() {
    if (watching_ && !inFrame_) {
        watchPaused_ = false;
        return;
    }
    if (!paused_) return;
    if (!inFrame_ && started_ && !ended_) {
        if (auto* liveInput = dynamic_cast<LiveInput*>(input_.get())) {
            PlayAction command;
            command.kind = PlayAction::Kind::Resume;
            liveInput->addCommand(std::move(command));
        }
    }
    if (kernel_) kernel_->resume();
    paused_ = false;
}

void Game::showPause() {
    pause();
    if (hud_) hud_->showPauseMenu();
}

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

bool Game::anyCharacterLocked() const {
    return std::any_of(characters_.begin(), characters_.end(), [](const ModelPtr& model) {
        auto* character = dynamic_cast<Character*>(model.get());
        return character && !isGone(character) && character->isLocked;
    });
}

int Game::collectiblesLeft() const {
    // A collectible picked up stays in the kernel, dead, until the end of the kernel step;
    // counting only live ones keeps two pickups before one step from both seeing the other.
    int left = 0;
    for (const auto& model : kernel_->find("collectible")) left += !model->isDead();
    return left;
}

void Game::handleInput() {
    if (DebugTools::initialized() && DebugTools::console().isOpen()) return;
    PlayInput& input = *input_;

    if (ended_) {
        // Once the player steers the dialog with the arrows, A presses what glows there
        // rather than always the first choice.
        if (FocusRing::anyFocusShown()) return;
        if (input.actionKeyOnce()) {
            DBManager::closeAll();
            if (won_) {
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

    if (character->canMove()) {
        if (input.rightKey()) {
            character->moveRight();
        } else if (input.leftKey()) {
            character->moveLeft();
        }
        if (input.upKey()) {
            character->moveUp();
        } else if (input.downKey()) {
            character->moveDown();
        }
    }
    if (!handleCharacterKeys()) return;
    if (input.actionKeyOnce()) {
        if (Character* current = selectedCharacter()) current->performAction();
    }
    if (auto point = input.pointerOnce()) handlePointer(point->x, point->y);
}

bool Game::handleCharacterKeys() {
    std::string pressed;
    for (const auto& entry : CHARACTER_KEYS) {
        if (!input_->keyOnce(GameInput::toKeyCode(entry.key))) continue;
        pressed = entry.classname;
        break;
    }
    if (pressed.empty()) {
        // A step to the previous or next character (X, Z, the HUD's X and Z, the shoulder
        // buttons) stands for the number key of the character it reaches, so both obey the
        // same rules and a log replays either as the key.
        PlayInput::Choices selectable;
        for (const auto& entry : CHARACTER_KEYS) {
            Character* candidate = firstCharacter(entry.classname);
            if (candidate && !candidate->isLocked) {
                selectable.emplace_back(entry.classname, GameInput::toKeyCode(entry.key));
            }
        }
        Character* current = selectedCharacter();
        const std::uint32_t code =
            input_->cycledCharacterKey(selectable, current ? current->classname() : "");
        for (const auto& entry : CHARACTER_KEYS) {
            if (code != 0 && GameInput::toKeyCode(entry.key) == code) pressed = entry.classname;
        }
        if (pressed.empty()) return true;
    }
    Character* chosen = firstCharacter(pressed);
    if (!chosen || chosen == selectedCharacter() || chosen->isLocked) return false;
    switchCharacter(pressed);
    return true;
}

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

void Game::selectCharacter(const std::string& classname) {
    if (auto* renderer = rendererOf(selectedCharacter())) renderer->removeSelect();
    Character* chosen = firstCharacter(classname);
    selected_ = chosen ? chosen->handle() : ModelRef();
    if (auto* renderer = rendererOf(chosen)) renderer->showSelect();
}

void Game::collectiblePickedUp(const InputData& data) {
    const int left = collectiblesLeft();
    const auto* collectible = dynamic_cast<const Collectible*>(data.activator);
    hud_->updateCollectibles(left, collectible ? collectible->frame : 1);
    ++collected_;
    WorldSound::play("Collectible" + std::to_string(std::min(collected_, 4)) + "Snd", 0.5);
    if (!anyCharacterLocked() && left <= 0) end(true);
}

void Game::keyPickedUp(const InputData& /*data*/) {
    WorldSound::play("Collectible0Snd", 0.5);
    hud_->updateKeys();
}

void Game::characterFreed(const InputData& data) {
    if (anyCharacterLocked() || collectiblesLeft() > 0 || !data.caller) return;
    const std::string classname = data.caller->classname();
    if (player_ && !player_->hasUnlockedCharacter(classname)) {
        std::weak_ptr<bool> alive = alive_;
        hud_->showCharacterInfoPanel(classname, [this, alive] {
            if (live(alive)) end(true);
        });
        player_->unlockCharacter(classname);
        pause();
    } else {
        end(true);
    }
}

void Game::characterLeft(const InputData& /*data*/) {
    end(false);
}

void Game::end(bool won) {
    if (ended_) return;
    pause();
    won_ = won;
    input_->clear();
    if (!watching_) GameInput::setOffScreenClickCallback({});
    if (won) {
        for (const auto& model : characters_) {
            auto* character = dynamic_cast<Character*>(model.get());
            if (character && !isGone(character)) character->end();
        }
        WorldSound::play("KidTeleportSnd", 0.5);
    }
    if (watching_) {
        // A watched run shows no dialog and changes no progress; it leaves a moment later.
        ended_ = true;
        watchEndedAt_ = playTimeMs();
        return;
    }
    const bool builtIn = !fromEditor_ && !levelBytes_ && dynamic_cast<LiveInput*>(input_.get());
    if (won) {
        if (builtIn && speed_ == 1.0) ReplayStore::recordWin(levelIndex_, log_);
        later(WIN_DIALOG_DELAY_MS, "winDialog", [this] { showWinDialog(); });
    } else {
        if (builtIn) ReplayStore::recordLoss(levelIndex_);
        later(LOSE_DIALOG_DELAY_MS, "loseDialog", [this] { showLoseDialog(); });
    }
    ended_ = true;
}

void Game::showWinDialog() {
    std::weak_ptr<bool> alive = alive_;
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

void Game::sendEvent(std::string_view type, std::optional<bool> leave) {
    GameInput::destroy();
    // The shell moves on from here; a dialog still waiting to appear would come too late.
    reported_ = true;
    cancelDelayedCalls();
    auto params = std::make_shared<EventParams>();
    if (leave) params->set("leave", *leave);
    GameEvent event{std::string(type), params};
    dispatchEvent(event);
}

void Game::later(std::uint64_t delayMs, const char* name, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    Caller::addCall(delayMs, {this, name}, [this, alive, fn = std::move(fn)] {
        if (!live(alive) || reported_) return;
        fn();
    });
}

void Game::cancelDelayedCalls() {
    for (const char* name : {"selectGlow", "winDialog", "loseDialog"}) {
        Caller::removeCall({this, name});
    }
}

void Game::installDeveloperHooks() {
    if (!DebugTools::initialized()) return;
    tracked_ = std::make_shared<TrackableValues>("[object Game]");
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
    return now > clockOffset_ ? now - clockOffset_ : 0;
}

bool Game::canRewind() const {
    return initialised_ && started_ && !ended_ && !reported_ && !watching_ && !paused_ && hud_ &&
           !hud_->isMonsterPanelVisible() && !hud_->isCharacterPanelVisible();
}

bool Game::rewindHeld() const {
    if (GameInput::actionKey(GameAction::Rewind)) return true;
    const auto& extra = rewindSettings().extraButton;
    return extra && extra();
}

bool Game::updateRewind() {
    if (!rewindHeld() || !canRewind()) {
        rewinding_ = false;
        return false;
    }
    const std::uint64_t now = getTimer();
    if (!rewinding_) {
        // The play stands still from the frame the key goes down.
        rewinding_ = true;
        rewindTarget_ = playTimeMs();
        lastRewindClock_ = now;
        return true;
    }
    const std::uint64_t back = (now - lastRewindClock_) * REWIND_SPEED;
    lastRewindClock_ = now;
    if (back == 0) return true;
    rewindTarget_ = back >= rewindTarget_ ? 0 : rewindTarget_ - back;
    rewindTo(rewindTarget_);
    return true;
}

bool Game::rewindTo(std::uint64_t ms) {
    if (!canRewind()) return false;
    ReplayLog log = log_;
    log.truncate(std::min(ms, playTimeMs()));
    rebuild(std::min(ms, playTimeMs()), std::move(log), false);
    return initialised_;
}

void Game::teardown() {
    removeDeveloperHooks();
    cancelDelayedCalls();
    if (hud_ && hud_->keyMode()) hud_->keyMode()->remove();
    if (kernel_) kernel_->destroy();
    if (view_) Container::removeChild(*view_);
    if (hud_) Container::removeChild(*hud_);
    kernel_.reset();
    view_.reset();
    hud_.reset();
    characters_.clear();
    selected_.reset();
    grid_.reset();
    // Whatever the old play still has waiting (a dialog, a glow) finds its token dead.
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);
    initialised_ = started_ = ended_ = paused_ = won_ = reported_ = false;
    collected_ = 0;
}

void Game::rebuild(std::uint64_t targetMs, ReplayLog log, bool watching) {
    const auto startedAt = std::chrono::steady_clock::now();
    // The rebuilt play's last frame falls on the present, so its delayed calls carry on
    // with the display clock as if it had been played.
    const std::uint64_t realNow = getTimer();
    const std::uint64_t base = realNow >= targetMs ? realNow - targetMs : 0;
    teardown();
    {
        Silence silence;
        ClockSwap clock(base);
        if (randomAtStart_) randomSource() = *randomAtStart_;
        log_ = std::move(log);
        auto script = std::make_unique<ScriptInput>(log_.actions);
        script->onCommand = [this](const PlayAction& command) { applyCommand(command); };
        script_ = script.get();
        input_ = std::move(script);
        clockOffset_ = base;
        inFrame_ = true;
        build(true);
        lastBuildMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt)
                .count();
        const std::size_t count = log_.frames.size();
        std::vector<std::uint64_t> clicks;
        for (const auto& action : log_.actions) {
            if (action.kind == PlayAction::Kind::Click) clicks.push_back(action.ms);
        }
        auto* view = dynamic_cast<RewindView*>(view_.get());
        for (std::size_t n = 0; n < count && initialised_ && !reported_; ++n) {
            if (view) {
                // A click's hit test reads the shapes drawn, and stacked, in the frames
                // before it.
                const std::uint64_t from = log_.frames[n];
                const std::uint64_t to =
                    log_.frames[std::min(n + RewindView::SORT_INTERVAL + 1, count - 1)];
                // An effect plays out, and then ends its model, as it is drawn.
                view->drawing =
                    n + 1 == count || (kernel_ && kernel_->findFirst("effect")) ||
                    std::any_of(clicks.begin(), clicks.end(),
                                [from, to](std::uint64_t ms) { return ms > from && ms <= to; });
            }
            runLogFrame(log_.frames[n], base, clock.manual());
        }
        if (auto* rebuilt = dynamic_cast<RewindView*>(view_.get())) rebuilt->drawing = true;
        inFrame_ = false;
    }
    if (!watching) {
        auto liveInput = std::make_unique<LiveInput>([this] { return this->stage(); }, &log_);
        if (script_) liveInput->setDirections(script_->directions());
        script_ = nullptr;
        input_ = std::move(liveInput);
        if (started_ && !ended_) {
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
    if (Stage* stage = this->stage()) GameInput::init(*stage, true);
    startWatching(std::move(log), WatchEnd::Quit);
    return initialised_;
}

bool Game::canWatchSolution() const {
    return initialised_ && !watching_ && !reported_ && !ended_ && !fromEditor_ && !levelBytes_ &&
           ReplayStore::offersSolution(levelIndex_);
}

bool Game::watchSolution() {
    if (!canWatchSolution()) return false;
    auto log = ReplayStore::solution(levelIndex_);
    if (!log) return false;
    teardown();
    startWatching(std::move(*log), WatchEnd::PlayAgain);
    return initialised_;
}

void Game::startWatching(ReplayLog log, WatchEnd end) {
    watching_ = true;
    watchEnd_ = end;
    watchPaused_ = false;
    watchFrame_ = 0;
    watchEndedAt_ = 0;
    watchLog_ = std::move(log);
    log_ = watchLog_;
    if (randomAtStart_) randomSource() = *randomAtStart_;
    auto script = std::make_unique<ScriptInput>(watchLog_.actions);
    script->onCommand = [this](const PlayAction& command) { applyCommand(command); };
    script_ = script.get();
    input_ = std::move(script);
    clockOffset_ = getTimer();
    lastWatchClock_ = clockOffset_;
    inFrame_ = true;
    build(true);
    inFrame_ = false;
    GameInput::clearInput();
}

void Game::updateWatch() {
    if (watchHoldsCalls_) {
        Caller::resumeAllCalls();
        watchHoldsCalls_ = false;
    }
    const bool pausePressed = GameInput::isKeyDownOnce(GameInput::toKeyCode("p"));
    const bool anyKey = GameInput::keyDownOnce();
    if (pausePressed) {
        watchPaused_ = !watchPaused_;
    } else if (anyKey) {
        leaveWatch();
        return;
    }
    const std::uint64_t now = getTimer();
    if (watchPaused_) {
        clockOffset_ += now - lastWatchClock_;
        lastWatchClock_ = now;
        return;
    }
    lastWatchClock_ = now;
    const std::uint64_t playNow = playTimeMs();
    if (ended_) {
        if (playNow >= watchEndedAt_ + WIN_DIALOG_DELAY_MS) leaveWatch();
        return;
    }
    {
        ClockSwap clock(clockOffset_);
        inFrame_ = true;
        while (initialised_ && !ended_ && !reported_ &&
               watchLog_.frameTime(watchFrame_) <= playNow) {
            const std::uint64_t ms = watchLog_.frameTime(watchFrame_++);
            // After a late display frame (a load, a stall) the run catches up at once; what
            // lies well behind the present is not seen, so it is not heard or captioned
            // either. A frame or two of ordinary jitter is still heard.
            std::optional<Silence> behind;
            if (ms + WATCH_HEARD_BEHIND_MS < playNow) behind.emplace();
            runLogFrame(ms, clockOffset_, clock.manual());
        }
        inFrame_ = false;
    }
    // Between frames, the game's own loop would run this run's delayed calls at the wrong
    // moment for a log made in that loop; they wait for the run's next frame instead.
    if (!watchLog_.callsBeforeUpdate && !Caller::paused()) {
        Caller::pauseAllCalls();
        watchHoldsCalls_ = true;
    }
}

void Game::leaveWatch() {
    if (watchHoldsCalls_) {
        Caller::resumeAllCalls();
        watchHoldsCalls_ = false;
    }
    if (watchEnd_ == WatchEnd::Quit) {
        sendEvent(GameEvent::QUIT);
        return;
    }
    // Back to the level, from its start, played for real.
    teardown();
    watching_ = false;
    script_ = nullptr;
    log_ = ReplayLog{};
    log_.callsBeforeUpdate = callsBeforeUpdate();
    input_ = std::make_unique<LiveInput>([this] { return this->stage(); }, &log_);
    if (randomAtStart_) randomSource() = *randomAtStart_;
    clockOffset_ = getTimer();
    build(true);
    GameInput::clearInput();
}

}  // namespace tw
