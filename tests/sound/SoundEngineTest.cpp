/*
 * Drives the sound engine through its static calls and checks the result in two places: the
 * engine's own state and the starts, stops and volumes noted by a recording player. Time comes
 * from a manual clock, so fades and delays are stepped in exact 10 ms frames and their volumes can
 * be worked out by hand. The fixture creates the single engine instance with a 100 ms tick and
 * resets the static state around each test. Standard error is captured throughout, which lets
 * tests read the engine's log.
 */
#include "sound/SoundEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ByteBuffer.h"
#include "platform/Time.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "sound/SoundObject.h"

namespace tw {
namespace {

class SoundEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        setSoundPlayer(&mixer);
        mixer.setAcceptAll(true);
        SoundEngine::reset();
        engine = std::make_unique<SoundEngine>(100);
        testing::internal::CaptureStderr();
    }
    // Capturing ends first, then the engine goes while its clock and player are still installed.
    // Both of those are fixture members, so the global pointers to them must be cleared before the
    // fixture dies.
    void TearDown() override {
        log = testing::internal::GetCapturedStderr();
        engine.reset();
        SoundEngine::reset();
        enterFrame().clear();
        setSoundPlayer(nullptr);
        setProcessClock(nullptr);
    }

    // Frames 10 ms apart, each delivering due end notifications first, as the game loop does.
    void runFor(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            mixer.update();
            enterFrame().dispatch();
        }
    }
    // The sound must already have been played successfully, because an unknown name yields a null
    // object that is dereferenced here.
    double volumeOf(const std::string& name) {
        return SoundEngine::findSoundObject(name)->channel().volume();
    }
    // Reading the capture also ends it, so a new one is started at once; TearDown expects one to
    // be running. Each call therefore returns only what was logged since the previous one.
    std::string capturedLog() {
        std::string text = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return text;
    }

    ManualClock clock{5000};
    RecordingSoundPlayer mixer;
    std::unique_ptr<SoundEngine> engine;
    std::string log;
};

// The constructor throws while an instance exists, and the refused attempt must leave the
// registered instance unchanged.
TEST_F(SoundEngineTest, SecondInstanceIsRefused) {
    try {
        SoundEngine second;
        FAIL() << "a second engine was made";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(),
                     "An instance of SoundEngine already exists. SoundEngine is a singleton "
                     "class and can only be instatiated once.");
    }
    EXPECT_EQ(SoundEngine::instance(), engine.get());
}

// With the clock at 5000 the first play starts, the one at 5050 is dropped and the one at 5100
// starts again.
TEST_F(SoundEngineTest, SameSoundStartsOncePerTick) {
    SoundEngine::play("ButtonSnd", 0.2);
    clock.advance(50);
    SoundEngine::play("ButtonSnd", 0.2);
    ASSERT_EQ(mixer.starts().size(), 1u);
    EXPECT_DOUBLE_EQ(mixer.starts()[0].options.volume, 0.2);
    clock.advance(50);  // the next 100 ms tick
    SoundEngine::play("ButtonSnd", 0.2);
    ASSERT_EQ(mixer.starts().size(), 2u);
    // The second playback overlaps the first instead of restarting it.
    EXPECT_EQ(mixer.activeCount(), 2);
    EXPECT_TRUE(mixer.stops().empty());
    // A different sound is not held back by the tick.
    SoundEngine::play("DoorOpenSnd");
    EXPECT_EQ(mixer.starts().size(), 3u);
    // Plain starts have no fade or delay to follow, so they leave the update timer off.
    EXPECT_FALSE(SoundEngine::updateTimerRunning());
}

TEST_F(SoundEngineTest, LoopFadingInReachesItsVolumeAndStopsTheTimer) {
    SoundOptions options;
    options.fadeTime = 0.4;
    options.endVolume = 0.5;
    SoundEngine::loop("InGameMusic", options);
    ASSERT_EQ(mixer.starts().size(), 1u);
    EXPECT_EQ(mixer.starts()[0].options.loops, SoundObject::ENDLESS_LOOPS);
    EXPECT_DOUBLE_EQ(mixer.starts()[0].options.volume, 0);
    EXPECT_TRUE(SoundEngine::updateTimerRunning());
    runFor(200);
    // Halfway through the 400 ms fade from 0 to 0.5 the volume is 0.25.
    EXPECT_NEAR(volumeOf("InGameMusic"), 0.25, 1e-9);
    runFor(200);
    EXPECT_NEAR(volumeOf("InGameMusic"), 0.5, 1e-9);
    // Active here means being updated by a fade or delay, not being heard: the count is 0 while
    // the music plays on.
    EXPECT_EQ(SoundEngine::activeCount(), 0u);
    EXPECT_FALSE(SoundEngine::updateTimerRunning());
    EXPECT_TRUE(SoundEngine::isPlaying("InGameMusic"));
}

// Covers two ways to have nothing to fade: a name that was never played, and one that counts as
// playing although the mixer had no channel for it. Neither may leave the timer running.
TEST_F(SoundEngineTest, FadeOutOfASilentSoundDoesNothing) {
    SoundEngine::fadeOut("MainMenuMusic", 0.4);  // never played
    mixer.setChannelLimit(0);
    SoundEngine::loop("MainMenuMusic");  // counts as playing, but has no playback
    SoundEngine::fadeOut("MainMenuMusic", 0.4);
    EXPECT_EQ(SoundEngine::activeCount(), 0u);
    EXPECT_FALSE(SoundEngine::updateTimerRunning());
}

TEST_F(SoundEngineTest, FadeOutReachesSilenceAfterOneExtraUpdateAndStops) {
    SoundEngine::loop("MainMenuMusic");
    SoundEngine::fadeOut("MainMenuMusic", 0.4);
    const Playback::Id id = mixer.starts()[0].id;
    runFor(400);
    EXPECT_TRUE(SoundEngine::isPlaying("MainMenuMusic"));
    // The fade lags one 10 ms frame behind: after 400 ms it stands where 390 ms would put it, at 1
    // - 390/400 = 0.025. The next frame reaches silence and stops the playback.
    EXPECT_NEAR(volumeOf("MainMenuMusic"), 0.025, 1e-9);
    runFor(10);
    EXPECT_FALSE(SoundEngine::isPlaying("MainMenuMusic"));
    EXPECT_EQ(mixer.stops(), std::vector<Playback::Id>{id});
    EXPECT_FALSE(SoundEngine::updateTimerRunning());
}

TEST_F(SoundEngineTest, FadeToWaitsForItsDelayAndKeepsPlaying) {
    SoundEngine::loop("InGameMusic");
    // The arguments are a 0.2 s duration, the target 0.5 and a 0.1 s delay. Volume stays at 1 for
    // 100 ms, is 0.75 halfway through the fade and 0.5 at 300 ms.
    SoundEngine::fadeTo("InGameMusic", 0.2, 0.5, 0.1);
    runFor(100);
    EXPECT_DOUBLE_EQ(volumeOf("InGameMusic"), 1);
    runFor(100);
    EXPECT_NEAR(volumeOf("InGameMusic"), 0.75, 1e-9);
    runFor(100);
    EXPECT_NEAR(volumeOf("InGameMusic"), 0.5, 1e-9);
    EXPECT_TRUE(SoundEngine::isPlaying("InGameMusic"));
    EXPECT_TRUE(mixer.stops().empty());
}

TEST_F(SoundEngineTest, StartOptionsAndTheirDefaults) {
    // The delay is given in seconds and kept in milliseconds, so 1.5 becomes 1500. When both
    // volumes are given, startVolume wins over volume, hence 0.7 rather than 0.3.
    SoundEngine::play("KeySnd", SoundOptions::fromObject(nlohmann::json{
                                    {"delay", 1.5}, {"volume", 0.3}, {"startVolume", 0.7}}));
    const SoundObject* key = SoundEngine::findSoundObject("KeySnd");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->delay(), 1500u);
    EXPECT_DOUBLE_EQ(key->startVolume(), 0.7);
    EXPECT_TRUE(key->delayed());
    EXPECT_TRUE(mixer.starts().empty());
    runFor(1490);
    EXPECT_TRUE(mixer.starts().empty());
    runFor(10);
    ASSERT_EQ(mixer.starts().size(), 1u);
    EXPECT_DOUBLE_EQ(mixer.starts()[0].options.volume, 0.7);
    EXPECT_FALSE(SoundEngine::updateTimerRunning());

    // Unlike the delay, startTime is already in milliseconds and reaches the player as 250. The
    // unknown key "extra" is ignored, and both volumes default to 1.
    SoundEngine::play("DoorOpenSnd", SoundOptions::fromObject(nlohmann::json{
                                         {"startTime", 250}, {"repeat", 2}, {"extra", 1}}));
    const SoundObject* door = SoundEngine::findSoundObject("DoorOpenSnd");
    EXPECT_DOUBLE_EQ(door->startVolume(), 1);
    EXPECT_DOUBLE_EQ(door->endVolume(), 1);
    EXPECT_EQ(mixer.starts().back().options.loops, 2);
    EXPECT_DOUBLE_EQ(mixer.starts().back().options.startMs, 250);
}

TEST_F(SoundEngineTest, StartingAFadeWhilePlayingContinuesFromWhatIsHeard) {
    SoundEngine::play("CutsceneMusic", 0.6);
    // Moves to the next tick; otherwise the second play would be held back and the new options
    // never applied.
    clock.advance(100);
    SoundOptions options;
    options.fadeTime = 0.4;
    options.volume = 0;  // ignored: a running playback sets the start
    SoundEngine::play("CutsceneMusic", options);
    EXPECT_DOUBLE_EQ(SoundEngine::findSoundObject("CutsceneMusic")->startVolume(), 0.6);
    EXPECT_DOUBLE_EQ(mixer.starts().back().options.volume, 0.6);
}

TEST_F(SoundEngineTest, EndOfPlaybackIsNoticed) {
    SoundEngine::play("GameOverSnd");
    EXPECT_TRUE(SoundEngine::isPlaying("GameOverSnd"));
    // Ending a playback is not enough by itself for the test: the update that follows delivers the
    // notification to the engine.
    mixer.finish(mixer.starts()[0].id);
    mixer.update();
    EXPECT_FALSE(SoundEngine::isPlaying("GameOverSnd"));
}

// Both playbacks belong to one sound object, so the end notice of the older one must not clear the
// playing state that the newer one still holds.
TEST_F(SoundEngineTest, EndOfAnOverlappedPlaybackDoesNotStopTheNewest) {
    SoundEngine::play("ButtonSnd");
    clock.advance(100);
    SoundEngine::play("ButtonSnd");
    mixer.finish(mixer.starts()[0].id);
    mixer.update();
    EXPECT_TRUE(SoundEngine::isPlaying("ButtonSnd"));
}

TEST_F(SoundEngineTest, WithoutAFreeChannelTheSoundStillCountsAsPlaying) {
    mixer.setChannelLimit(0);
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_TRUE(SoundEngine::isPlaying("DogBarkSnd"));
    SoundEngine::stop("DogBarkSnd");
    EXPECT_FALSE(SoundEngine::isPlaying("DogBarkSnd"));
}

// A failed creation leaves no object behind, so a later play looks the name up again and succeeds
// once the mixer knows it.
TEST_F(SoundEngineTest, UnknownNameIsReportedAndTriedAgainLater) {
    mixer.setAcceptAll(false);
    SoundEngine::play("NoSuchSnd");
    EXPECT_EQ(SoundEngine::findSoundObject("NoSuchSnd"), nullptr);
    EXPECT_NE(capturedLog().find("[ SoundEngine ] >> ERROR -> Cannot create SoundObject. Class "
                                 "linkage 'NoSuchSnd' not found."),
              std::string::npos);
    mixer.addSound("NoSuchSnd");
    SoundEngine::play("NoSuchSnd");
    EXPECT_EQ(mixer.startedNames(), std::vector<std::string>{"NoSuchSnd"});
    // The earlier read already took the error message, so this text holds only what the second
    // play logged.
    const std::string lines = capturedLog();
    EXPECT_NE(lines.find("started NoSuchSnd"), std::string::npos);
    EXPECT_NE(lines.find("playing NoSuchSnd"), std::string::npos);
}

// Muting hides state rather than clearing it. While muted, isPlaying answers false and stop and
// fadeOutAll do nothing, so the music counts as playing again after unMute.
TEST_F(SoundEngineTest, MutedEngineIgnoresEverythingAndCreatesNothing) {
    SoundEngine::play("MainMenuMusic");
    SoundEngine::mute();
    EXPECT_TRUE(SoundEngine::isMuted());
    EXPECT_EQ(mixer.masterVolume(), 0);
    SoundEngine::play("PushBlockSnd", 0.3);
    EXPECT_EQ(SoundEngine::findSoundObject("PushBlockSnd"), nullptr);
    EXPECT_FALSE(SoundEngine::isPlaying("MainMenuMusic"));
    SoundEngine::stop("MainMenuMusic");
    SoundEngine::fadeOutAll(0.4);
    EXPECT_TRUE(mixer.stops().empty());
    EXPECT_EQ(SoundEngine::activeCount(), 0u);
    SoundEngine::unMute();
    EXPECT_EQ(mixer.masterVolume(), 1);
    EXPECT_TRUE(SoundEngine::isPlaying("MainMenuMusic"));
}

TEST_F(SoundEngineTest, VolumeAppliesAtOnceEvenWhileMuted) {
    EXPECT_EQ(mixer.masterVolume(), 1);
    SoundEngine::mute();
    SoundEngine::setVolume(0.4);
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 0.4);
    EXPECT_TRUE(SoundEngine::isMuted());
    SoundEngine::unMute();
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 0.4);
}

TEST_F(SoundEngineTest, FadeOutAllFadesWhatPlays) {
    SoundEngine::loop("MainMenuMusic");
    SoundEngine::play("ButtonSnd");
    // The button sound has ended before the fade, so only the music is picked up and the active
    // count is 1.
    mixer.finish(mixer.starts()[1].id);
    mixer.update();
    SoundEngine::fadeOutAll(0.1);
    EXPECT_EQ(SoundEngine::activeCount(), 1u);
    // 100 ms of fade plus the one extra frame a fade out needs before it stops.
    runFor(110);
    EXPECT_FALSE(SoundEngine::isPlaying("MainMenuMusic"));
    EXPECT_EQ(mixer.stops().size(), 1u);
}

TEST_F(SoundEngineTest, StopAllSilencesEveryKnownSound) {
    SoundEngine::loop("MainMenuMusic");
    SoundEngine::play("DoorOpenSnd");
    SoundEngine::stopAll();
    // The mixer is silenced with a single call for everything, while the engine also clears the
    // playing state of both sounds.
    EXPECT_EQ(mixer.stopAllCount(), 1);
    EXPECT_EQ(mixer.activeCount(), 0);
    EXPECT_FALSE(SoundEngine::isPlaying("MainMenuMusic"));
    EXPECT_FALSE(SoundEngine::isPlaying("DoorOpenSnd"));
}

TEST_F(SoundEngineTest, DestroyStopsAndForgetsEvenWhileFading) {
    SoundOptions options;
    options.fadeTime = 0.4;
    SoundEngine::loop("InGameMusic", options);
    SoundEngine::destroy();
    EXPECT_EQ(mixer.stops().size(), 1u);
    EXPECT_EQ(SoundEngine::findSoundObject("InGameMusic"), nullptr);
    EXPECT_FALSE(SoundEngine::updateTimerRunning());
    runFor(50);  // no update may reach the forgotten objects
    // Only 50 ms have passed since the first loop, so a remembered sound would still be held back
    // by the tick. It starts because destroy dropped the old object.
    SoundEngine::loop("InGameMusic");
    EXPECT_TRUE(SoundEngine::isPlaying("InGameMusic"));
}

TEST_F(SoundEngineTest, PackedLibraryIsUnpackedForTheMixer) {
    // Layout of a packed library: an entry count, then for each entry its name, its byte length
    // and the raw bytes. The length 4 matches "RIFF".
    ByteBuffer packed;
    packed.writeUnsignedInt(2);
    for (const char* name : {"ExtraSnd", "OtherSnd"}) {
        packed.writeUTF(name);
        packed.writeUnsignedInt(4);
        packed.writeUTFBytes("RIFF");
    }
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    bool complete = false, failed = false;
    engine->onLoadProgress = [&](std::size_t done, std::size_t total) {
        progress.emplace_back(done, total);
    };
    engine->onLoadComplete = [&] { complete = true; };
    engine->onLoadError = [&] { failed = true; };
    engine->loadBytes(packed);
    ASSERT_TRUE(complete);
    EXPECT_FALSE(failed);
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{2}, std::size_t{2}));
    // Each entry is written to a folder as its name plus ".wav", and the mixer is pointed at that
    // folder. Destroy deletes the folder and clears the mixer's path.
    const std::filesystem::path folder = mixer.externalLibrary();
    std::ifstream file(folder / "ExtraSnd.wav", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(content, "RIFF");
    SoundEngine::destroy();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(mixer.externalLibrary().empty());
}

TEST_F(SoundEngineTest, PackedLibraryWithAPathOrCutShortFails) {
    bool failed = false, complete = false;
    engine->onLoadError = [&] { failed = true; };
    engine->onLoadComplete = [&] { complete = true; };
    // The entry is complete, with the one byte it declares, so the path in its name is the only
    // reason left to fail.
    ByteBuffer escaping;
    escaping.writeUnsignedInt(1);
    escaping.writeUTF("../../evil");
    escaping.writeUnsignedInt(1);
    escaping.writeByte(0);
    engine->loadBytes(escaping);
    EXPECT_TRUE(failed);
    // Cleared so that the second library has to report its own failure.
    failed = false;
    // Announces three entries and 100 bytes of data, but ends right after the first length. No
    // completion may follow, and the mixer must not receive a folder.
    ByteBuffer truncated;
    truncated.writeUnsignedInt(3);
    truncated.writeUTF("ShortSnd");
    truncated.writeUnsignedInt(100);
    engine->loadBytes(truncated);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(mixer.externalLibrary().empty());
}

}  // namespace
}  // namespace tw
