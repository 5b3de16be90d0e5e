// "More levels": the level packs found in the user's data folder and those that come with
// the game, opened from the level select. Each pack shows its title, author and how much
// of it the player has won, then a button per level; a level the checks refused is greyed
// and says why when chosen. Choosing a playable one hands its pack folder and file to the
// owner, who asks the shell to play it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "shell/LevelPacks.h"
#include "ui/FocusRing.h"

namespace tw {

class TextField;

// The folders packs are looked for in: the user's own first, then the game's.
std::vector<std::filesystem::path> packFolders();

class PacksPanel : public Sprite {
  public:
    using Choose = std::function<void(const LevelPack& pack, const PackLevel& level)>;
    static constexpr std::size_t MAX_SHOWN_PACKS = 8;
    static constexpr std::size_t MAX_SHOWN_LEVELS = 14;

    PacksPanel(std::vector<LevelPack> packs, Choose onChoose, std::function<void()> onClose);

    const std::vector<LevelPack>& packs() const { return packs_; }
    // The button of a pack's level; nullptr when it is not shown.
    std::shared_ptr<DisplayObject> levelButton(std::size_t pack, std::size_t level) const;
    // The line under the list: the reason a greyed level cannot be played, and the like.
    std::string statusText() const;
    // Each shown pack's line: "TITLE by AUTHOR  won/total", or its reason.
    std::string packLine(std::size_t pack) const;

    std::string className() const override { return "PacksPanel"; }

  private:
    void choose(std::size_t pack, std::size_t level);
    void setStatus(const std::string& text);

    std::vector<LevelPack> packs_;
    std::vector<std::string> packLines_;
    std::vector<std::vector<std::shared_ptr<DisplayObject>>> buttons_;
    std::shared_ptr<TextField> status_;
    Choose onChoose_;
    std::function<void()> onClose_;
    FocusRing focus_{*this};
};

}  // namespace tw
