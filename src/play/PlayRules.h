// PlayRules: the win and loss of one play of a level, and its report to the shell. It
// listens to the characters for pickups, unlocks and departures, counts what is collected
// and left, decides the end, and turns the player's last choice into the GameEvent the
// shell hears. It knows no HUD, input or dialog: what the play around it shows for each
// of these it is told through Hooks, so the rules run against a bare kernel in tests.
//
// A level is won when the last collectible is picked up while no character is locked, or
// when the last locked character is freed while no collectible is left; it is lost as soon
// as any character leaves the level. A level with neither can only be lost or left.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Model.h"

namespace tw {

class GameEvent;
class GameKernel;
class Player;

class PlayRules {
  public:
    struct Hooks {
        // Collectibles left, and the picture frame of the one just taken.
        std::function<void(int left, int frame)> collectiblesChanged;
        std::function<void()> keysChanged;
        // A character freed for the first time ends the level only once it has been
        // introduced: the play shows its panel and calls win when the player goes on.
        std::function<void(const std::string& classname, std::function<void()> win)>
            introduceCharacter;
        // The end was decided; ended() still answers false while this runs.
        std::function<void(bool won)> ended;
        // The event for the shell.
        std::function<void(GameEvent& event)> report;
    };

    // player may be null (no character is then ever introduced); both must outlive the rules.
    PlayRules(GameKernel& kernel, Player* player, Hooks hooks);
    PlayRules(const PlayRules&) = delete;
    PlayRules& operator=(const PlayRules&) = delete;

    // Starts listening to the characters; once.
    void watch(const std::vector<ModelPtr>& characters);
    // Decides the end; nothing when it is already decided.
    void end(bool won);
    // Sends the event to the shell: type with the optional "leave" parameter.
    void report(std::string_view type, std::optional<bool> leave = std::nullopt);

    bool ended() const { return ended_; }
    bool won() const { return won_; }
    bool reported() const { return reported_; }
    int collected() const { return collected_; }
    bool anyCharacterLocked() const;
    int collectiblesLeft() const;

  private:
    void collectiblePickedUp(const InputData& data);
    void keyPickedUp(const InputData& data);
    void characterFreed(const InputData& data);

    GameKernel& kernel_;
    Player* player_;
    Hooks hooks_;
    std::vector<ModelPtr> characters_;
    int collected_ = 0;
    bool watching_ = false;
    bool ended_ = false;
    bool won_ = false;
    bool reported_ = false;
};

}  // namespace tw
