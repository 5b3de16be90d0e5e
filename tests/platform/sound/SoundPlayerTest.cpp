/*
 * Plays short generated WAV files through the silent, recording and SDL players and checks when a
 * playback ends, what its handle reports and when play() gives an empty handle. Time has to pass
 * first and update() has to run after it before a test looks for the end callback. The silent
 * player follows a manual clock that its fixture installs for the whole process, so its ends are
 * checked to the millisecond. The SDL player runs in real time and is polled with a timeout.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Time.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/sound/SdlSoundPlayer.h"
#include "platform/sound/SilentSoundPlayer.h"
#include "platform/sound/WavWriter.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A folder of test sounds: "Short" 250 ms and "Blip" 100 ms.
class SoundFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        sounds_ = temp_.path() / "sounds";
        fs::create_directories(sounds_);
        testing::writeTestWav(sounds_ / "Short.wav", 250);
        testing::writeTestWav(sounds_ / "Blip.wav", 100);
    }
    TemporaryStoreFolder temp_;
    fs::path sounds_;
};

using SoundLibraryTest = SoundFolder;

TEST_F(SoundLibraryTest, FindsPlainNamesOnlyAndPrefersTheExternalFolder) {
    SoundLibrary library({sounds_});
    EXPECT_EQ(library.find("Short"), sounds_ / "Short.wav");
    // Joined onto the sounds folder, "../sounds/Short" leads back to the real Short.wav, so a
    // lookup that only tested for existence would wrongly find it.
    for (const char* name : {"", "Missing", "../sounds/Short", "sounds/Short", ".hidden", "a b"}) {
        EXPECT_FALSE(library.find(name)) << name;
    }
    fs::path external = temp_.path() / "external";
    fs::create_directories(external);
    // Short now exists in both folders and Blip in the first one only, so the lookups below tell
    // preference from fallback.
    testing::writeTestWav(external / "Short.wav", 10);
    EXPECT_FALSE(library.setExternal(temp_.path() / "nowhere"));
    ASSERT_TRUE(library.setExternal(external));
    EXPECT_EQ(library.find("Short"), external / "Short.wav");
    EXPECT_EQ(library.find("Blip"), sounds_ / "Blip.wav");
}

TEST_F(SoundLibraryTest, ReadsTheLengthFromTheHeader) {
    // 250 ms at 44100 Hz is 11025 frames or 22050 data bytes, and at 88200 bytes a second that is
    // 250 ms again. The reader must also step over the chunk that writeTestWav puts before the
    // format.
    EXPECT_EQ(wavLengthMs(sounds_ / "Short.wav"), 250u);
    std::ofstream(sounds_ / "Bad.wav") << "not a wav file at all";
    EXPECT_FALSE(wavLengthMs(sounds_ / "Bad.wav"));
    EXPECT_FALSE(wavLengthMs(sounds_ / "None.wav"));
}

class SilentSoundPlayerTest : public SoundFolder {
  protected:
    void SetUp() override {
        // The base SetUp must still run, because it fills sounds_ and writes the files the players
        // load.
        SoundFolder::SetUp();
        setProcessClock(&clock_);
    }
    // The process clock points at a member of this fixture, so it must be unset before the fixture
    // is destroyed.
    void TearDown() override { setProcessClock(nullptr); }
    // Starting at 1000 exposes a playback timed from zero instead of from its own start: it would
    // seem to be over at once.
    ManualClock clock_{1000};
};

struct EndCase {
    double startMs;
    int loops;
    // Clock time from play() to the reported end, with the start offset and the repeats counted
    // in.
    std::uint64_t endsAfterMs;
};

class SilentSoundPlayerEndTest : public SilentSoundPlayerTest,
                                 public ::testing::WithParamInterface<EndCase> {};

TEST_P(SilentSoundPlayerEndTest, ReportsTheEndOnTime) {
    SilentSoundPlayer player({sounds_});
    int ended = 0;
    auto playback =
        player.play("Short", {GetParam().startMs, GetParam().loops, 1}, [&] { ++ended; });
    ASSERT_TRUE(playback);
    // One millisecond before the end nothing may be reported, and the next millisecond must bring
    // the report.
    clock_.advance(GetParam().endsAfterMs - 1);
    player.update();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(playback.isPlaying());
    clock_.advance(1);
    player.update();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(playback.isPlaying());
    // A finished playback must not report again on later updates.
    clock_.advance(1000);
    player.update();
    EXPECT_EQ(ended, 1);
}

// The expected time is (250 - startMs) * (loops + 1), so loops counts the repeats after the first
// pass. An offset of 50 with one repeat gives 200 * 2 = 400; if the repeat began at zero it would
// be 450.
INSTANTIATE_TEST_SUITE_P(Cases, SilentSoundPlayerEndTest,
                         ::testing::Values(EndCase{0, 0, 250}, EndCase{50, 0, 200},
                                           EndCase{50, 1, 400}, EndCase{0, 3, 1000}));

TEST_F(SilentSoundPlayerTest, StoppedAndEndlessPlaybacksDoNotReportAnEnd) {
    SilentSoundPlayer player({sounds_});
    int ended = 0;
    auto stopped = player.play("Short", {}, [&] { ++ended; });
    auto endless = player.play("Short", {0, -1, 1}, [&] { ++ended; });
    auto unheard = player.play("Short", {}, [&] { ++ended; });
    // Replacing the callback with an empty one drops the report, though the sound itself was never
    // stopped.
    unheard.onEnd({});
    stopped.stop();
    // This is 400 times the length of Short, so a playback with any modest number of loops would
    // be over; only loops of -1 goes on.
    clock_.advance(100000);
    player.update();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(endless.isPlaying());
    EXPECT_FALSE(player.play("Missing"));
}

TEST_F(SilentSoundPlayerTest, ChannelPoolIsFixed) {
    SilentSoundPlayer player({sounds_});
    // The returned handles are dropped at once, yet the channels stay taken: a playback does not
    // depend on its handle being kept.
    for (int i = 0; i < SoundPlayer::CHANNELS; ++i) ASSERT_TRUE(player.play("Short"));
    EXPECT_FALSE(player.play("Short"));
    // All the sounds started at the same clock time, so one step of 250 ms ends them together.
    clock_.advance(250);
    player.update();
    EXPECT_TRUE(player.play("Short"));
}

TEST_F(SilentSoundPlayerTest, HandlesOutliveTheirPlayer) {
    Playback playback;
    {
        SilentSoundPlayer player({sounds_});
        playback = player.play("Short", {0, 0, 0.4});
        EXPECT_DOUBLE_EQ(playback.volume(), 0.4);
        playback.setVolume(0.7);
        EXPECT_DOUBLE_EQ(playback.volume(), 0.7);
    }
    // The player is gone here while the handle lives on. It must read as not playing, ignore
    // stop() and setVolume(), and give volume 0.0 instead of the last 0.7.
    EXPECT_FALSE(playback.isPlaying());
    playback.stop();
    playback.setVolume(1);
    EXPECT_EQ(playback.volume(), 0.0);
}

TEST(RecordingSoundPlayerTest, RecordsStartsAndEndsOnlyWhenTold) {
    RecordingSoundPlayer player;
    player.addSound("ButtonSnd");
    // With a single channel, the second play finds it taken by the first and gets an empty handle.
    player.setChannelLimit(1);
    int ended = 0;
    auto first = player.play("ButtonSnd", {0, 0, 0.2}, [&] { ++ended; });
    auto second = player.play("ButtonSnd");
    EXPECT_FALSE(player.play("Unknown"));
    EXPECT_FALSE(second);
    // Three calls to play() leave two records, and the one without a playback carries id 0.
    ASSERT_EQ(player.starts().size(), 2u);
    EXPECT_DOUBLE_EQ(player.starts()[0].options.volume, 0.2);
    EXPECT_EQ(player.starts()[1].id, 0u);
    // finish() only marks the end; the callback waits for the next update().
    player.finish(first.id());
    EXPECT_EQ(ended, 0);
    player.update();
    EXPECT_EQ(ended, 1);
}

// The real mixer, on SDL's dummy audio driver (the test run sets SDL_AUDIODRIVER=dummy).
class SdlSoundPlayerTest : public SoundFolder {
  protected:
    // Calls update() before each check, since the end is reported from there, and answers false
    // once ms have passed. The steady clock keeps the limit independent of changes to the system
    // time.
    static bool waitFor(SoundPlayer& player, const std::function<bool()>& done, int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            player.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(SdlSoundPlayerTest, PlaysToTheEndAndReportsIt) {
    auto player = SdlSoundPlayer::create({sounds_});
    // create() hands back the general player type, so the cast shows whether SDL really opened or
    // something else was returned.
    auto* sdl = dynamic_cast<SdlSoundPlayer*>(player.get());
    ASSERT_NE(sdl, nullptr) << "no SDL audio at all";
    EXPECT_TRUE(player->hasSound("Short"));
    EXPECT_FALSE(player->hasSound("Missing"));
    bool ended = false;
    auto started = std::chrono::steady_clock::now();
    auto playback = player->play("Short", {0, 0, 0.5}, [&] { ended = true; });
    ASSERT_TRUE(playback);
    EXPECT_TRUE(playback.isPlaying());
    EXPECT_DOUBLE_EQ(playback.volume(), 0.5);
    ASSERT_TRUE(waitFor(
        *player, [&] { return ended; }, 3000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // Real playback is not exact to the millisecond, so the 250 ms sound only has to last 150 ms;
    // one that is cut off at once still fails.
    EXPECT_GE(took.count(), 150);
    EXPECT_FALSE(playback.isPlaying());
}

TEST_F(SdlSoundPlayerTest, StopSilencesWithoutAnEndAndTheOffsetShortensThePlay) {
    auto player = SdlSoundPlayer::create({sounds_});
    int ended = 0;
    auto stopped = player->play("Short", {}, [&] { ++ended; });
    ASSERT_TRUE(stopped);
    stopped.stop();
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_FALSE(player->play("Short", {300, 0, 1})) << "an offset past the end plays nothing";
    bool lateEnded = false;
    // Starting at 200 leaves 50 ms of the sound to play.
    auto late = player->play("Short", {200, 0, 1}, [&] { lateEnded = true; });
    ASSERT_TRUE(late);
    EXPECT_TRUE(waitFor(
        *player, [&] { return lateEnded; }, 3000));
    // The wait above kept calling update(), so a wrong report from the stopped sound had its
    // chance to be counted.
    EXPECT_EQ(ended, 0);
}

TEST_F(SdlSoundPlayerTest, AFullMixerGivesAnEmptyHandle) {
    auto player = SdlSoundPlayer::create({sounds_});
    std::vector<Playback> loops;
    for (int i = 0; i < SoundPlayer::CHANNELS; ++i) {
        // Endless loops hold their channels however slowly the test runs; plain plays could end
        // and free one before the check below.
        loops.push_back(player->play("Short", {0, -1, 1}));
        ASSERT_TRUE(loops.back()) << i;
    }
    EXPECT_FALSE(player->play("Blip"));
    // Stopping frees the channel straight away, without an update() in between.
    loops.front().stop();
    EXPECT_TRUE(player->play("Blip"));
    player->stopAll();
    EXPECT_FALSE(loops.back().isPlaying());
}

TEST_F(SdlSoundPlayerTest, FallsBackToTheDummyDriverWhenTheDeviceFails) {
    const char* previous = getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    auto player = SdlSoundPlayer::create({sounds_});
    // Restored before the first assertion, which could leave the test early. A variable that was
    // unset is removed again, not set to an empty value.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    auto* sdl = dynamic_cast<SdlSoundPlayer*>(player.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(sdl->driver(), "dummy");
    player->setMasterVolume(0.25);
    EXPECT_DOUBLE_EQ(player->masterVolume(), 0.25);
    EXPECT_TRUE(player->play("Blip"));
}

TEST(GeneratedSoundsTest, TheGameSoundsLoadFromTheAssetFolders) {
    const fs::path generated = fs::path(TW_BUILD_DIR) / "assets" / "sounds";
    ASSERT_TRUE(fs::exists(generated / "InGameMusic.wav")) << "the build generates the sounds";
    auto folders = defaultSoundFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), generated), folders.end());
    auto player = SdlSoundPlayer::create();
    for (const char* name : {"ButtonSnd", "DoorOpenSnd", "Collectible4Snd", "MainMenuMusic",
                             "CutsceneMusic", "InGameMusic"}) {
        EXPECT_TRUE(player->hasSound(name)) << name;
    }
    auto music = player->play("InGameMusic", {0, -1, 0.5});
    EXPECT_TRUE(music.isPlaying());
    music.setVolume(0.25);
    EXPECT_DOUBLE_EQ(music.volume(), 0.25);
    // A file that cannot be read counts as length 0 and fails the comparison.
    EXPECT_GT(wavLengthMs(generated / "InGameMusic.wav").value_or(0), 10000u);
}

}  // namespace
}  // namespace tw
