// Main: the application's root container and everything that outlives one screen: the
// screen state machine, the cover that slides over the stage while the screen changes, the
// music of each screen, the one Player with its loading and saving, and the rules that
// decide where the player goes after a level is won, skipped, retried or left.
//
// Exactly one screen exists at a time: the main menu, the level select, one of the two
// stories, one play of a level (Game), the end screen or the level editor. Screens never
// make one another; each dispatches a GameEvent on itself and the shell alone decides what
// comes next, through fadeToState: the cover slides up over the old screen, the old screen
// is ended, the new one starts on the next frame, and the cover slides on out of sight.
//
// Start-up runs when the shell is first added to the stage:
//
//     auto shell = std::make_shared<tw::Main>();
//     app->stage().addChild(shell);
//
// A second request while the cover slides in comes from the screen that is being left and
// is ignored. A request made by the new screen while the cover slides out is kept and runs
// once the cover has gone, so a screen that reports only once (a story) is never stranded.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/DebugConsole.h"
#include "engine/FSM.h"
#include "game/Player.h"
#include "platform/ByteBuffer.h"
#include "platform/display/MovieClip.h"

namespace tw {

class Ad;
class EditorScreen;
class EndScreen;
class Game;
class GameEvent;
class KeyHints;
class LevelSelectScreen;
class MainMenuScreen;
class SoundEngine;
class Stage;
class StoryScreen;

struct MainOptions {
    // Opens the local save store of that name; empty means the platform's (SaveUtil::init).
    std::function<void(const std::string& name)> openStore;
    // Makes the advert service; empty means the desktop one.
    std::function<std::unique_ptr<Ad>()> createAd;
    // Makes the level editor's screen; empty means EditorPlaceholder.
    std::function<std::shared_ptr<EditorScreen>()> createEditor;
    // Whether the developer console takes typed commands.
    bool developerMode = DEVELOPER_MODE_SETTING;
    // A level to play at once in place of the main menu (a level file named on the command
    // line), as uncompressed binary. Winning, skipping or leaving it goes to the main menu
    // and records nothing in the progress.
    std::shared_ptr<ByteBuffer> startLevel;
    // Said once in a dialog over the main menu at start-up (a level file opened from the
    // desktop that cannot be played).
    std::string startMessage;
};

class Main : public MovieClip {
  public:
    static constexpr const char* MENU = "menu";
    static constexpr const char* LEVELS = "levels";
    static constexpr const char* STORY1 = "story1";
    static constexpr const char* STORY2 = "story2";
    static constexpr const char* GAME = "game";
    static constexpr const char* END = "end";
    static constexpr const char* EDITOR = "editor";
    // The settings dialog's switch for the key hints.
    static constexpr const char* HINTS_TOGGLE = "hints_btn";

    static constexpr const char* MAIN_MENU_MUSIC = "MainMenuMusic";
    static constexpr const char* CUTSCENE_MUSIC = "CutsceneMusic";
    static constexpr const char* IN_GAME_MUSIC = "InGameMusic";
    static constexpr double MUSIC_FADE_SECONDS = 0.4;
    static constexpr double IN_GAME_MUSIC_VOLUME = 0.5;

    static constexpr const char* COVER_CLASS = "BlackGraphic";
    static constexpr double COVER_IN_MS = 300;
    static constexpr double COVER_OUT_MS = 200;
    // How far beyond the stage's edges the cover starts and ends.
    static constexpr double COVER_OFFSET = 50;
    static constexpr std::uint32_t SOUND_TICK_MS = 100;

    explicit Main(MainOptions options = {});
    ~Main() override;

    // Runs the cover transition to a state (see the overview). endParams and startParams
    // go to the old state's complete handler and the target's start handler; without
    // slideOut the cover is taken away as soon as it has covered the stage.
    void fadeToState(const std::string& id, std::optional<FSM::Args> endParams = std::nullopt,
                     std::optional<FSM::Args> startParams = std::nullopt, bool slideOut = true);

    // Progress in the local save store.
    void load();
    void save();
    // When the store opened read-only (its file exists but cannot be read), says so once,
    // in the log and in a dialog.
    void warnIfProgressCannotBeSaved();
    void reset();
    // Records that the ending was played, saves, and goes to the second story.
    void gotoGameEnd();
    // The program is closing (the window's close, SIGTERM): a won play whose dialog has not
    // been answered is recorded and saved as its NEXT would, since the best-run store
    // already holds the win. Nothing moves to another screen.
    void close();

    // The advert service, reachable by every screen; nullptr before start-up.
    static Ad* myad();

    bool started() const { return started_; }
    FSM& fsm() { return fsm_; }
    const FSM& fsm() const { return fsm_; }
    Player& player() { return player_; }
    int levelIndex() const { return levelIndex_; }
    const std::shared_ptr<ByteBuffer>& editorLevel() const { return editorLevel_; }
    const std::shared_ptr<ByteBuffer>& fileLevel() const { return fileLevel_; }
    bool fadingToState() const { return fadingToState_; }
    const std::shared_ptr<DisplayObject>& cover() const { return cover_; }

    // The screen of the current state, or nullptr.
    const std::shared_ptr<DisplayObject>& currentScreen() const { return screen_; }
    MainMenuScreen* menu() const { return menu_.get(); }
    LevelSelectScreen* levels() const { return levels_.get(); }
    StoryScreen* story() const { return story_.get(); }
    Game* game() const { return game_.get(); }
    EndScreen* end() const { return end_.get(); }
    EditorScreen* editor() const { return editor_.get(); }
    // The key hints over the first levels; nullptr before start-up.
    KeyHints* keyHints() const { return hints_.get(); }

    std::string className() const override { return "Main"; }

  private:
    enum class Phase { None, CoverIn, CoverOut };
    struct Request {
        std::string id;
        std::optional<FSM::Args> endParams;
        std::optional<FSM::Args> startParams;
        bool slideOut = true;
    };

    void startUp(Stage& stage);
    void registerStates();
    void installAdverts();
    void installConsoleCommand();
    void screenStarted();
    void onFrame();

    void beginTransition(Request request);
    void coverIn(const Request& request);
    void coverOut();
    std::shared_ptr<DisplayObject> makeCover() const;

    // Adds the screen as the topmost child and makes it the current one.
    void showScreen(const std::shared_ptr<DisplayObject>& screen);
    // Removes the current screen and every listener the shell put on it.
    void dropScreen();
    void listen(std::string_view type, std::function<void(GameEvent&)> handler);
    // Whether a screen's report is taken now (see the overview).
    bool acceptingRequests() const;

    void startMenu();
    void startLevels();
    void startStory(bool first);
    void startGame();
    void startEnd();
    void startEditor();
    void completeMenuOrLevels();
    void completeGame();
    void completeEditor();

    void menuPlay();
    void levelsPlay(GameEvent& event);
    void levelWon(GameEvent& event);
    // Where a recorded win leads.
    enum class AfterWin { Ending, NextLevel, Levels };
    // Records the win of the level at levelIndex by the progress rules and saves what
    // changed, moving levelIndex on to the next level when there is one to play.
    AfterWin recordWin();
    void levelSkipped();
    // Goes to the level at levelIndex, or to the level select when there is none.
    void gotoNextLevel();
    void leaveLevel();
    // Ends the play of the command line's or a pack's level: true when there was one; won
    // records a pack level's win.
    bool leaveFileLevel(bool won = false);
    void playPackLevel(const std::string& folder, const std::string& file);
    void editorTest(GameEvent& event);

    MainOptions options_;
    std::unique_ptr<SoundEngine> se_;
    // The shell has taken the current play's answer (or recorded its win on closing).
    bool gameAnswered_ = false;
    std::unique_ptr<Ad> ad_;
    FSM fsm_;
    Player player_;
    int levelIndex_ = 0;
    std::shared_ptr<ByteBuffer> editorLevel_;
    // The command line's level, or a pack's, while it is being played; gone once the player
    // leaves it.
    std::shared_ptr<ByteBuffer> fileLevel_;
    // For a pack's level: its pack and file, so a win is recorded in the pack's progress
    // and the player goes back to the level select; empty for the command line's level.
    std::string packId_;
    std::string packLevel_;
    bool watchBestRun_ = false;

    bool started_ = false;
    bool fadingToState_ = false;
    Phase phase_ = Phase::None;
    std::optional<Request> pending_;
    std::shared_ptr<DisplayObject> cover_;
    // The state changed during this frame's tweens: its start waits for the next frame.
    bool holdUpdate_ = false;

    std::shared_ptr<DisplayObject> screen_;
    std::vector<EventDispatcher::ListenerId> screenListeners_;
    std::shared_ptr<MainMenuScreen> menu_;
    std::shared_ptr<LevelSelectScreen> levels_;
    std::shared_ptr<StoryScreen> story_;
    std::shared_ptr<Game> game_;
    std::shared_ptr<EndScreen> end_;
    std::shared_ptr<EditorScreen> editor_;
    std::shared_ptr<KeyHints> hints_;

    ListenerId addedListener_ = 0;
    ListenerId frameListener_ = 0;
    bool consoleCommand_ = false;
    // Shared with tween completions, which must not reach a shell that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
