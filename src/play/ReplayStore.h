// ReplayStore: the local store "TarrowindReplays", apart from the progress record. For each
// built-in level it keeps the input log of the shortest winning run ("best", by level
// number) and how often the level was lost ("losses"), which decides when the pause menu
// offers the level's written solution. Built-in solutions come with the program.
//
// Nothing is kept, and nothing offered, until the store is open: the game opens it once at
// start-up; the headless play puts a memory store in place for its lifetime, so tools and
// tests never touch the player's replays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "play/ReplayLog.h"

namespace tw {

class LocalStore;

class ReplayStore {
  public:
    static constexpr const char* STORE_NAME = "TarrowindReplays";
    static constexpr int LOSSES_BEFORE_SOLUTION = 2;

    // Opens the local store "TarrowindReplays" (once; true when it is open).
    static bool open();
    // The store every call below uses; null until one is open.
    static LocalStore* store();
    // Replaces the store (null: none); returns the one it had.
    static std::unique_ptr<LocalStore> use(std::unique_ptr<LocalStore> store);

    // Keeps the run when the level has none yet or it is shorter than the one kept; true
    // when kept. The run's length is its last frame's play time; the day ("YYYY-MM-DD",
    // local time, today unless given) is kept with it for the player's records.
    static bool recordWin(int levelIndex, const ReplayLog& log, const std::string& day = today());
    static std::optional<ReplayLog> bestRun(int levelIndex);
    static bool hasBestRun(int levelIndex);
    static std::optional<std::uint64_t> bestRunMs(int levelIndex);
    // The day the kept run was set; absent for runs kept before days were recorded.
    static std::optional<std::string> bestRunDate(int levelIndex);
    // Today in local time, "YYYY-MM-DD".
    static std::string today();

    // One more loss of the level; the new count.
    static int recordLoss(int levelIndex);
    static int losses(int levelIndex);

    // The level's written solution compiled into the program, or absent.
    static std::optional<ReplayLog> solution(int levelIndex);
    // Whether the pause menu offers "Watch solution": a built-in level with a solution,
    // lost at least twice.
    static bool offersSolution(int levelIndex);
};

}  // namespace tw
