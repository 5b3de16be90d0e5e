/*
 * Checks how wins, answers and a stored flag decide whether a rating prompt appears. The fixture
 * builds a box over a recording extension and a store, plays wins into it and reports answers
 * through the extension. What was shown is read from the extension and what was logged from the
 * trace, and the two can differ. start has to come before win or an answer, since it sets the
 * pointer they use.
 */
#include "ads/TambleRateBox.h"

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "ads/RecordingAdExtensions.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

using test::TraceLog;

class TambleRateBoxTest : public ::testing::Test {
  protected:
    TambleRateBoxTest() : store(std::make_shared<MemoryStore>("Ostrevane")) {}

    // Starts a run of the app on the given store.
    std::unique_ptr<TambleRateBox> start(std::shared_ptr<LocalStore> on,
                                         const std::string& lang = "en") {
        // The raw pointer is taken before the move hands the extension to the box. It stays usable
        // as long as that box lives, and a second start points it at the newer extension.
        auto extension = std::make_unique<RecordingRating>();
        fake = extension.get();
        settings.appId = "store-app-7";
        return std::make_unique<TambleRateBox>(std::move(extension), std::move(on), lang, settings,
                                               trace.sink());
    }

    // Wins levels; returns how many prompts were shown during them.
    int win(TambleRateBox& box, int times) {
        std::size_t before = fake->shown.size();
        for (int i = 0; i < times; ++i) box.showRatingDialog();
        return static_cast<int>(fake->shown.size() - before);
    }

    TraceLog trace;
    AdSettings settings;
    std::shared_ptr<MemoryStore> store;
    RecordingRating* fake = nullptr;
};

TEST_F(TambleRateBoxTest, CreatesThePromptWithTheConfiguredValues) {
    auto box = start(store);
    ASSERT_EQ(fake->created.size(), 1u);
    EXPECT_EQ(fake->created[0], (RatePromptSetup{"store-app-7", settings.englishTexts, 0, 3, 0}));
    EXPECT_EQ(fake->launches, 1);
    EXPECT_EQ(fake->listener, box.get());
    EXPECT_TRUE(trace.has("Rating extension version: recording-rate-1.0"));
    box->applicationInvoked();
    EXPECT_EQ(fake->launches, 2);
}

TEST_F(TambleRateBoxTest, TextsFollowTheLanguage) {
    const struct {
        std::string lang;
        const RatePromptTexts* texts;
    } cases[] = {{"en", &settings.englishTexts},
                 {"fr", &settings.englishTexts},
                 {"zh", &settings.englishTexts},
                 {"", &settings.englishTexts},
                 {"zh-CN", &settings.simplifiedChineseTexts},
                 {"zh-TW", &settings.traditionalChineseTexts}};
    for (const auto& c : cases) {
        // A new box and extension per case, so created.at(0) is this case's prompt. Just the two
        // full Chinese tags pick other texts; a bare "zh" falls back to English like an unknown
        // language.
        auto box = start(store, c.lang);
        EXPECT_EQ(box->texts(), *c.texts) << c.lang;
        EXPECT_EQ(fake->created.at(0).texts, *c.texts) << c.lang;
    }
    EXPECT_EQ(settings.englishTexts.title, "Rate This App");
    EXPECT_EQ(settings.englishTexts.rate, "Rate Now");
    EXPECT_EQ(settings.englishTexts.later, "Ask Me Later");
    EXPECT_EQ(settings.englishTexts.never, "Don't ask again");
}

TEST_F(TambleRateBoxTest, ThePromptComesOnTheThirdWinOnly) {
    auto box = start(store);
    EXPECT_EQ(win(*box, 2), 0);
    EXPECT_EQ(win(*box, 1), 1);
    EXPECT_EQ(fake->shown[0], settings.englishTexts);
    EXPECT_EQ(trace.count("Showing dialog..."), 1);
    // These are wins 4 to 13. They pass 6, 9 and 12 without a prompt, so the count has to equal
    // three, not a multiple of it, and it goes on running while no answer comes.
    EXPECT_EQ(win(*box, 10), 0);
    EXPECT_EQ(box->runTime(), 13);
}

TEST_F(TambleRateBoxTest, LaterAsksAgainOnTheThirdWinAfterIt) {
    auto box = start(store);
    win(*box, 3);
    fake->answerLater();
    // Later sets the count back to zero, so wins 1 and 2 after it are silent and win 3 prompts
    // again.
    EXPECT_EQ(box->runTime(), 0);
    EXPECT_TRUE(trace.has("user declined to rate."));
    EXPECT_EQ(win(*box, 2), 0);
    EXPECT_EQ(win(*box, 1), 1);
}

TEST_F(TambleRateBoxTest, RateIsStoredAndHoldsAfterARestart) {
    TemporaryStoreFolder folder;
    auto opened = folder.open("Ostrevane");
    ASSERT_TRUE(opened.store);
    std::shared_ptr<LocalStore> onDisk = std::move(opened.store);
    {
        auto box = start(onDisk);
        win(*box, 3);
        fake->answerRate();
        EXPECT_TRUE(box->Didrate());
        EXPECT_TRUE(trace.has("User did rate!"));
        fake->answerLater();  // even a later answer afterwards cannot bring it back
        EXPECT_EQ(win(*box, 3), 0);
    }
    // The box went with its scope, so this drops the last reference held here and releases the
    // store before the folder opens it again.
    onDisk.reset();

    auto reopened = folder.open("Ostrevane");
    ASSERT_TRUE(reopened.store);
    ASSERT_NE(reopened.store->get("Didrate"), nullptr);
    EXPECT_EQ(*reopened.store->get("Didrate"), true);
    auto box = start(std::move(reopened.store));
    EXPECT_TRUE(box->Didrate());
    EXPECT_EQ(win(*box, 6), 0);
    // The trace spans both boxes. The line is logged whenever the count reaches three, even if the
    // rating then holds the prompt back: twice in the first box, as Later restarted its count, and
    // once in the second.
    EXPECT_EQ(trace.count("Showing dialog..."), 2 + 1);
}

TEST_F(TambleRateBoxTest, NeverHoldsForThisRunOnly) {
    auto box = start(store);
    win(*box, 3);
    fake->answerNever();
    EXPECT_FALSE(box->rateBoo());
    EXPECT_TRUE(trace.has("user will never rate!"));
    // Later restarts the count, so the next three wins do reach the threshold and it is the
    // refusal that stops the prompt.
    fake->answerLater();
    EXPECT_EQ(win(*box, 3), 0);
    EXPECT_FALSE(store->contains("Didrate"));

    auto next = start(store);
    EXPECT_EQ(win(*next, 3), 1);
}

TEST_F(TambleRateBoxTest, NoNetworkMeansNoFurtherPromptThisRun) {
    auto box = start(store);
    win(*box, 3);
    fake->failForNetwork();
    EXPECT_TRUE(trace.has("Prompt could not be shown (internet connection?)"));
    EXPECT_EQ(win(*box, 5), 0);
    fake->reportShown();
    EXPECT_TRUE(trace.has("Prompt is showing"));
}

TEST_F(TambleRateBoxTest, AFailedWriteOfTheRatingIsLoggedAndHoldsForTheRun) {
    auto box = start(store);
    win(*box, 3);
    store->scriptFlush({FlushStatus::Failed, "disk full"});
    fake->answerRate();
    EXPECT_TRUE(box->Didrate());
    EXPECT_TRUE(trace.has("Could not save that the user rated (failed: disk full)"));
    store->erase("Didrate");  // as if the write never reached the store
    // With the stored flag gone and the count restarted, just the box's own memory of the rating
    // is left to stop the prompt.
    fake->answerLater();
    EXPECT_EQ(win(*box, 3), 0);
}

TEST_F(TambleRateBoxTest, StoredFlagIsReadAtStartAndOnlyTrueCounts) {
    store->set("Didrate", "yes");
    EXPECT_FALSE(start(store)->Didrate());
    store->set("Didrate", true);
    auto box = start(store);
    EXPECT_TRUE(box->Didrate());
    EXPECT_EQ(win(*box, 3), 0);
    EXPECT_TRUE(trace.has("Showing dialog..."));
}

TEST_F(TambleRateBoxTest, WithoutAStoreTheRatingHoldsForTheRun) {
    auto box = start(nullptr);
    win(*box, 3);
    fake->answerRate();
    EXPECT_TRUE(box->Didrate());
    fake->answerLater();
    EXPECT_EQ(win(*box, 3), 0);
}

TEST_F(TambleRateBoxTest, UnsupportedExtensionNeverPrompts) {
    // Built by hand instead of through start, because supported has to be false before the
    // constructor looks at it.
    auto extension = std::make_unique<RecordingRating>();
    extension->supported = false;
    RecordingRating* unsupported = extension.get();
    TambleRateBox box(std::move(extension), store, "en", settings, trace.sink());
    for (int i = 0; i < 6; ++i) box.showRatingDialog();
    box.applicationInvoked();
    EXPECT_FALSE(box.supported());
    EXPECT_TRUE(unsupported->created.empty());
    EXPECT_TRUE(unsupported->shown.empty());
    EXPECT_EQ(unsupported->launches, 0);
    EXPECT_EQ(unsupported->listener, nullptr);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("not supported"), std::string::npos);
}

}  // namespace
}  // namespace tw
