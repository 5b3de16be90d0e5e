// Captions follow what the player hears: the sounds of a rewind's silent rebuild, and of the
// frames a watched run catches up on, show none; the sounds played on from there do.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "platform/KeyCodes.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "play/ReplayLog.h"
#include "play/ReplayStore.h"
#include "sound/SoundEngine.h"

namespace tw::test {
namespace {

class RebuildCaptions : public PlayFixture {
  protected:
    void SetUp() override {
        PlayFixture::SetUp();
        setSoundPlayer(&mixer);
        mixer.setAcceptAll(true);
        freshEngine();
        listener = SoundEngine::addCaptionListener(
            [this](const std::string&, const std::string& name) { captioned.push_back(name); });
    }
    // The sound engine as the game starts it, with captions on. A second play restarts the
    // clock, and its sounds would fall in the ticks where the first play's were heard.
    void freshEngine() {
        engine.reset();
        SoundEngine::reset();
        engine = std::make_unique<SoundEngine>(100);
        SoundEngine::setCaptionsEnabled(true);
    }
    void TearDown() override {
        SoundEngine::removeCaptionListener(listener);
        PlayFixture::TearDown();
        engine.reset();
        SoundEngine::reset();
        setSoundPlayer(nullptr);
    }
    // The level's written solution, played live from its script.
    void startSolution(int level) {
        play = std::make_unique<HeadlessPlay>();
        ASSERT_TRUE(play->startBuiltIn(level, HeadlessPlay::seasonedPlayer())) << play->error();
        play->setActions(ReplayStore::solution(level)->actions);
    }
    void bark() {
        play->stage().keyDown(KeyCode::SPACE);
        play->frame();
        play->stage().keyUp(KeyCode::SPACE);
        play->frame();
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : captioned) n += c == name;
        return n;
    }

    RecordingSoundPlayer mixer;
    std::unique_ptr<SoundEngine> engine;
    std::uint64_t listener = 0;
    std::vector<std::string> captioned;
};

TEST_F(RebuildCaptions, ARewindsRebuildShowsNoCaptionsButThePlayAfterItDoes) {
    start({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    play->runTo(ARRIVED_MS);
    bark();
    play->runTo(4000);
    // The bark heard live is captioned: the checks below could fail.
    ASSERT_EQ(count("DogBarkSnd"), 1);
    captioned.clear();
    sounds.clear();
    ASSERT_TRUE(game().rewindTo(3000));
    EXPECT_EQ(timesPlayed("DogBarkSnd"), 1) << "the rebuilt play barks too, unheard";
    EXPECT_TRUE(captioned.empty()) << captioned.front();
    EXPECT_TRUE(SoundEngine::captionsEnabled());
    EXPECT_FALSE(SoundEngine::captionsHeld());

    // Played on from the rewound moment, a bark is heard and captioned again.
    play->runTo(4500);
    bark();
    EXPECT_EQ(count("DogBarkSnd"), 1);
}

TEST_F(RebuildCaptions, HoldingTheRewindKeyShowsNoCaptions) {
    startSolution(0);
    play->runTo(4000);
    captioned.clear();
    play->stage().keyDown(KeyCode::BACKSPACE);
    play->runTo(4000 + 40 * 16);
    ASSERT_TRUE(game().isRewinding());
    play->stage().keyUp(KeyCode::BACKSPACE);
    play->frame();
    EXPECT_TRUE(captioned.empty()) << captioned.front();
}

// The same run watched twice: once with a displayed frame every 16 ms, once every 400 ms,
// where each displayed frame catches up on some 25 of the run's frames at once.
TEST_F(RebuildCaptions, AWatchedRunCatchingUpCaptionsOnlyTheFrameItShows) {
    ReplayLog log;
    {
        startSolution(3);
        play->run();
        ASSERT_EQ(play->outcome(), "won");
        log = game().inputLog();
        play.reset();
    }
    std::vector<std::uint64_t> captionedAt;
    SoundEngine::removeCaptionListener(listener);
    const auto noteCaption = [&](const std::string&, const std::string& name) {
        captioned.push_back(name);
        captionedAt.push_back(game().playTimeMs());
    };
    const auto watch = [&](std::uint64_t frameMs) {
        captioned.clear();
        captionedAt.clear();
        freshEngine();
        listener = SoundEngine::addCaptionListener(noteCaption);
        play = std::make_unique<HeadlessPlay>(frameMs);
        ASSERT_TRUE(play->startWatching(3, HeadlessPlay::seasonedPlayer(), log));
        // Frame by frame, noting where each displayed frame's captions start.
        std::vector<std::size_t> firstOfFrame;
        while (play->timeMs() < log.durationMs()) {
            firstOfFrame.push_back(captioned.size());
            play->frame();
        }
        firstOfFrame.push_back(captioned.size());
        // Within one displayed frame every caption comes from the same frame of the run.
        for (std::size_t f = 0; f + 1 < firstOfFrame.size(); ++f) {
            for (std::size_t i = firstOfFrame[f]; i < firstOfFrame[f + 1]; ++i) {
                EXPECT_EQ(captionedAt[i], captionedAt[firstOfFrame[f]])
                    << captioned[i] << " in displayed frame " << f;
            }
        }
        play.reset();
    };
    watch(16);
    const std::size_t everyFrame = captioned.size();
    const std::vector<std::string> heardEveryFrame = captioned;
    ASSERT_GT(everyFrame, 2u);
    watch(400);
    EXPECT_LT(captioned.size(), everyFrame);
    for (const auto& name : captioned) {
        EXPECT_NE(std::find(heardEveryFrame.begin(), heardEveryFrame.end(), name),
                  heardEveryFrame.end())
            << name;
    }
}

}  // namespace
}  // namespace tw::test
