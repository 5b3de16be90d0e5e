/*
 * Runs the game as a set of screen states, one screen at a time, and changes between them behind a
 * sliding cover. A screen reports through a GameEvent; the handler set with listen() updates the
 * progress and calls fadeToState. Once the cover is in, coverIn asks the state machine for the
 * change, and the next updates end the old screen and start the new one. What startGame plays is
 * decided beforehand by fileLevel_, editorLevel_, levelIndex_ and watchBestRun_. Progress is
 * loaded before the first state starts, because the screens are handed player_.
 */
#include "shell/Main.h"

#include <utility>

#include "ads/Ad.h"
#include "debug/Debug.h"
#include "game/GameEvent.h"
#include "game/GameSettings.h"
#include "game/SaveUtil.h"
#include "platform/assets/Assets.h"
#include "platform/display/Stage.h"
#include "platform/store/LocalStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/Tween.h"
#include "play/Game.h"
#include "play/Hud.h"
#include "shell/EditorScreen.h"
#include "shell/Global.h"
#include "shell/KeyHints.h"
#include "shell/screens/EndScreen.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/MainMenuScreen.h"
#include "shell/screens/StoryScreen.h"
#include "sound/SoundEngine.h"
#include "shell/LevelPacks.h"
#include "ui/DBManager.h"
#include "ui/SettingsDB.h"

namespace tw {

namespace {

// Not an owner: the ad service belongs to the running shell's ad_. It is null before startUp and
// again after that shell is destroyed, so callers test it.
Ad* g_myad = nullptr;

// False once the shell is gone, whether the token has expired or ~Main has set it to false. The
// cover's tween callbacks ask this before they touch the shell.
bool live(const std::weak_ptr<bool>& alive) {
    auto token = alive.lock();
    return token && *token;
}

void fadeOutIfPlaying(const char* music) {
    if (SoundEngine::isPlaying(music)) SoundEngine::fadeOut(music, Main::MUSIC_FADE_SECONDS);
}

// A loop that starts at once at full volume, or fades in from silence to a volume.
SoundOptions atOnce() {
    SoundOptions options;
    options.volume = 1.0;
    return options;
}
SoundOptions fadingInTo(double volume) {
    SoundOptions options;
    options.endVolume = volume;
    options.fadeTime = Main::MUSIC_FADE_SECONDS;
    return options;
}

// A track that is already playing is left alone, so it does not start over when one cutscene
// screen follows another.
void fadeInIfSilent(const char* music) {
    if (!SoundEngine::isPlaying(music)) SoundEngine::loop(music, fadingInTo(1.0));
}

}  // namespace

Main::Main(MainOptions options)
    : options_(std::move(options)), se_(std::make_unique<SoundEngine>(SOUND_TICK_MS)) {
    addedListener_ = addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
        // Skips events that come from another object, and a second arrival on the stage, so
        // startUp runs once per shell.
        if (event.target() != this || started_) return;
        if (Stage* s = stage()) startUp(*s);
    });
}

// The alive flag falls first, so a tween callback that fires during the teardown does nothing. The
// hints are detached next, while the game and the screen they follow still exist.
Main::~Main() {
    *alive_ = false;
    if (hints_) hints_->detach();
    SettingsDB::removeToggle(HINTS_TOGGLE);
    if (frameListener_) removeEventListener(frameListener_);
    // The cover usually hangs on the stage, not on the shell, so it would stay visible after the
    // shell is gone unless it is taken off here.
    if (cover_) {
        Tween::killTweensOf(*cover_);
        if (Container* host = cover_->parent()) host->removeChild(*cover_);
        cover_.reset();
    }
    if (game_) game_->destroy();
    if (editor_) editor_->destroy();
    dropScreen();
    fsm_.destroy();
    if (consoleCommand_) DebugTools::console().removeCommand("cs");
    // Clears the hooks only while they still serve this shell's ad service; one put in by a later
    // shell is left in place.
    if (ad_ && g_myad == ad_.get()) {
        g_myad = nullptr;
        DBManager::setAdverts({});
        Hud::setAdverts({});
    }
}

Ad* Main::myad() {
    return g_myad;
}

// The order matters: the states exist before one is started, the ad service before the screens
// that receive it, and the store is open before load() reads it. The frame listener comes last, so
// no update runs on a half-built shell.
void Main::startUp(Stage& stage) {
    started_ = true;
    // The shell's own timeline shows one frame.
    stop();
    registerStates();
    // Letterboxed: the stage keeps its shape in any window, one stage unit square.
    stage.setScaleMode(Stage::ScaleMode::ShowAll);

    ad_ = options_.createAd ? options_.createAd() : std::make_unique<Ad>();
    g_myad = ad_.get();
    if (ad_) ad_->setPlatformSize(stage.fullScreenWidth(), stage.fullScreenHeight());

    fsm_.onStartedState = [this](FSM&) { screenStarted(); };

    DebugTools::init(stage, options_.developerMode);
    installConsoleCommand();

    DBManager::init(stage);
    installAdverts();
    // A host that brings its own stores (the tests) keeps the hints' setting in memory too.
    if (options_.openStore) KeyHints::setStore(std::make_unique<MemoryStore>(KeyHints::STORE_NAME));
    hints_ = KeyHints::install(*this, stage);
    SettingsDB::addToggle(HINTS_TOGGLE, "HINTS", &KeyHints::enabled, &KeyHints::setEnabled);

    // The player was made with every level locked; a stored record replaces that.
    const std::string storeName = Global::storeName();
    // The host's own opener takes the place of the store in the user's data folder; either way
    // load() needs the store open.
    if (options_.openStore) {
        options_.openStore(storeName);
    } else {
        SaveUtil::init(storeName);
    }
    load();
    warnIfProgressCannotBeSaved();

    // packId_ stays empty for this level, which is how leaveFileLevel knows to return to the menu
    // instead of the level select.
    fileLevel_ = std::move(options_.startLevel);
    fsm_.startState(fileLevel_ ? GAME : MENU);
    if (!options_.startMessage.empty()) DBManager::showMessage("CANNOT PLAY", options_.startMessage);
    frameListener_ = addEventListener(Event::ENTER_FRAME, [this](Event&) { onFrame(); });
}

void Main::registerStates() {
    // Wraps a member function as a state handler for the states that have no use for the
    // arguments.
    auto call = [this](void (Main::*method)()) {
        return [this, method](const FSM::Args&) { (this->*method)(); };
    };
    auto state = [](FSM::Handler onStart, FSM::Handler onUpdate, FSM::Handler onComplete) {
        FSM::StateOptions options;
        options.onStart = std::move(onStart);
        options.onUpdate = std::move(onUpdate);
        options.onComplete = std::move(onComplete);
        return options;
    };
    fsm_.addState(MENU, state(call(&Main::startMenu), {}, call(&Main::completeMenuOrLevels)));
    fsm_.addState(LEVELS, state(call(&Main::startLevels), {}, call(&Main::completeMenuOrLevels)));
    fsm_.addState(STORY1, state([this](const FSM::Args&) { startStory(true); }, {},
                                [this](const FSM::Args&) {
                                    fadeOutIfPlaying(CUTSCENE_MUSIC);
                                    dropScreen();
                                    story_.reset();
                                }));
    // The end screen keeps the second story's music.
    fsm_.addState(STORY2, state([this](const FSM::Args&) { startStory(false); }, {},
                                [this](const FSM::Args&) {
                                    dropScreen();
                                    story_.reset();
                                }));
    fsm_.addState(GAME, state(
                            call(&Main::startGame),
                            [this](const FSM::Args&) {
                                // The game advances only through the state machine's update, so it
                                // stands still in a frame that onFrame holds back.
                                if (game_) game_->update();
                            },
                            call(&Main::completeGame)));
    fsm_.addState(END, state(call(&Main::startEnd), {}, [this](const FSM::Args&) {
                      fadeOutIfPlaying(CUTSCENE_MUSIC);
                      dropScreen();
                      end_.reset();
                  }));
    fsm_.addState(EDITOR, state(
                              call(&Main::startEditor),
                              [this](const FSM::Args&) {
                                  if (editor_) editor_->update();
                              },
                              call(&Main::completeEditor)));
}

void Main::installAdverts() {
    // Through myad(), so that the hooks do nothing once the service is gone.
    DBManager::setAdverts({.showFullScreen =
                               [] {
                                   if (Ad* ad = Main::myad()) ad->showfulladmobad();
                               },
                           .offerRating =
                               [] {
                                   if (Ad* ad = Main::myad()) ad->showRatingDialog();
                               }});
    Hud::setAdverts({.hideBanner =
                         [] {
                             if (Ad* ad = Main::myad()) ad->hideads();
                         },
                     .showFullScreen =
                         [] {
                             if (Ad* ad = Main::myad()) ad->showfulladmobad();
                         }});
}

void Main::installConsoleCommand() {
    // Goes through fadeToState like the screens do, so the command is dropped while a cover is
    // coming in. It chooses no level: "cs game" plays whatever the shell last had set.
    consoleCommand_ = DebugTools::console().addCommand(
        "cs", [this](std::string id) { fadeToState(id); },
        {.autoClose = true,
         .description = "Changes the screen: menu, levels, story1, story2, game, end or editor.",
         .params = {{.description = "The id of the screen state."}}});
}

void Main::screenStarted() {
    Debug::out("Screen:", fsm_.curState());
}

void Main::onFrame() {
    // coverIn raises this flag when it asks for a change. One update is skipped, which puts off
    // the start of the new screen by a frame, and the flag clears itself.
    if (holdUpdate_) {
        holdUpdate_ = false;
        return;
    }
    fsm_.update();
}

// ---- Transitions ----

void Main::fadeToState(const std::string& id, std::optional<FSM::Args> endParams,
                       std::optional<FSM::Args> startParams, bool slideOut) {
    // One request runs and at most one waits. While the cover comes in, a new request is dropped;
    // while it goes out, the first one is kept for coverOut and later ones are dropped.
    Request request{id, std::move(endParams), std::move(startParams), slideOut};
    if (phase_ == Phase::None) {
        beginTransition(std::move(request));
    } else if (phase_ == Phase::CoverOut && !pending_) {
        pending_ = std::move(request);
    }
}

// Must match the cases in which fadeToState keeps a request. listen() asks it before running a
// handler, so a handler does not save a win or fade the music for a change that would then be
// dropped.
bool Main::acceptingRequests() const {
    return phase_ == Phase::None || (phase_ == Phase::CoverOut && !pending_);
}

std::shared_ptr<DisplayObject> Main::makeCover() const {
    if (auto cover = Assets::create(COVER_CLASS)) return cover;
    // Without the art, a plain black sheet a little larger than the stage.
    auto sheet = std::make_shared<Shape>();
    // The 40 units beyond each side keep the edge that the blur softens out of view while the
    // sheet covers the stage.
    sheet->graphics().beginFill(0x000000);
    sheet->graphics().drawRect(-40, -40, Global::WIDTH + 80, Global::HEIGHT + 80);
    sheet->graphics().endFill();
    return sheet;
}

void Main::beginTransition(Request request) {
    fadingToState_ = true;
    phase_ = Phase::CoverIn;
    // Mouse input stays off until the cover is fully in, so the player cannot click on a screen
    // that is about to end.
    setMouseEnabled(false);
    setMouseChildren(false);

    Stage* s = stage();
    const double height = s ? s->stageHeight() : Global::HEIGHT;
    cover_ = makeCover();
    cover_->setFilters({BlurFilter{10, 10, 3}});
    // Starts below the bottom edge, slides up to 0 and later leaves over the top, so it keeps
    // moving in one direction.
    cover_->setPosition(0, height + COVER_OFFSET);
    if (s) {
        // Added last to the stage, the cover lies over the shell and whatever else is there.
        // Without a stage the shell itself has to hold it.
        s->addChild(cover_);
    } else {
        addChild(cover_);
    }
    // The tween may outlive the shell, so its callback holds a weak token and checks it before
    // using this.
    std::weak_ptr<bool> alive = alive_;
    Tween::to(cover_, COVER_IN_MS, {.y = 0.0},
              {.ease = Ease::QuadOut, .onComplete = [this, alive, request = std::move(request)] {
                   if (live(alive)) coverIn(request);
               }});
}

void Main::coverIn(const Request& request) {
    setMouseEnabled(true);
    setMouseChildren(true);
    // The old screen ends now; the target starts at the next frame's update.
    if (fsm_.curState() && *fsm_.curState() == request.id) {
        // Asking for the state that is already running, as a level restart does with GAME, ends it
        // and starts it anew.
        fsm_.restartCurState(request.endParams, request.startParams);
    } else {
        fsm_.changeState(request.id, request.endParams, request.startParams);
    }
    holdUpdate_ = true;
    // Set only after the state machine was asked, so a request made during that call still counts
    // as CoverIn and is dropped.
    phase_ = Phase::CoverOut;

    // Without a slide the cover is removed at once, and a waiting request can start right away.
    if (!request.slideOut || !cover_) {
        coverOut();
        return;
    }
    Stage* s = stage();
    const double height = s ? s->stageHeight() : Global::HEIGHT;
    std::weak_ptr<bool> alive = alive_;
    Tween::to(cover_, COVER_OUT_MS, {.y = -(height + COVER_OFFSET)},
              {.ease = Ease::QuadIn, .onComplete = [this, alive] {
                   if (live(alive)) coverOut();
               }});
}

void Main::coverOut() {
    // The phase returns to None before a waiting request begins, because beginTransition sets it
    // to CoverIn again.
    fadingToState_ = false;
    phase_ = Phase::None;
    if (cover_) {
        if (Container* host = cover_->parent()) host->removeChild(*cover_);
        cover_.reset();
    }
    if (pending_) {
        // Moved out and cleared first, so that the transition it starts can have a waiting request
        // of its own.
        Request next = std::move(*pending_);
        pending_.reset();
        beginTransition(std::move(next));
    }
}

// ---- Screens ----

void Main::showScreen(const std::shared_ptr<DisplayObject>& screen) {
    // The old screen goes first, along with its listeners; otherwise listen() would add the new
    // handlers to the old list.
    dropScreen();
    screen_ = screen;
    addChild(screen);
}

void Main::dropScreen() {
    // Does nothing without a screen, so the complete handlers and the destructor can call it
    // whatever has happened before.
    if (!screen_) return;
    for (ListenerId id : screenListeners_) screen_->removeEventListener(id);
    screenListeners_.clear();
    removeChild(*screen_);
    screen_.reset();
}

void Main::listen(std::string_view type, std::function<void(GameEvent&)> handler) {
    // Call it after showScreen: the handler is tied to the screen shown now, and without one
    // nothing is registered.
    if (!screen_) return;
    DisplayObject* screen = screen_.get();
    screenListeners_.push_back(screen_->addEventListener(
        std::string(type), [this, screen, handler = std::move(handler)](Event& event) {
            auto* gameEvent = event.as<GameEvent>();
            // An event of another type, from a replaced screen, or at a moment when no change can
            // be accepted is ignored. The captured screen pointer is only compared, not followed,
            // so it may be stale.
            if (!gameEvent || screen != screen_.get() || !acceptingRequests()) return;
            handler(*gameEvent);
        }));
}

void Main::startMenu() {
    menu_ = std::make_shared<MainMenuScreen>(myad(), &player_);
    showScreen(menu_);
    // PLAY with a level comes from the records' watch buttons.
    listen(GameEvent::PLAY, [this](GameEvent& event) {
        if (event.params().getNumber("level")) {
            levelsPlay(event);
        } else {
            menuPlay();
        }
    });
    listen(GameEvent::RESET, [this](GameEvent&) { reset(); });
    if (!SoundEngine::isPlaying(MAIN_MENU_MUSIC)) {
        SoundEngine::loop(MAIN_MENU_MUSIC, atOnce());
    }
}

void Main::startLevels() {
    levels_ = std::make_shared<LevelSelectScreen>(myad());
    showScreen(levels_);
    levels_->init(player_);
    listen(GameEvent::BACK, [this](GameEvent&) { fadeToState(MENU); });
    listen(GameEvent::PLAY, [this](GameEvent& event) { levelsPlay(event); });
    if (!SoundEngine::isPlaying(MAIN_MENU_MUSIC)) {
        SoundEngine::loop(MAIN_MENU_MUSIC, atOnce());
    }
}

void Main::completeMenuOrLevels() {
    // The menu theme carries on between the menu and the level select, and over a restart
    // of either.
    const auto& next = fsm_.nextState();
    // No next state means that the state machine is not moving on to another screen, and the theme
    // fades out then too.
    if (!next || (*next != MENU && *next != LEVELS)) fadeOutIfPlaying(MAIN_MENU_MUSIC);
    dropScreen();
    menu_.reset();
    levels_.reset();
}

void Main::startStory(bool first) {
    if (first) {
        story_ = std::make_shared<Story1Screen>();
    } else {
        story_ = std::make_shared<Story2Screen>();
    }
    showScreen(story_);
    // The first story leads to the level select, the second to the end screen.
    listen(GameEvent::COMPLETE, [this, first](GameEvent&) { fadeToState(first ? LEVELS : END); });
    fadeInIfSilent(CUTSCENE_MUSIC);
}

void Main::startEnd() {
    end_ = std::make_shared<EndScreen>(myad());
    showScreen(end_);
    listen(GameEvent::COMPLETE, [this](GameEvent&) { fadeToState(MENU); });
    fadeInIfSilent(CUTSCENE_MUSIC);
}

void Main::startGame() {
    game_ = std::make_shared<Game>();
    showScreen(game_);
    gameAnswered_ = false;
    // Marks the level as answered before its handler runs, so that close() does not record the
    // same win a second time.
    auto answer = [this](std::function<void(GameEvent&)> handler) {
        return [this, handler = std::move(handler)](GameEvent& event) {
            gameAnswered_ = true;
            handler(event);
        };
    };
    listen(GameEvent::COMPLETE, answer([this](GameEvent& event) { levelWon(event); }));
    listen(GameEvent::RESET, answer([this](GameEvent&) { fadeToState(GAME); }));
    listen(GameEvent::SKIP, answer([this](GameEvent&) { levelSkipped(); }));
    listen(GameEvent::QUIT, answer([this](GameEvent&) { leaveLevel(); }));
    listen(GameEvent::EDIT, answer([this](GameEvent&) { fadeToState(EDITOR); }));
    // A chosen replay is watched once; restarting from it plays the level.
    const bool watch = watchBestRun_ && !editorLevel_ && !fileLevel_;
    watchBestRun_ = false;
    // A level from a file goes before the editor's level and the chosen index. It stays set over a
    // restart, so RESET plays the same file again.
    if (fileLevel_) {
        game_->setSpeed(GameSettings::gameSpeed());
        game_->initFromBytes(player_, fileLevel_, false);
    } else if (!watch || !game_->initWatchingBestRun(player_, levelIndex_)) {
        game_->setSpeed(GameSettings::gameSpeed());
        game_->init(player_, levelIndex_, editorLevel_);
    }
    if (!SoundEngine::isPlaying(IN_GAME_MUSIC)) {
        SoundEngine::loop(IN_GAME_MUSIC, fadingInTo(IN_GAME_MUSIC_VOLUME));
    } else {
        // After a restart the music is still playing; this brings it to the in-game volume instead
        // of starting the track over.
        SoundEngine::fadeTo(IN_GAME_MUSIC, MUSIC_FADE_SECONDS, IN_GAME_MUSIC_VOLUME);
    }
}

void Main::completeGame() {
    const auto& next = fsm_.nextState();
    // A restart names GAME as the next state, so the music plays on through it.
    if (!next || *next != GAME) fadeOutIfPlaying(IN_GAME_MUSIC);
    if (game_) game_->destroy();
    dropScreen();
    game_.reset();
}

void Main::startEditor() {
    editor_ = options_.createEditor ? options_.createEditor() : nullptr;
    // Covers both a host without an editor and one whose maker returns null.
    if (!editor_) editor_ = std::make_shared<EditorPlaceholder>();
    showScreen(editor_);
    listen(GameEvent::TEST, [this](GameEvent& event) { editorTest(event); });
    // The editor's way out, and the placeholder's.
    listen(GameEvent::BACK, [this](GameEvent&) { fadeToState(MENU); });
    // Hands back the level last sent for testing, so the editor can go on with it after a test.
    editor_->init(editorLevel_);
}

void Main::completeEditor() {
    if (editor_) editor_->destroy();
    dropScreen();
    editor_.reset();
}

// ---- What the screens report ----

void Main::menuPlay() {
    // With 10 levels, for example, 8 locked ones lead to the level select, while 9 mean that at
    // most the first is open and the story plays.
    if (player_.totalLockedLevels() < static_cast<int>(Player::TOTAL_LEVELS) - 1) {
        fadeToState(LEVELS);
        return;
    }
    // A new player, or one who has only the first level open, sees the first story.
    player_.reset();
    save();
    fadeToState(STORY1);
    SoundEngine::fadeOut(MAIN_MENU_MUSIC, MUSIC_FADE_SECONDS);
}

void Main::levelsPlay(GameEvent& event) {
    // A pack level names its folder and file instead of an index, so it is handled before the
    // index is asked for.
    if (auto folder = event.params().getString("packFolder")) {
        playPackLevel(*folder, event.params().getString("packLevel").value_or(""));
        return;
    }
    const auto level = event.params().getNumber("level");
    if (!level) {
        Debug::warn("A level was chosen without its index.");
        return;
    }
    levelIndex_ = static_cast<int>(*level);
    watchBestRun_ = event.params().getBool("watch").value_or(false);
    fadeToState(GAME);
    SoundEngine::fadeOut(MAIN_MENU_MUSIC, MUSIC_FADE_SECONDS);
}

void Main::levelWon(GameEvent& event) {
    // When this returns true the change of screen has already been requested, so nothing more may
    // happen here.
    if (leaveFileLevel(true)) {
        return;
    } else if (editorLevel_) {
        fadeToState(EDITOR);
        return;
    }
    switch (recordWin()) {
        case AfterWin::Ending:
            gotoGameEnd();
            break;
        case AfterWin::NextLevel:
            if (event.params().getBool("leave").value_or(false)) {
                fadeToState(LEVELS);
            } else {
                gotoNextLevel();
            }
            break;
        case AfterWin::Levels:
            fadeToState(LEVELS);
            break;
    }
}

// Updates the progress and says where to go, leaving the change of screen to the caller, so
// close() can use it too. A new level moves levelIndex_ on: winning index 3 saves and returns
// NextLevel with the index at 4. Ending comes back unsaved, so the caller has to save.
Main::AfterWin Main::recordWin() {
    // An ending that is still owed comes first, whichever level was just won.
    if (player_.completedAllLevels() && !player_.playedEnding()) return AfterWin::Ending;
    if (player_.isLevelSkipped(levelIndex_)) {
        player_.completeLevel(levelIndex_);
        save();
        return AfterWin::Levels;
    }
    if (player_.isLevelNew(levelIndex_)) {
        player_.completeLevel(levelIndex_);
        player_.unlockNextLevel(levelIndex_);
        // The ending's own save follows at once.
        if (player_.completedAllLevels()) return AfterWin::Ending;
        ++levelIndex_;
        save();
        return AfterWin::NextLevel;
    }
    // Completed already (nothing to save), or a level that is locked or does not exist.
    return AfterWin::Levels;
}

void Main::close() {
    if (!game_ || gameAnswered_ || editorLevel_ || game_->isWatching() || !game_->ended() ||
        !game_->won() || game_->reported()) {
        return;
    }
    gameAnswered_ = true;
    // The ending has not been seen, so it stays to be played; the win itself is saved.
    const bool endingNext = player_.completedAllLevels();
    // recordWin leaves the Ending case unsaved. If all levels were complete before the call, it
    // changed nothing and no save is needed; if this win completed the set, it is written here.
    if (recordWin() == AfterWin::Ending && !endingNext) save();
}

void Main::levelSkipped() {
    if (leaveFileLevel()) {
        return;
    } else if (editorLevel_) {
        fadeToState(EDITOR);
    } else if (player_.completedAllLevels() && !player_.playedEnding()) {
        gotoGameEnd();
    } else if (player_.isLevelNew(levelIndex_)) {
        // Without a skip left, levelIndex_ does not move, so gotoNextLevel starts the same level
        // again.
        if (player_.canSkip()) {
            player_.skipLevel(levelIndex_);
            player_.unlockNextLevel(levelIndex_);
            ++levelIndex_;
            save();
        }
        // The next level when the skip was taken, the same one again when not.
        gotoNextLevel();
    } else {
        // Skipped or completed already, or a level that is locked or does not exist.
        fadeToState(LEVELS);
    }
}

void Main::gotoNextLevel() {
    // After the last level there is no next one: the level select shows what is left.
    if (levelIndex_ >= 0 && levelIndex_ < static_cast<int>(Player::TOTAL_LEVELS)) {
        fadeToState(GAME);
    } else {
        fadeToState(LEVELS);
    }
}

void Main::leaveLevel() {
    if (!leaveFileLevel()) fadeToState(editorLevel_ ? EDITOR : LEVELS);
}

bool Main::leaveFileLevel(bool won) {
    // False means that no file level was being played and the caller chooses the next screen. True
    // means that the level is forgotten and the change already requested.
    if (!fileLevel_) return false;
    fileLevel_.reset();
    if (packId_.empty()) {
        fadeToState(MENU);
        return true;
    }
    // A win that cannot be written is only logged; the player still returns to the level select.
    if (won && !PackProgress::open(packId_).recordWin(packLevel_))
        Debug::warn("The win in the level pack could not be saved.");
    // Cleared so that a later level is not counted as part of this pack.
    packId_.clear();
    packLevel_.clear();
    fadeToState(LEVELS);
    return true;
}

void Main::playPackLevel(const std::string& folder, const std::string& file) {
    // Read again at the moment it is played: the pack may have changed since it was listed.
    const LevelPack pack = readLevelPack(folder);
    for (const PackLevel& level : pack.levels) {
        if (level.file != file) continue;
        // The first entry with this name decides: if it cannot be played now, the search stops and
        // the message below is shown, with the current screen left as it is.
        if (!level.playable()) break;
        // The three are set together: the bytes are what startGame loads, the other two tell
        // leaveFileLevel where to record the win.
        fileLevel_ = level.bytes;
        packId_ = pack.id;
        packLevel_ = level.file;
        fadeToState(GAME);
        SoundEngine::fadeOut(MAIN_MENU_MUSIC, MUSIC_FADE_SECONDS);
        return;
    }
    DBManager::showMessage("CANNOT PLAY", file + ": this level of the pack cannot be played now.");
}

void Main::editorTest(GameEvent& event) {
    ByteBufferPtr bytes = event.params().getBytes("levelBytes");
    // A level with nothing in it has no level data.
    if (bytes && bytes->length() == 0) bytes = nullptr;
    // An empty level also clears the one tested before, and the editor stays open because no
    // change is requested.
    editorLevel_ = std::move(bytes);
    if (editorLevel_) fadeToState(GAME);
}

void Main::gotoGameEnd() {
    // Marked and saved before the story starts, so closing the game during it does not bring the
    // ending up again. This save also writes the win that recordWin left unsaved.
    player_.setPlayedEnding(true);
    save();
    fadeToState(STORY2);
}

// ---- Progress ----

void Main::load() {
    Debug::trace("loading save...");
    player_.load();
    Debug::trace("save loaded.");
}

void Main::warnIfProgressCannotBeSaved() {
    const LocalStore* store = SaveUtil::store();
    // A read-only store means that nothing will be written during this run, so the player is told
    // before starting to play.
    if (!store || !store->readOnly()) return;
    Debug::warn("The progress cannot be saved this run:", store->openWarning());
    DBManager::showMessage("PROGRESS NOT SAVED",
                          "Your saved progress could not be read. The game will save nothing "
                          "until it is restarted with the file readable, so that no copy of "
                          "your progress is overwritten.");
}

void Main::save() {
    Debug::trace("saving...");
    player_.store();
    Debug::trace("saved.");
}

void Main::reset() {
    Debug::trace("reseting...");
    player_.reset();
    // Written at once, so the cleared progress does not depend on a later save.
    player_.store();
    Debug::trace("reset.");
}

}  // namespace tw
