// The player's own records, opened by the main menu's RANKING button: for every built-in
// level the best winning time and the day it was set, from the best-run store, with a
// "watch" button where the run itself is kept. Nothing here is online: it is what this
// player did on this machine.
//
// The panel lies over the menu, which stays where it is; BACK or Escape closes it, and a
// watch button hands the level to the owner, who asks the shell to show the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "ui/FocusRing.h"

namespace tw {

class Player;

struct LevelRecord {
    int index = 0;
    bool won = false;
    std::optional<std::uint64_t> bestMs;
    // "YYYY-MM-DD", for runs kept since days were recorded.
    std::optional<std::string> date;
};

// Every built-in level's record, in level order.
std::vector<LevelRecord> levelRecords(const Player& player);

// "0:42.3" for 42 300 ms; minutes grow past 59 rather than turn into hours.
std::string formatRunTime(std::uint64_t ms);

class RecordsPanel : public Sprite {
  public:
    static constexpr int COLUMNS = 3;
    static constexpr int ROWS = 13;

    RecordsPanel(const std::vector<LevelRecord>& records, std::function<void(int)> onWatch,
                 std::function<void()> onClose);

    // The text a level's row shows, for the tests and the screen readers of the future.
    std::string rowText(int index) const;
    std::shared_ptr<DisplayObject> watchButton(int index) const;
    std::string summaryText() const;

    std::string className() const override { return "RecordsPanel"; }

  private:
    void close();

    std::vector<std::string> rowTexts_;
    std::vector<std::shared_ptr<DisplayObject>> watchButtons_;
    std::string summary_;
    std::function<void(int)> onWatch_;
    std::function<void()> onClose_;
    FocusRing focus_{*this};
};

}  // namespace tw
