/*
 * Lists the level packs it is given and turns a click on a level button into a call to the owner.
 * The constructor builds the whole panel once from packs_, so the won counts are those of the
 * moment it was opened. Each button remembers only its pack and level indices, which choose looks
 * up in packs_; that vector must therefore keep its order and size while the panel lives. A
 * playable level goes to onChoose_, and a refused one ends as text in the status line.
 */
#include "shell/screens/PacksPanel.h"

#include "platform/display/Event.h"
#include "platform/display/TextField.h"
#include "platform/system/DataFolders.h"
#include "shell/screens/OverlayPanel.h"
#include "ui/TextButton.h"

namespace tw {

namespace {

constexpr double PANEL_X = OverlayFrame::X, PANEL_Y = OverlayFrame::Y;
constexpr double PANEL_W = OverlayFrame::WIDTH, PANEL_H = OverlayFrame::HEIGHT;
constexpr double LIST_X = 54, LIST_Y = 92, PACK_H = 48;
constexpr double BUTTON_W = 40, BUTTON_H = 22;

}  // namespace

std::vector<std::filesystem::path> packFolders() {
    std::vector<std::filesystem::path> folders;
    if (auto user = userPacksFolder(); !user.empty()) folders.push_back(user);
    std::error_code ec;
    for (const auto& root : assetRootCandidates()) {
        // The error_code overload makes a root that is missing or cannot be read count as having
        // no packs instead of throwing.
        if (std::filesystem::is_directory(root / "packs", ec)) {
            folders.push_back(root / "packs");
            // Only the first asset root with a "packs" folder is used; later candidates are not
            // looked at.
            break;
        }
    }
    return folders;
}

PacksPanel::PacksPanel(std::vector<LevelPack> packs, Choose onChoose, std::function<void()> onClose)
    : packs_(std::move(packs)), onChoose_(std::move(onChoose)), onClose_(std::move(onClose)) {
    setName("packs_panel");
    auto& g = graphics();
    drawOverlayPanel(g);
    addChild(overlayLabel("MORE LEVELS", PANEL_X, PANEL_Y + 10, PANEL_W, 26, 0xFFFFFF, true,
                          TextFormat::Align::Center));
    const std::string where =
        userPacksFolder().empty() ? std::string("your data folder") : userPacksFolder().string();
    addChild(overlayLabel("Level packs: put a pack's folder in " + where, PANEL_X + 20,
                          PANEL_Y + 48, PANEL_W - 40, 12, 0xC9D4FF, false,
                          TextFormat::Align::Center));

    // Sized for every pack, including those past MAX_SHOWN_PACKS. Their lists stay empty, so
    // levelButton gives nullptr for them.
    buttons_.resize(packs_.size());
    for (std::size_t p = 0; p < packs_.size() && p < MAX_SHOWN_PACKS; ++p) {
        const LevelPack& pack = packs_[p];
        // Each pack takes 48 units of height: the third (p = 2) has its line at 92 + 2 * 48 = 188
        // and its buttons 22 lower, at 210.
        const double y = LIST_Y + static_cast<double>(p) * PACK_H;
        std::string line = pack.title;
        if (!pack.author.empty()) line += " by " + pack.author;
        if (pack.ok()) {
            PackProgress progress = PackProgress::open(pack.id);
            std::size_t won = 0;
            // Counts over all the pack's levels, not just those with a button: a pack of 20 shows
            // a total of 20 above 14 buttons.
            for (const auto& level : pack.levels) won += progress.isWon(level.file) ? 1 : 0;
            line += "   " + std::to_string(won) + "/" + std::to_string(pack.levels.size()) + " won";
        } else {
            // A refused pack shows its error in place of the count. The loop below does not test
            // ok(), so levels it does have still get buttons.
            line += "   (" + pack.error + ")";
        }
        packLines_.push_back(line);
        addChild(
            overlayLabel(line, LIST_X, y, PANEL_W - 60, 14, pack.ok() ? 0xFFD84A : 0x8C9BD0, true));
        for (std::size_t l = 0; l < pack.levels.size() && l < MAX_SHOWN_LEVELS; ++l) {
            // Names count from zero and labels from one: the first pack's third level is
            // "pack0_l2" and reads 3.
            auto button = makeTextButton("pack" + std::to_string(p) + "_l" + std::to_string(l),
                                         std::to_string(l + 1), BUTTON_W, BUTTON_H,
                                         {.fontSize = 12, .corner = 6, .labelY = 3});
            button->setPosition(LIST_X + static_cast<double>(l) * (BUTTON_W + 6), y + 22);
            // Only the look changes. The button keeps its listener, since the click is what brings
            // up the reason in the status line.
            if (!pack.levels[l].playable()) button->setAlpha(0.4);
            button->addEventListener(MouseEvent::CLICK, [this, p, l](Event&) { choose(p, l); });
            addChild(button);
            buttons_[p].push_back(button);
            focus_.addButton(button);
        }
    }
    if (packs_.empty()) {
        addChild(overlayLabel("No level packs yet.", PANEL_X, LIST_Y + 60, PANEL_W, 16, 0xDFE6FF,
                              false, TextFormat::Align::Center));
    }
    status_ = overlayLabel("", PANEL_X + 20, PANEL_Y + PANEL_H - 82, PANEL_W - 40, 13, 0xFFB08A,
                           false, TextFormat::Align::Center);
    addChild(status_);

    auto back =
        makeTextButton("back_btn", "BACK", 140, 34, {.fontSize = 16, .corner = 10, .labelY = 7});
    back->setPosition(400 - 70, PANEL_Y + PANEL_H - 46);
    back->addEventListener(MouseEvent::CLICK, [this](Event&) {
        // Runs a local copy, because the owner may drop the panel during the call and onClose_
        // would be destroyed while still running.
        if (auto close = onClose_) close();
    });
    addChild(back);
    focus_.addButton(back);
    focus_.setBack([this] {
        if (auto close = onClose_) close();
    });
}

std::shared_ptr<DisplayObject> PacksPanel::levelButton(std::size_t pack, std::size_t level) const {
    // Covers an index outside the packs as well as a level beyond the shown ones.
    if (pack >= buttons_.size() || level >= buttons_[pack].size()) return nullptr;
    return buttons_[pack][level];
}

std::string PacksPanel::statusText() const {
    return status_ ? status_->text() : "";
}

std::string PacksPanel::packLine(std::size_t pack) const {
    return pack < packLines_.size() ? packLines_[pack] : "";
}

// Does no range check: the indices come from the button listeners, which took them from packs_
// while the panel was built.
void PacksPanel::choose(std::size_t pack, std::size_t level) {
    const PackLevel& chosen = packs_[pack].levels[level];
    if (!chosen.playable()) {
        setStatus("Level " + std::to_string(level + 1) + " (" + chosen.file +
                  ") cannot be played: " + chosen.error);
        return;
    }
    if (onChoose_) onChoose_(packs_[pack], chosen);
}

void PacksPanel::setStatus(const std::string& text) {
    if (status_) status_->setText(text);
}

}  // namespace tw
