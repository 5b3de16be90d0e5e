/*
 * Collects one record per built-in level and lays the records out as a fixed grid with a summary
 * line beneath. levelRecords joins two sources, the player's progress for the won mark and
 * ReplayStore for the time and date. The panel's constructor then builds all rows in one pass,
 * adding up the wins and the total time as it goes. What it shows is a snapshot, with the row
 * texts and watch buttons stored by level index for later lookup. Watching and closing are both
 * left to the owner's callbacks.
 */
#include "shell/screens/RecordsPanel.h"

#include <cstdio>

#include "game/Player.h"
#include "platform/display/Event.h"
#include "platform/display/TextField.h"
#include "play/ReplayStore.h"
#include "shell/screens/OverlayPanel.h"
#include "ui/TextButton.h"

namespace tw {

namespace {

constexpr double PANEL_X = OverlayFrame::X, PANEL_Y = OverlayFrame::Y;
constexpr double PANEL_W = OverlayFrame::WIDTH, PANEL_H = OverlayFrame::HEIGHT;
constexpr double COLUMN_W = 232, ROW_H = 26, FIRST_ROW_Y = 100, FIRST_COLUMN_X = 50;

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

std::vector<LevelRecord> levelRecords(const Player& player) {
    std::vector<LevelRecord> records;
    for (int i = 0; i < static_cast<int>(Player::TOTAL_LEVELS); ++i) {
        LevelRecord r;
        r.index = i;
        // Progress and kept runs are separate sources and may disagree: a level can be won with no
        // run kept, so bestMs may be empty while won is true.
        r.won = player.isLevelCompleted(i);
        r.bestMs = ReplayStore::bestRunMs(i);
        r.date = ReplayStore::bestRunDate(i);
        records.push_back(std::move(r));
    }
    return records;
}

std::string formatRunTime(std::uint64_t ms) {
    // Rounds to the nearest tenth before splitting, so that a carry reaches the minutes: 59 960 ms
    // becomes 600 tenths and reads 1:00.0, not 0:60.0.
    const std::uint64_t tenths = (ms + 50) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                  static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60),
                  static_cast<unsigned long long>(tenths % 10));
    return text;
}

RecordsPanel::RecordsPanel(const std::vector<LevelRecord>& records,
                           std::function<void(int)> onWatch, std::function<void()> onClose)
    : onWatch_(std::move(onWatch)), onClose_(std::move(onClose)) {
    setName("records_panel");
    auto& g = graphics();
    drawOverlayPanel(g);
    addChild(overlayLabel("RECORDS", PANEL_X, PANEL_Y + 10, PANEL_W, 26, 0xFFFFFF, true,
                          TextFormat::Align::Center));
    addChild(overlayLabel("Your best time for every level, and the day you set it", PANEL_X,
                          PANEL_Y + 48, PANEL_W, 13, 0xC9D4FF, false, TextFormat::Align::Center));

    int won = 0;
    std::uint64_t total = 0;
    // Both vectors are indexed by r.index, so an index must also be below records.size().
    // levelRecords meets this by numbering its records 0, 1, 2 and so on.
    rowTexts_.resize(records.size());
    watchButtons_.resize(records.size());
    for (const LevelRecord& r : records) {
        // The grid has 3 * 13 = 39 cells; a record outside it gets no row and adds nothing to the
        // sums.
        if (r.index < 0 || r.index >= COLUMNS * ROWS) continue;
        // Fills column by column: index 15 is column 1, row 2, which puts it at x = 50 + 238 = 288
        // and y = 100 + 52 = 152.
        const double x = FIRST_COLUMN_X + (r.index / ROWS) * (COLUMN_W + 6);
        const double y = FIRST_ROW_Y + (r.index % ROWS) * ROW_H;
        // With 13 rows to a column, parity of the index also alternates the stripes between
        // neighbouring columns: index 0 is shaded, index 13 beside it is not.
        if (r.index % 2 == 0) {
            g.lineStyle();
            g.beginFill(0xFFFFFF, 0.05);
            g.drawRoundRect(x - 6, y - 3, COLUMN_W, ROW_H - 2, 8, 8);
            g.endFill();
        }
        const bool hasRun = r.bestMs.has_value();
        // A kept run counts as a win even if the progress does not mark the level won.
        if (r.won || hasRun) ++won;
        if (hasRun) total += *r.bestMs;
        const std::string number = twoDigits(r.index + 1);
        const std::string time = hasRun ? formatRunTime(*r.bestMs) : (r.won ? "won" : "-");
        const std::string date = r.date.value_or("");
        addChild(overlayLabel(number, x, y, 30, 14, 0xFFD84A, true));
        addChild(overlayLabel(time, x + 30, y, 62, 14, hasRun || r.won ? 0xFFFFFF : 0x8C9BD0, true,
                              TextFormat::Align::Right));
        addChild(overlayLabel(date, x + 98, y + 2, 80, 11, 0xC9D4FF, false));
        rowTexts_[r.index] = number + " " + time + (date.empty() ? "" : " " + date);
        // Without a run the slot in watchButtons_ stays null, which is what watchButton then
        // returns.
        if (hasRun) {
            auto watch = makeTextButton("watch_r" + std::to_string(r.index), "watch", 44, 18,
                                        {.fontSize = 10, .corner = 6, .labelY = 2});
            watch->setPosition(x + COLUMN_W - 56, y + 1);
            // Copied because r refers to the caller's records, which need not outlive the
            // constructor.
            const int index = r.index;
            watch->addEventListener(MouseEvent::CLICK, [this, index](Event&) {
                if (onWatch_) onWatch_(index);
            });
            addChild(watch);
            watchButtons_[r.index] = watch;
            focus_.addButton(watch);
        }
    }

    summary_ = std::to_string(won) + " of " + std::to_string(records.size()) + " levels won";
    // The sum is rounded once, so it can differ from the rows added up: two runs of 1 040 ms each
    // read 0:01.0, but together 0:02.1.
    if (total > 0) summary_ += "   -   best times together " + formatRunTime(total);
    addChild(overlayLabel(summary_, PANEL_X, FIRST_ROW_Y + ROWS * ROW_H + 8, PANEL_W, 13, 0xDFE6FF,
                          false, TextFormat::Align::Center));

    auto back =
        makeTextButton("back_btn", "BACK", 140, 34, {.fontSize = 16, .corner = 10, .labelY = 7});
    back->setPosition(400 - 70, PANEL_Y + PANEL_H - 46);
    back->addEventListener(MouseEvent::CLICK, [this](Event&) { close(); });
    addChild(back);
    // Added last, so BACK follows the watch buttons in focus_.
    focus_.addButton(back);
    focus_.setBack([this] { close(); });
}

std::string RecordsPanel::rowText(int index) const {
    return index >= 0 && index < static_cast<int>(rowTexts_.size()) ? rowTexts_[index] : "";
}

std::shared_ptr<DisplayObject> RecordsPanel::watchButton(int index) const {
    return index >= 0 && index < static_cast<int>(watchButtons_.size()) ? watchButtons_[index]
                                                                        : nullptr;
}

std::string RecordsPanel::summaryText() const {
    return summary_;
}

void RecordsPanel::close() {
    // The owner drops the panel; nothing of it may run after that.
    auto onClose = onClose_;
    if (onClose) onClose();
}

}  // namespace tw
