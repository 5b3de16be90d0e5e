/*
 * Runs one Game without a display, doing the shell's part itself: it owns the stage, a clock that
 * moves a fixed step per frame, and a timed list of keys, clicks and HUD commands. A start call
 * builds the Game, loads a level and hooks listeners; after that each frame moves the clock,
 * applies the actions due and steps the play. What happens is kept as timed lines, an outcome and
 * a JSON dump. The clock, replay store and log writer are process-wide, so the constructor takes
 * them over, the destructor puts them back, and two instances cannot overlap.
 */
#include "play/HeadlessPlay.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "debug/Debug.h"
#include "engine/Caller.h"
#include "engine/Kernel.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "platform/display/Stage.h"
#include "platform/store/MemoryStore.h"
#include "platform/system/Random.h"
#include "platform/tween/Tween.h"
#include "play/Game.h"
#include "play/Hud.h"
#include "play/ReplayLog.h"
#include "play/ReplayStore.h"
#include "ui/DBManager.h"
#include "world/Character.h"
#include "world/GameClasses.h"
#include "world/GameKernel.h"
#include "world/Monsters.h"
#include "world/Switches.h"

namespace tw {

namespace {

// Returns the pointer by reference so that the constructor and destructor can assign it; null
// means no headless play is running.
HeadlessPlay*& current() {
    static HeadlessPlay* instance = nullptr;
    return instance;
}

// The values of a log line, after its location and level prefix.
std::string logValues(const std::string& line) {
    // The last tab ends the prefix, so "place\tlevel\tbad size \n" gives "bad size"; a line
    // without a tab is kept whole, less its trailing blanks.
    const auto tab = line.rfind('\t');
    std::string values = tab == std::string::npos ? line : line.substr(tab + 1);
    while (!values.empty() && (values.back() == ' ' || values.back() == '\n')) values.pop_back();
    return values;
}

}  // namespace

std::optional<std::uint32_t> HeadlessPlay::keyCodeOf(const std::string& name) {
    return playKeyCode(name);
}

std::vector<PlayAction> HeadlessPlay::parseInputs(const std::string& text) {
    return parsePlayActions(text);
}

// A player who has seen each monster class and unlocked each character the HUD lists. The classes
// are defined first because the loop walks the registered class names.
Player HeadlessPlay::seasonedPlayer() {
    defineGameClasses();
    Player player;
    player.reset();
    for (const auto& classname : Kernel::getAllClassnames()) {
        if (classname == "monster" || Kernel::extendsBaseClassname(classname, "monster")) {
            player.seeMonster(classname);
        }
    }
    for (const auto& classname : Hud::characterClassnames()) player.unlockCharacter(classname);
    return player;
}

// A step of 0 becomes 1, since with no step the time would stand still and runTo would never reach
// its target.
HeadlessPlay::HeadlessPlay(std::uint64_t frameMs) : frameMs_(frameMs == 0 ? 1 : frameMs) {
    // Checked before any process-wide state is touched, so a refused second instance leaves the
    // running one as it was.
    if (current()) throw std::logic_error("Only one headless play may run at a time.");
    current() = this;
    setProcessClock(&clock_);
    // Replays kept during the run go to memory; the store that was in use is held here until the
    // destructor puts it back.
    previousReplays_ = ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME));
    // The floor's tints and any chance in the world repeat from run to run.
    seedRandom(RANDOM_SEED);
    Caller::reset();
    Tween::killAll();
    GameInput::reset();
    DBManager::reset();
    // The writer captures this, so the destructor has to remove it. The last error line is
    // remembered because Game logs a failed load instead of returning a reason; afterStart turns
    // it into error_.
    Debug::setOutputWriter([this](const std::string& line) {
        log_.push_back(line);
        if (line.find("ERROR:") != std::string::npos) lastLogError_ = logValues(line);
    });
    stage_ = std::make_shared<Stage>();
    DBManager::init(*stage_);
}

// Takes things down in dependency order: the game goes while its stage, clock and log writer still
// work, the dialogs before the stage, and the clock last because clock_ is a member that dies with
// this object. Clearing current() then lets another instance start.
HeadlessPlay::~HeadlessPlay() {
    if (game_) {
        game_->destroy();
        stage_->removeChild(*game_);
    }
    game_.reset();
    DBManager::reset();
    GameInput::reset();
    Tween::killAll();
    Caller::reset();
    stage_.reset();
    Debug::setOutputWriter(nullptr);
    ReplayStore::use(std::move(previousReplays_));
    setProcessClock(nullptr);
    current() = nullptr;
}

bool HeadlessPlay::startBuiltIn(int levelIndex, Player player) {
    // One object makes one start: game_ stays set even after a failed load, so a further call
    // returns false.
    if (game_) return false;
    player_ = std::move(player);
    newGame();
    game_->init(player_, levelIndex);
    return afterStart(game_->initialised());
}

bool HeadlessPlay::startBytes(ByteBufferPtr levelBytes, Player player, bool fromEditor) {
    if (game_) return false;
    player_ = std::move(player);
    newGame();
    game_->initFromBytes(player_, std::move(levelBytes), fromEditor, 0);
    return afterStart(game_->initialised());
}

bool HeadlessPlay::startWatching(int levelIndex, Player player, ReplayLog log) {
    if (game_) return false;
    player_ = std::move(player);
    newGame();
    game_->initWatching(player_, levelIndex, std::move(log));
    return afterStart(game_->initialised());
}

// Has to run before the game's init call: settings are read from there on, and the game must
// already be on the stage, where its input listens.
void HeadlessPlay::newGame() {
    game_ = std::make_shared<Game>();
    // Its frames run the delayed calls first, unless told otherwise; a log it makes says so.
    PlaySettings settings;
    settings.callsBeforeUpdate = !gameLoopOrder_;
    game_->setSettings(std::move(settings));
    stage_->addChild(game_);
}

// Listeners are added only once the level has loaded, because an uninitialised game sends no
// events and has no characters worth hooking.
bool HeadlessPlay::afterStart(bool ok) {
    if (!ok) {
        error_ = lastLogError_.empty() ? "the level cannot be played" : lastLogError_;
        return false;
    }
    watchCharacters();
    for (std::string_view type : GameEvent::types()) {
        const std::string name(type);
        game_->addEventListener(name, [this, name](Event&) { note("event " + name); });
    }
    return true;
}

// The {this, tag} pair names each listener. The key's name comes from the activator, while the
// freed or leaving character is the caller; either may be null, which leaves the name empty.
void HeadlessPlay::watchCharacters() {
    for (const auto& model : game_->characters()) {
        model->addOutputListener("onPickedUpCollectible", {this, "collectible"},
                                 [this](const InputData&) { note("picked-up collectible"); });
        model->addOutputListener("onPickedUpKey", {this, "key"}, [this](const InputData& d) {
            const Text& name = d.activator ? d.activator->targetname() : Text();
            note("picked-up key " + name.value_or(""));
        });
        model->addOutputListener("onUnlock", {this, "freed"}, [this](const InputData& d) {
            note("freed " + (d.caller ? d.caller->classname() : std::string()));
        });
        model->addOutputListener("onDeactivate", {this, "left"}, [this](const InputData& d) {
            note("left-level " + (d.caller ? d.caller->classname() : std::string()));
        });
    }
}

void HeadlessPlay::note(const std::string& text) {
    lines_.push_back(std::to_string(timeMs_) + " " + text);
}

void HeadlessPlay::setActions(std::vector<PlayAction> actions) {
    // The stable sort keeps actions with equal times in the order given, so a down and an up at
    // the same ms are not swapped.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const PlayAction& a, const PlayAction& b) { return a.ms < b.ms; });
    actions_ = std::move(actions);
    // Starting from the front again means that actions set mid-run with times already past are all
    // applied in the next frame.
    nextAction_ = 0;
}

void HeadlessPlay::applyActions() {
    // Presses and clicks from the previous frame are released before new input, so they are held
    // for exactly one frame, and the same key pressed in two successive frames gets an up between
    // its downs. The exchange empties the list first, leaving it free for this frame's presses.
    for (const auto& release : std::exchange(pendingReleases_, {})) {
        if (release.kind == PlayAction::Kind::Click) {
            stage_->pointerUp(release.x, release.y);
        } else {
            stage_->keyUp(release.keyCode);
        }
    }
    // An action takes effect in the first frame at or after its time: with 16 ms frames, one at 20
    // ms is applied at 32.
    while (nextAction_ < actions_.size() && actions_[nextAction_].ms <= timeMs_) {
        const PlayAction& action = actions_[nextAction_++];
        switch (action.kind) {
            case PlayAction::Kind::Down:
                stage_->keyDown(action.keyCode);
                break;
            case PlayAction::Kind::Up:
                stage_->keyUp(action.keyCode);
                break;
            case PlayAction::Kind::Press:
                stage_->keyDown(action.keyCode);
                pendingReleases_.push_back(action);
                break;
            case PlayAction::Kind::Click:
                stage_->pointerMove(action.x, action.y);
                stage_->pointerDown(action.x, action.y);
                pendingReleases_.push_back(action);
                break;
            case PlayAction::Kind::Choose:
            case PlayAction::Kind::Pause:
            case PlayAction::Kind::Resume:
                if (game_) game_->applyCommand(action);
                break;
        }
    }
}

// The first frame runs at time 0 without advancing. The clock is set before input and stepping so
// that both see this frame's time.
void HeadlessPlay::frame() {
    if (!firstFrame_) timeMs_ += frameMs_;
    firstFrame_ = false;
    clock_.set(CLOCK_START_MS + timeMs_);
    applyActions();
    if (gameLoopOrder_) {
        if (game_) game_->update();
        enterFrame().dispatch();
        return;
    }
    enterFrame().dispatch();
    if (game_) game_->update();
}

// Call before a start: newGame copies the order into the game's settings, and a later change would
// make frame disagree with what the log records.
void HeadlessPlay::useGameLoopOrder() {
    gameLoopOrder_ = true;
}

// An ended play still runs on until its dialog is up, which for a win comes 2100 ms later, unless
// it has reported to the shell before that. Without a game there is nothing to run.
bool HeadlessPlay::finished() const {
    if (!game_) return true;
    return game_->reported() || (game_->ended() && DBManager::hasDialogBox());
}

void HeadlessPlay::run(std::uint64_t untilMs) {
    while (!finished()) {
        // Stops before a frame that would pass the limit: with 16 ms frames and a limit of 100,
        // the last frame is at 96.
        if (!firstFrame_ && timeMs_ + frameMs_ > untilMs) break;
        frame();
    }
}

// Unlike run, keeps stepping after the play has finished, and runs the frame at time 0 even when
// ms is 0.
void HeadlessPlay::runTo(std::uint64_t ms) {
    while (firstFrame_ || timeMs_ + frameMs_ <= ms) frame();
}

std::string HeadlessPlay::outcome() const {
    if (!game_ || !game_->ended()) return "playing";
    return game_->won() ? "won" : "lost";
}

nlohmann::json HeadlessPlay::dump() const {
    nlohmann::json out;
    out["time_ms"] = timeMs_;
    out["outcome"] = outcome();
    out["collected"] = game_ ? game_->collected() : 0;
    out["keys"] = nlohmann::json::array();
    out["models"] = nlohmann::json::array();
    GameKernel* kernel = game_ ? game_->kernel() : nullptr;
    // With no kernel, or a destroyed one, the dump still has its time, outcome and count, with
    // empty key and model lists.
    if (!kernel || kernel->isDestroyed()) return out;
    for (const auto& key : kernel->keys) out["keys"].push_back(key);
    for (const auto& model : kernel->modelManager()->models()) {
        nlohmann::json entry;
        entry["id"] = model->id();
        entry["classname"] = model->classname();
        if (model->targetname()) entry["targetname"] = *model->targetname();
        if (const auto* prop = dynamic_cast<const Prop*>(model.get())) {
            entry["x"] = prop->x();
            entry["y"] = prop->y();
            entry["rotation"] = prop->rotation();
        }
        // A model gets one isOn at most, with Trigger tried before Triggerable. Fields of other
        // kinds are left out rather than written as null, so readers must test for them.
        if (const auto* trigger = dynamic_cast<const Trigger*>(model.get())) {
            entry["isOn"] = trigger->isOn();
        } else if (const auto* triggerable = dynamic_cast<const Triggerable*>(model.get())) {
            entry["isOn"] = triggerable->isOn();
        }
        if (const auto* character = dynamic_cast<const Character*>(model.get())) {
            entry["isLocked"] = character->isLocked;
        }
        if (const auto* monster = dynamic_cast<const Monster*>(model.get())) {
            entry["isStunned"] = monster->isStunned;
        }
        entry["isDead"] = model->isDead();
        out["models"].push_back(std::move(entry));
    }
    return out;
}

}  // namespace tw
