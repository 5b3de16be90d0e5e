/*
 * Checks that the names in the game's sound manifest have short bracketed captions, and that the
 * engine hands captions to listeners as sounds start. The fixture installs a manual clock and a
 * recording player, so time moves only when a test advances it. Its listener appends name and
 * caption to one list, which the tests compare with the sounds they asked for. Engine state is
 * static, so it is reset before and after each test.
 */
#include "sound/Captions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/Time.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "sound/SoundEngine.h"

namespace tw {
namespace {

TEST(CaptionsTableTest, EverySoundAndMusicOfTheGameHasACaption) {
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/assets/sounds/sounds.json");
    ASSERT_TRUE(file);
    const auto sources = nlohmann::json::parse(file);
    std::set<std::string> names;
    for (const char* group : {"sounds", "music"}) {
        for (const auto& [name, value] : sources.at(group).items()) names.insert(name);
    }
    // The set merges a name found in both groups. The lower bound keeps the loop below from
    // passing on a nearly empty manifest.
    ASSERT_GE(names.size(), 29u);
    for (const std::string& name : names) {
        const std::string caption = Captions::captionFor(name);
        EXPECT_FALSE(caption.empty()) << name;
        EXPECT_EQ(caption.front(), '[') << name;
        EXPECT_EQ(caption.back(), ']') << name;
        EXPECT_LE(caption.size(), 24u) << name;
    }
    EXPECT_EQ(Captions::captionFor("DogBarkSnd"), "[bark]");
    EXPECT_EQ(Captions::captionFor("DoorOpenSnd"), "[door opens]");
    EXPECT_EQ(Captions::captionFor("ChaseMonsterWakeSnd"), "[monster wakes]");
    EXPECT_EQ(Captions::captionFor("NoSuchSnd"), "");
}

class SoundCaptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        setSoundPlayer(&mixer);
        mixer.setAcceptAll(true);
        SoundEngine::reset();
        // The 100 is the tick in milliseconds: a sound already started in it is not started again.
        engine = std::make_unique<SoundEngine>(100);
        listener = SoundEngine::addCaptionListener(
            [this](const std::string& caption, const std::string& name) {
                heard.push_back(name + " " + caption);
            });
    }
    // The clock and the player were installed as pointers to fixture members, so both are unset
    // before those members are destroyed.
    void TearDown() override {
        engine.reset();
        SoundEngine::reset();
        enterFrame().clear();
        setSoundPlayer(nullptr);
        setProcessClock(nullptr);
    }
    // Ten frames of 10 ms add up to one engine tick, after which the same name may start again.
    void nextTick() {
        for (int i = 0; i < 10; ++i) {
            clock.advance(10);
            mixer.update();
            enterFrame().dispatch();
        }
    }

    ManualClock clock{5000};
    RecordingSoundPlayer mixer;
    std::unique_ptr<SoundEngine> engine;
    std::uint64_t listener = 0;
    std::vector<std::string> heard;
};

TEST_F(SoundCaptionsTest, NothingIsAnnouncedWhileCaptionsAreOff) {
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_TRUE(heard.empty());
    // The sound did start, so the empty list comes from the caption switch and not from a failed
    // play.
    EXPECT_TRUE(SoundEngine::isPlaying("DogBarkSnd"));
}

TEST_F(SoundCaptionsTest, EachStartedSoundIsAnnouncedOnceByName) {
    SoundEngine::setCaptionsEnabled(true);
    SoundEngine::play("DogBarkSnd", 0.6);
    SoundEngine::play("DoorOpenSnd");
    // Held back by the tick: no second sound, no second caption.
    SoundEngine::play("DogBarkSnd", 0.6);
    SoundEngine::loop("InGameMusic");
    EXPECT_EQ(heard, (std::vector<std::string>{"DogBarkSnd [bark]", "DoorOpenSnd [door opens]",
                                               "InGameMusic [level music]"}));
    nextTick();
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back(), "DogBarkSnd [bark]");
}

TEST_F(SoundCaptionsTest, MutedByTheMasterVolumeStillAnnouncesButTheEngineSwitchDoesNot) {
    SoundEngine::setCaptionsEnabled(true);
    mixer.setMasterVolume(0);  // the settings dialog's mute
    SoundEngine::play("ChaseMonsterWakeSnd", 0.5);
    EXPECT_EQ(heard, std::vector<std::string>{"ChaseMonsterWakeSnd [monster wakes]"});
    // Without a new tick the second play would be held back anyway, and the count would stay at 1
    // whether or not mute worked.
    nextTick();
    SoundEngine::mute();  // nothing plays at all
    SoundEngine::play("ChaseMonsterWakeSnd", 0.5);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SoundCaptionsTest, RemovedListenersAndCaptionlessNamesHearNothing) {
    SoundEngine::setCaptionsEnabled(true);
    mixer.setAcceptAll(false);  // unknown names cannot be made
    SoundEngine::play("NoSuchSnd");
    EXPECT_TRUE(heard.empty());
    mixer.setAcceptAll(true);
    SoundEngine::removeCaptionListener(listener);
    // This name has not been played yet, so the tick cannot explain the silence; only the removal
    // can.
    SoundEngine::play("KeySnd", 0.5);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tw
