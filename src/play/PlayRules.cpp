/*
 * Decides how a play of a level ends from the outputs its characters fire. watch has to run first
 * to connect the handlers; those for pickups and unlocks count the locked characters and remaining
 * collectibles afresh, and a result goes through end, where the first one stands. Telling the
 * shell is a separate step, report, which nothing here calls.
 */
#include "play/PlayRules.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "game/GameEvent.h"
#include "game/Player.h"
#include "world/Character.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/WorldSound.h"

namespace tw {

namespace {

bool isGone(const Model* model) {
    return !model || model->isDestroyed() || !model->kernel();
}

}  // namespace

PlayRules::PlayRules(GameKernel& kernel, Player* player, Hooks hooks)
    : kernel_(kernel), player_(player), hooks_(std::move(hooks)) {}

// The listeners capture this, so the object must exist for as long as a character can fire them.
// Later calls do nothing, even with another list, so no pickup is counted twice.
void PlayRules::watch(const std::vector<ModelPtr>& characters) {
    if (watching_) return;
    watching_ = true;
    characters_ = characters;
    for (const auto& model : characters_) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (!character) continue;
        character->addOutputListener("onPickedUpCollectible", {this, "onPickedUpCollectible"},
                                     [this](const InputData& d) { collectiblePickedUp(d); });
        character->addOutputListener("onPickedUpKey", {this, "onPickedUpKey"},
                                     [this](const InputData& d) { keyPickedUp(d); });
        character->addOutputListener("onDeactivate", {this, "onDeactivate"},
                                     [this](const InputData&) { end(false); });
        character->addOutputListener("onUnlock", {this, "onUnlock"},
                                     [this](const InputData& d) { characterFreed(d); });
    }
}

// A character that is destroyed or out of its kernel no longer counts, so it cannot hold back a
// win.
bool PlayRules::anyCharacterLocked() const {
    return std::any_of(characters_.begin(), characters_.end(), [](const ModelPtr& model) {
        auto* character = dynamic_cast<Character*>(model.get());
        return character && !isGone(character) && character->isLocked;
    });
}

int PlayRules::collectiblesLeft() const {
    // A collectible picked up stays in the kernel, dead, until the end of the kernel step;
    // counting only live ones keeps two pickups before one step from both seeing the other.
    int left = 0;
    for (const auto& model : kernel_.find("collectible")) left += !model->isDead();
    return left;
}

void PlayRules::collectiblePickedUp(const InputData& data) {
    // The collectible just taken must already be dead or out of the kernel here; otherwise the
    // last pickup would still find 1 left and not win.
    const int left = collectiblesLeft();
    const auto* collectible = dynamic_cast<const Collectible*>(data.activator);
    if (hooks_.collectiblesChanged)
        hooks_.collectiblesChanged(left, collectible ? collectible->frame : 1);
    ++collected_;
    // The sound changes with the first four pickups and then stays: the first plays
    // Collectible1Snd, the sixth Collectible4Snd.
    WorldSound::play("Collectible" + std::to_string(std::min(collected_, 4)) + "Snd", 0.5);
    if (!anyCharacterLocked() && left <= 0) end(true);
}

void PlayRules::keyPickedUp(const InputData& /*data*/) {
    WorldSound::play("Collectible0Snd", 0.5);
    if (hooks_.keysChanged) hooks_.keysChanged();
}

void PlayRules::characterFreed(const InputData& data) {
    if (anyCharacterLocked() || collectiblesLeft() > 0 || !data.caller) return;
    const std::string classname = data.caller->classname();
    if (player_ && !player_->hasUnlockedCharacter(classname) && hooks_.introduceCharacter) {
        // The level is still open while the introduction waits, so a character leaving then loses
        // it, and the later win call changes nothing.
        hooks_.introduceCharacter(classname, [this] { end(true); });
        player_->unlockCharacter(classname);
    } else {
        end(true);
    }
}

void PlayRules::end(bool won) {
    if (ended_) return;
    won_ = won;
    if (hooks_.ended) hooks_.ended(won);
    ended_ = true;
}

void PlayRules::report(std::string_view type, std::optional<bool> leave) {
    reported_ = true;
    auto params = std::make_shared<EventParams>();
    // Without a choice the parameter is absent, which a listener can tell from false.
    if (leave) params->set("leave", *leave);
    GameEvent event{std::string(type), params};
    if (hooks_.report) hooks_.report(event);
}

}  // namespace tw
