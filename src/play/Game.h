// Game: one play of one level. It builds a fresh game kernel with the level play's
// configuration, restores the level (a built-in one by index, or level bytes handed over),
// shows it in a camera view with the HUD beside it, turns keys and clicks into steps,
// actions and character switches, and shows the win or loss dialog after a short pause.
// What wins and loses, and the GameEvent the shell hears, is PlayRules'. The shell listens
// for those events, ticks the play once per displayed frame (update) and destroys it when
// it moves on.
//
// Delayed calls of the play (the selection glow, the dialogs) do nothing once the play has
// been destroyed or has reported to the shell.
//
// The play is in one of three modes, each with its own state: played live, rewinding, or
// watching a run. Rewind and watched runs rest on the play being deterministic: it logs
// the play time of every frame and the input it read (ReplayLog). Rewinding rebuilds the
// play from the level's start and runs the log again on a manual clock (Rewind); a watched
// run plays a log with no keyboard at all (WatchedRun).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Bundle.h"
#include "engine/Model.h"
#include "platform/ByteBuffer.h"
#include "platform/Time.h"
#include "platform/display/Container.h"
#include "platform/system/Random.h"
#include "play/Hud.h"
#include "play/PlayRules.h"
#include "play/PlaySettings.h"
#include "play/ReplayLog.h"
#include "play/Rewind.h"
#include "play/WatchedRun.h"
#include "world/PlayField.h"

namespace tw {

class Character;
class DisplayObjectCameraView;
class GameKernel;
class LiveInput;
class Player;
class PlayInput;
class ScriptInput;
class TrackableValues;

class Game : public Sprite, public HudHost {
  public:
    static constexpr unsigned KERNEL_FPS = 10;
    // The camera view's rectangle, in stage pixels.
    static constexpr double VIEW_X = PlayField::VIEW_STAGE_X;
    static constexpr double VIEW_Y = PlayField::VIEW_STAGE_Y;
    static constexpr double VIEW_WIDTH = PlayField::VIEW_WIDTH;
    static constexpr double VIEW_HEIGHT = PlayField::VIEW_HEIGHT;
    // The void left around the rooms when the camera frames them, in world pixels, and the
    // most the camera zooms in on a tiny level.
    static constexpr double FIT_MARGIN = 9;
    static constexpr double MAX_FIT_ZOOM = 2.5;
    static constexpr std::uint64_t SELECT_GLOW_DELAY_MS = 2000;
    static constexpr std::uint64_t WIN_DIALOG_DELAY_MS = 2100;
    static constexpr std::uint64_t LOSE_DIALOG_DELAY_MS = 1500;
    // A watched run's frames further behind the present than this, run to catch up after
    // a late display frame, play silently.
    static constexpr std::uint64_t WATCH_HEARD_BEHIND_MS = 100;

    Game();
    ~Game() override;

    // Loads and starts a built-in level, or the editor's level bytes (uncompressed binary)
    // when given. Put the play on the stage first: input and the touch buttons listen there.
    // Does nothing when already initialised; a level that cannot be loaded is logged and
    // leaves the play uninitialised (no HUD, no input, no events).
    void init(Player& player, int levelIndex = 0, ByteBufferPtr editorLevelBytes = nullptr);
    // The same for level bytes from anywhere: fromEditor decides the editor's extras (the
    // "BACK TO EDITOR" button, no monster introduction); levelIndex is the number shown.
    void initFromBytes(Player& player, ByteBufferPtr levelBytes, bool fromEditor,
                       int levelIndex = 0);

    // Once per displayed frame: restack request, input, then the kernel's frame.
    void update();
    void destroy();
    void pause() override;
    void resume() override;
    // Ends the play as won or lost; the matching dialog follows after its pause.
    void end(bool won = true);

    // HudHost
    int levelIndex() const override { return levelIndex_; }
    const std::vector<ModelPtr>& characters() const override { return characters_; }
    Character* selectedCharacter() const override;
    bool paused() const override { return paused_; }
    bool isKeyLevel() const override;
    bool hasKeys() const override;

    bool initialised() const { return initialised_; }
    bool ended() const { return rules_ && rules_->ended(); }
    bool won() const { return rules_ && rules_->won(); }
    bool isEditorLevel() const { return fromEditor_; }
    int collected() const { return rules_ ? rules_->collected() : 0; }
    // Whether a GameEvent has been sent to the shell.
    bool reported() const { return rules_ && rules_->reported(); }

    GameKernel* kernel() const { return kernel_.get(); }
    Hud* hud() const { return hud_.get(); }
    DisplayObjectCameraView* view() const { return view_.get(); }

    // The focus-loss step: pause, then the HUD's pause menu.
    void showPause();

    std::string className() const override { return "Game"; }

    // What this play was told before it started; set before init.
    void setSettings(PlaySettings settings);
    const PlaySettings& settings() const { return settings_; }
    // The rewind control may be swapped during the play (a pad plugged in).
    void setRewindButton(std::function<bool()> held) { settings_.rewindButton = std::move(held); }
    void setSpeed(double speed) { settings_.speed = PlaySettings::validSpeed(speed); }
    double speed() const { return settings_.speed; }

    // ---- Rewind ----
    static constexpr std::uint64_t REWIND_SPEED = RewindHold::REWIND_SPEED;
    // Play time: ms since the level was loaded, less what was rewound.
    std::uint64_t playTimeMs() const;
    // The frames and input of the play so far.
    const ReplayLog& inputLog() const { return log_; }
    // Only while a level is played: not once it has ended, not while watching, paused or
    // behind a panel.
    bool canRewind() const;
    bool isRewinding() const { return std::holds_alternative<Rewinding>(mode_); }
    // Rebuilds the play as it stood at play time ms (at most the present), silently; the
    // play goes on from there. False when rewinding is off.
    bool rewindTo(std::uint64_t ms);
    // How long the last rebuild took, in ms of the steady clock.
    double lastRebuildMs() const { return lastRebuildMs_; }
    // Of which loading the level (the same for every target).
    double lastBuildMs() const { return lastBuildMs_; }

    // ---- Watching ----
    // The shell's entry point for the level select's "watch" button, in place of init:
    // plays the best run kept for the built-in level. Any key but pause leaves, with
    // "gameEvent_quit"; so does the end of the run. False (and nothing shown) without one.
    bool initWatchingBestRun(Player& player, int levelIndex);
    // The same for any log (tests, tools).
    bool initWatching(Player& player, int levelIndex, ReplayLog log);
    // The pause menu's "Watch solution": the level starts again and plays its written
    // solution; any key but pause, or the end, goes back to playing the level afresh.
    bool watchSolution();
    bool canWatchSolution() const;
    bool isWatching() const { return std::holds_alternative<Watching>(mode_); }

    // A HUD control from a log: choose a character, pause, resume (or close a panel).
    void applyCommand(const PlayAction& command);

  private:
    // Played live. A solution asked for from inside the HUD's own click is watched from the
    // next frame. (No member initialiser: the variant below is default-built from it, value
    // initialised, before this class is complete.)
    struct Playing {
        bool watchSolutionAsked;
    };
    struct Rewinding {
        RewindHold hold;
    };
    struct Watching {
        WatchedRun run;
    };
    using Mode = std::variant<Playing, Rewinding, Watching>;

    bool build(bool rebuilding);
    // What destroy and a rebuild's teardown both take down.
    void dismantle();
    void fitViewToRooms();
    void teardown();
    void playFrame();
    void frameBody();
    bool updateRewind();
    void rebuild(std::uint64_t targetMs, ReplayLog log, bool watching);
    void runLogFrame(std::uint64_t ms, std::uint64_t clockBase, ManualClock& clock);
    void updateWatch(Watching& watching);
    void leaveWatch(Watching& watching);
    void startWatching(ReplayLog log, WatchedRun::End end);
    void useLiveInput();
    void useScriptInput(const ReplayLog& log);
    bool rewindHeld() const;
    bool load(Player& player, int levelIndex, ByteBufferPtr levelBytes, bool fromEditor);
    bool restoreLevel(int levelIndex, const ByteBufferPtr& levelBytes);
    PlayRules::Hooks rulesHooks();
    void start();
    void handleInput();
    std::uint64_t heldStepMs(const Character& character) const;
    bool handleCharacterKeys();
    void handlePointer(double x, double y);
    void selectCharacter(const std::string& classname);
    void switchCharacter(const std::string& classname);
    Character* firstCharacter(const std::string& classname) const;
    void logCommand(PlayAction::Kind kind, const std::string& classname = {});

    void onEnded(bool won);
    void showWinDialog();
    void showLoseDialog();
    void sendEvent(std::string_view type, std::optional<bool> leave = std::nullopt);
    void installDeveloperHooks();
    void removeDeveloperHooks();
    // Runs fn later unless the play is gone or has reported by then.
    void later(std::uint64_t delayMs, const char* name, std::function<void()> fn);
    void cancelDelayedCalls();

    PlaySettings settings_;
    Mode mode_;
    std::unique_ptr<GameKernel> kernel_;
    std::unique_ptr<PlayRules> rules_;
    std::shared_ptr<DisplayObjectCameraView> view_;
    std::shared_ptr<Hud> hud_;
    std::vector<ModelPtr> characters_;
    ModelRef selected_;
    ModelPtr grid_;
    Player* player_ = nullptr;
    int levelIndex_ = 0;
    bool initialised_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool fromEditor_ = false;
    std::shared_ptr<TrackableValues> tracked_;

    ByteBufferPtr levelBytes_;
    std::optional<RandomSource> randomAtStart_;
    std::unique_ptr<PlayInput> input_;
    ScriptInput* script_ = nullptr;
    ReplayLog log_;
    // The process clock at play time 0.
    std::uint64_t clockOffset_ = 0;
    // A rebuild runs the frame signal, which reaches update again through the shell.
    bool inFrame_ = false;
    double lastRebuildMs_ = 0;
    double lastBuildMs_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
