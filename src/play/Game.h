// Game: one play of one level. It builds a fresh game kernel with the level play's
// configuration, restores the level (a built-in one by index, or level bytes handed over),
// shows it in a camera view with the HUD beside it, turns keys and clicks into steps,
// actions and character switches, watches the characters for pickups, unlocks and deaths,
// decides the win or the loss, shows the matching dialog after a short pause, and reports
// the player's choice as a GameEvent dispatched on itself. The shell listens for those,
// ticks the play once per displayed frame (update) and destroys it when it moves on.
//
// A level is won when the last collectible is picked up while no character is locked, or
// when the last locked character is freed while no collectible is left; it is lost as soon
// as any character leaves the level. A level with neither can only be lost or left.
//
// Delayed calls of the play (the selection glow, the dialogs) do nothing once the play has
// been destroyed or has reported to the shell.
//
// Rewind and replays rest on the play being deterministic: it logs the play time of every
// frame and the input it read (ReplayLog). Holding the rewind key rebuilds the play from
// the level's start and runs the log again on a manual clock, silently, up to a point that
// moves back four times as fast as the key is held; letting go plays on from there. The
// same machinery plays a log with no keyboard at all: the best run kept for a level, or the
// level's written solution.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "engine/Model.h"
#include "platform/ByteBuffer.h"
#include "platform/Time.h"
#include "platform/display/Container.h"
#include "platform/system/Random.h"
#include "play/Hud.h"
#include "play/ReplayLog.h"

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
    static constexpr double VIEW_X = 120;
    static constexpr double VIEW_Y = 20;
    static constexpr double VIEW_WIDTH = 660;
    static constexpr double VIEW_HEIGHT = 510;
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
    bool ended() const { return ended_; }
    bool won() const { return won_; }
    bool isEditorLevel() const { return fromEditor_; }
    int collected() const { return collected_; }
    // Whether a GameEvent has been sent to the shell.
    bool reported() const { return reported_; }

    GameKernel* kernel() const { return kernel_.get(); }
    Hud* hud() const { return hud_.get(); }
    DisplayObjectCameraView* view() const { return view_.get(); }

    // The focus-loss step: pause, then the HUD's pause menu.
    void showPause();

    std::string className() const override { return "Game"; }

    // ---- Rewind ----
    // Play time rewound per millisecond the rewind key is held.
    static constexpr std::uint64_t REWIND_SPEED = 4;
    // One call installs another control that rewinds while it is held (a gamepad button);
    // the rewind action's keys (Backspace unless rebound) always do.
    static void setRewindButton(std::function<bool()> held);
    // The player's choice of a slower game (1, 0.75 or 0.5), set before init. Every build of
    // the play uses it, so a rewind rebuilds at the speed that was played. Only full-speed
    // wins are kept as replays, since a replay runs at full speed.
    void setSpeed(double speed) { speed_ = speed > 0 && speed <= 1 ? speed : 1.0; }
    double speed() const { return speed_; }
    // Whether each frame runs the delayed calls before the play, as the headless play's
    // frames do, or after it, as the game's frame loop does (the default).
    static void setCallsBeforeUpdate(bool before);
    static bool callsBeforeUpdate();

    // Play time: ms since the level was loaded, less what was rewound.
    std::uint64_t playTimeMs() const;
    // The frames and input of the play so far.
    const ReplayLog& inputLog() const { return log_; }
    // Only while a level is played: not once it has ended, not while watching, paused or
    // behind a panel.
    bool canRewind() const;
    bool isRewinding() const { return rewinding_; }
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
    bool isWatching() const { return watching_; }

    // A HUD control from a log: choose a character, pause, resume (or close a panel).
    void applyCommand(const PlayAction& command);

  private:
    enum class WatchEnd { Quit, PlayAgain };
    bool build(bool rebuilding);
    void teardown();
    void playFrame();
    void frameBody();
    bool updateRewind();
    void rebuild(std::uint64_t targetMs, ReplayLog log, bool watching);
    void runLogFrame(std::uint64_t ms, std::uint64_t clockBase, ManualClock& clock);
    void updateWatch();
    void leaveWatch();
    void startWatching(ReplayLog log, WatchEnd end);
    bool rewindHeld() const;
    bool load(Player& player, int levelIndex, ByteBufferPtr levelBytes, bool fromEditor);
    bool restoreLevel(int levelIndex, const ByteBufferPtr& levelBytes);
    void start();
    void handleInput();
    bool handleCharacterKeys();
    void handlePointer(double x, double y);
    void selectCharacter(const std::string& classname);
    void switchCharacter(const std::string& classname);
    Character* firstCharacter(const std::string& classname) const;
    bool anyCharacterLocked() const;
    int collectiblesLeft() const;

    void collectiblePickedUp(const InputData& data);
    void keyPickedUp(const InputData& data);
    void characterFreed(const InputData& data);
    void characterLeft(const InputData& data);

    void showWinDialog();
    void showLoseDialog();
    void sendEvent(std::string_view type, std::optional<bool> leave = std::nullopt);
    void installDeveloperHooks();
    void removeDeveloperHooks();
    // Runs fn later unless the play is gone or has reported by then.
    void later(std::uint64_t delayMs, const char* name, std::function<void()> fn);
    void cancelDelayedCalls();

    std::unique_ptr<GameKernel> kernel_;
    std::shared_ptr<DisplayObjectCameraView> view_;
    std::shared_ptr<Hud> hud_;
    std::vector<ModelPtr> characters_;
    ModelRef selected_;
    ModelPtr grid_;
    Player* player_ = nullptr;
    int levelIndex_ = 0;
    int collected_ = 0;
    bool initialised_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool paused_ = false;
    bool won_ = false;
    bool fromEditor_ = false;
    bool reported_ = false;
    std::shared_ptr<TrackableValues> tracked_;

    ByteBufferPtr levelBytes_;
    std::optional<RandomSource> randomAtStart_;
    std::unique_ptr<PlayInput> input_;
    ScriptInput* script_ = nullptr;
    ReplayLog log_;
    // The process clock at play time 0.
    std::uint64_t clockOffset_ = 0;
    bool inFrame_ = false;
    bool rewinding_ = false;
    std::uint64_t rewindTarget_ = 0;
    std::uint64_t lastRewindClock_ = 0;
    double lastRebuildMs_ = 0;
    double lastBuildMs_ = 0;
    bool watching_ = false;
    double speed_ = 1.0;
    WatchEnd watchEnd_ = WatchEnd::Quit;
    ReplayLog watchLog_;
    std::size_t watchFrame_ = 0;
    bool watchPaused_ = false;
    std::uint64_t watchEndedAt_ = 0;
    std::uint64_t lastWatchClock_ = 0;
    bool watchHoldsCalls_ = false;
    bool watchSolutionAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
