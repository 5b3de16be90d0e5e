/*
 * Runs Ad as a whole, with recording extensions, an in-memory store and a trace log in place of a
 * device. The tests call Ad as the game's screens would, play the extension's answers through the
 * recorders, and then check what reached each side. ManualTime is declared ahead of the Ad in each
 * test, so the manual clock is in place before construction and is removed only after the Ad is
 * gone.
 */
#include "ads/Ad.h"

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "ads/RecordingAdExtensions.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

using test::ManualTime;
using test::TraceLog;

struct AdFixture {
    explicit AdFixture(const std::string& language = "en") {
        AdServices services;
        auto advertising = std::make_unique<RecordingAdvertising>();
        auto rating = std::make_unique<RecordingRating>();
        // The raw pointers are taken before the moves below, which leave the local unique_ptrs
        // empty. They let a test play events and read records after ownership has passed on.
        ads = advertising.get();
        rate = rating.get();
        services.advertising = std::move(advertising);
        services.rating = std::move(rating);
        services.language = language;
        services.settings.appId = "app-42";
        services.settings.bannerUnitId = "b-1";
        services.settings.interstitialUnitId = "f-1";
        // This lambda holds the fixture's address and the trace sink holds that of the log, so a
        // fixture must stay where it was built.
        services.openStore = [this](const std::string& name) {
            openedNames.push_back(name);
            return store;
        };
        services.trace = trace.sink();
        ad = std::make_unique<Ad>(std::move(services));
    }

    TraceLog trace;
    std::vector<std::string> openedNames;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>("Ostrevane");
    RecordingAdvertising* ads = nullptr;
    RecordingRating* rate = nullptr;
    // Declared last and so destroyed first, while the trace and the store that it may still use
    // are alive.
    std::unique_ptr<Ad> ad;
};

TEST(Ad, ConstructionSetsLanguageAndOpensTheRatingStore) {
    ManualTime time;
    AdFixture f("zh-TW");
    EXPECT_EQ(Ad::lang(), "zh-TW");
    EXPECT_EQ(Ad::App_ID(), "app-42");
    EXPECT_EQ(f.ad->ADID(), "b-1");
    EXPECT_EQ(f.ad->ADID_FULL(), "f-1");
    ASSERT_FALSE(f.trace.lines.empty());
    EXPECT_EQ(f.trace.lines[0], "lang:   zh-TW");
    EXPECT_EQ(f.openedNames, std::vector<std::string>{"Ostrevane"});
    EXPECT_EQ(f.ad->rateStore(), f.store);
    EXPECT_EQ(f.ad->rateBox().texts(), AdSettings{}.traditionalChineseTexts);

    // The advertising wrapper is made before the rating wrapper.
    auto first = [&](const std::string& text) {
        for (std::size_t i = 0; i < f.trace.lines.size(); ++i)
            if (f.trace.lines[i].find(text) != std::string::npos) return i;
        // A text that was not found gives lines.size(), so the comparison below fails if the
        // interstitial line was never written.
        return f.trace.lines.size();
    };
    EXPECT_LT(first("Preoading interstitial.."), first("Rating extension version"));
}

TEST(Ad, ScreensAndDialogsReachTheWrappers) {
    ManualTime time;
    AdFixture f;
    f.ad->setPlatformSize(1136, 640);
    EXPECT_EQ(f.ad->admob().typeS(), "phone5");

    f.ad->showads();
    f.ads->arriveBanner();
    f.ad->hideads();  // the HUD
    // Hiding asks for no new banner; it only sends a visibility change to the one that arrived.
    EXPECT_EQ(f.ads->banners.size(), 1u);
    EXPECT_EQ(f.ads->visibilityCalls, std::vector<bool>{false});

    // Three level-win dialogs: an interstitial request, then the rating count.
    f.ads->arriveInterstitial();
    // The one interstitial that arrived is used up by the first request. The clock stands still
    // during the loop, so no reload timer runs and the later rounds have nothing to show. The
    // three rating calls together bring up one dialog.
    for (int i = 0; i < 3; ++i) {
        f.ad->showfulladmobad();
        f.ad->showRatingDialog();
    }
    EXPECT_EQ(f.ads->interstitialsShown, 1);
    EXPECT_EQ(f.rate->shown.size(), 1u);
    f.rate->answerRate();
    EXPECT_EQ(*f.store->get("Didrate"), true);
    EXPECT_EQ(f.store->flushCount(), 1);

    f.ad->applicationInvoked();
    EXPECT_EQ(f.rate->launches, 2);
}

TEST(Ad, TheDesktopBuildSkipsEverything) {
    ManualTime time;
    TemporaryStoreFolder folder;
    // Installed before the Ad is built, because no openStore is given here and the Ad must find a
    // store by itself.
    folder.install();
    TraceLog trace;
    AdServices services;
    services.trace = trace.sink();
    Ad ad(std::move(services));
    ad.setPlatformSize(800, 550);
    ad.showads();
    ad.hideads();
    ad.showfulladmobad();
    // One call more than the three that bring up the dialog in the test above.
    for (int i = 0; i < 4; ++i) ad.showRatingDialog();
    // Goes past the 3000 ms reload delay of interstitials, so a timer started by mistake would
    // have its chance to run.
    time.advance(4000);
    EXPECT_FALSE(ad.admob().supported());
    EXPECT_FALSE(ad.rateBox().supported());
    ASSERT_NE(ad.rateStore(), nullptr);
    EXPECT_EQ(ad.rateStore()->name(), "Ostrevane");
    EXPECT_FALSE(trace.has("Showing dialog..."));
    EXPECT_FALSE(ad.admob().showAD());
    EXPECT_FALSE(Ad::lang().empty());  // the device's
}

}  // namespace
}  // namespace tw
