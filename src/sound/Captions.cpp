/*
 * Maps sound names to short bracketed texts. captionFor() searches the list that table() hands
 * out, and the sound engine announces only names that get a text back.
 */
#include "sound/Captions.h"

namespace tw {

// The list is built on the first call and then kept, so the returned reference stays valid between
// calls. A vector of pairs keeps the written order, which a map would not.
const std::vector<std::pair<std::string, std::string>>& Captions::table() {
    // Captions say what happened, not what the sound is like, and stay short enough for
    // one line at the bottom of the stage.
    static const std::vector<std::pair<std::string, std::string>> TABLE = {
        {"ButtonSnd", "[click]"},
        {"PanelOpenSnd", "[panel opens]"},
        {"KidTeleportSnd", "[teleport]"},
        {"LevelSuccessSnd", "[level complete]"},
        {"GameOverSnd", "[game over]"},
        {"Collectible0Snd", "[pickup]"},
        {"Collectible1Snd", "[pickup]"},
        {"Collectible2Snd", "[pickup]"},
        {"Collectible3Snd", "[pickup]"},
        {"Collectible4Snd", "[pickup]"},
        {"KeySnd", "[key taken]"},
        {"DoorOpenSnd", "[door opens]"},
        {"DoorCloseSnd", "[door closes]"},
        {"LockedDoorOpenSnd", "[lock opens]"},
        {"PressurePadOnSnd", "[plate pressed]"},
        {"PressurePadOffSnd", "[plate released]"},
        {"FloorSpikesOnSnd", "[spikes shoot up]"},
        {"FloorSpikesOffSnd", "[spikes retract]"},
        {"HoleAnimSnd", "[falls into a hole]"},
        {"SoundAlarmSnd", "[alarm rings]"},
        {"PushBlockSnd", "[block scrapes]"},
        {"DogBarkSnd", "[bark]"},
        {"BigKidJumpSnd", "[jump]"},
        {"GirlScreamSnd", "[scream]"},
        {"HeavyKidRollSnd", "[roll]"},
        {"NerdFixWiresSnd", "[wires fixed]"},
        {"ChaseMonsterWakeSnd", "[monster wakes]"},
        {"MonsterStunSnd", "[monster stunned]"},
        {"BullChargeSnd", "[bull charges]"},
        {"BullSlamSnd", "[bull slams]"},
        {"MonsterWallSmashSnd", "[wall smashed]"},
        {"MainMenuMusic", "[menu music]"},
        {"CutsceneMusic", "[story music]"},
        {"InGameMusic", "[level music]"},
    };
    return TABLE;
}

std::string Captions::captionFor(std::string_view soundName) {
    // The comparison is exact and the first match wins: "KeySnd" gives "[key taken]", "keysnd"
    // gives nothing.
    for (const auto& [name, caption] : table()) {
        if (name == soundName) return caption;
    }
    // An unknown name is not an error: SoundEngine::announce() takes the empty string to mean that
    // there is nothing to tell.
    return {};
}

}  // namespace tw
