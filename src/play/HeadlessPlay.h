// HeadlessPlay: the real level play run without a window, on a manual clock, one frame
// every few milliseconds, fed by a script of timed key presses and clicks. It is what the
// level tool's "play" and "render" commands run, and what tests drive a whole level with.
//
// While one exists it owns the process-wide state a play uses: the process clock, the
// delayed calls, the keyboard state, the dialog manager (on its own stage) and the replays
// store (a memory one), and it puts them back when it goes, and seeds the random source, so
// the same script always gives the same play. Its frames run the delayed calls before the
// play, and the logs its plays make say so. Only one may exist at a time.
//
// The script is written in PlayAction's language.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "game/Player.h"
#include "platform/ByteBuffer.h"
#include "platform/Time.h"
#include "play/PlayAction.h"
#include "play/ReplayLog.h"

namespace tw {

class Game;
class LocalStore;
class Stage;

class HeadlessPlay {
  public:
    static constexpr std::uint64_t DEFAULT_FRAME_MS = ReplayLog::DEFAULT_PERIOD_MS;
    static constexpr std::uint64_t DEFAULT_UNTIL_MS = 600000;
    // Where the process clock starts: not 0, which the kernel reads as "never updated".
    static constexpr std::uint64_t CLOCK_START_MS = 10000;
    static constexpr std::uint64_t RANDOM_SEED = 1;

    // Throws std::invalid_argument naming the line for anything that is not an action.
    static std::vector<PlayAction> parseInputs(const std::string& text);
    // The key code of a script key name, or absent.
    static std::optional<std::uint32_t> keyCodeOf(const std::string& name);
    // A player who has seen every monster and freed every character, so no panel interrupts.
    static Player seasonedPlayer();

    explicit HeadlessPlay(std::uint64_t frameMs = DEFAULT_FRAME_MS);
    ~HeadlessPlay();
    HeadlessPlay(const HeadlessPlay&) = delete;
    HeadlessPlay& operator=(const HeadlessPlay&) = delete;

    // Starts a built-in level, or level bytes (uncompressed binary) played as a built-in
    // level or as the editor's test play. False, with the log's reason in error(), when the
    // level cannot be played.
    bool startBuiltIn(int levelIndex, Player player);
    bool startBytes(ByteBufferPtr levelBytes, Player player, bool fromEditor = false);
    // Watches a log of the built-in level (a best run, a solution) instead of playing it.
    bool startWatching(int levelIndex, Player player, ReplayLog log);

    void setActions(std::vector<PlayAction> actions);
    // Runs each frame as the game's own loop does: the play first, then the delayed calls.
    // Set before starting the play.
    void useGameLoopOrder();
    // Runs frames until the play has ended and its dialog is up, until it has reported to
    // the shell, or until untilMs of play time have passed.
    void run(std::uint64_t untilMs = DEFAULT_UNTIL_MS);
    // Runs frames up to and including play time ms, whatever happens.
    void runTo(std::uint64_t ms);
    // One frame at the next frame time.
    void frame();
    bool finished() const;

    // Play time of the last frame, in ms from the start.
    std::uint64_t timeMs() const { return timeMs_; }
    // "won", "lost" or "playing".
    std::string outcome() const;
    // The event lines so far: "MS picked-up collectible", "MS event gameEvent_reset", ...
    const std::vector<std::string>& lines() const { return lines_; }
    // Time, outcome, collected count, keys and every model's state.
    nlohmann::json dump() const;
    const std::string& error() const { return error_; }
    // The developer log's lines while this play ran (they are not written out).
    const std::vector<std::string>& logLines() const { return log_; }

    Game& game() const { return *game_; }
    Stage& stage() const { return *stage_; }
    Player& player() { return player_; }

  private:
    void newGame();
    bool afterStart(bool ok);
    void watchCharacters();
    void note(const std::string& text);
    void applyActions();

    ManualClock clock_{CLOCK_START_MS};
    std::uint64_t frameMs_;
    std::uint64_t timeMs_ = 0;
    bool firstFrame_ = true;
    bool gameLoopOrder_ = false;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<Game> game_;
    Player player_;
    std::vector<PlayAction> actions_;
    std::size_t nextAction_ = 0;
    // Releases due on the next frame (presses and clicks).
    std::vector<PlayAction> pendingReleases_;
    std::vector<std::string> lines_;
    std::string error_;
    std::string lastLogError_;
    std::vector<std::string> log_;
    std::unique_ptr<LocalStore> previousReplays_;
};

}  // namespace tw
