/*
 * Checks the advert wrapper against a recording extension and a manual clock. Calls such as
 * showads go in through the wrapper, the recorder notes the requests that come out, and its
 * arrive, fail and dismiss methods play the extension's events back into the wrapper. Banner tests
 * cover position, size, visibility and retries; interstitial tests cover the preload made at
 * construction, the showing and the timed reload. Much of the outcome is read from trace lines,
 * which are compared whole, so the wording and spacing of the messages matter.
 */
#include "ads/TambleAdmob.h"

#include <gtest/gtest.h>

#include "ads/AdTestSupport.h"
#include "ads/AdTrace.h"
#include "ads/RecordingAdExtensions.h"

namespace tw {
namespace {

using test::ManualTime;
using test::TraceLog;

// A std::string, so that the tests can put it in front of a literal with +.
const std::string TAG = TambleAdmob::TAG;

class TambleAdmobTest : public ::testing::Test {
  protected:
    TambleAdmobTest() {
        auto extension = std::make_unique<RecordingAdvertising>();
        // Taken before the extension is moved into the wrapper; valid only as long as the wrapper
        // keeps it, so tests that reset admob must not use it afterwards.
        fake = extension.get();
        settings.bannerUnitId = "unit-banner";
        settings.interstitialUnitId = "unit-full";
        admob = std::make_unique<TambleAdmob>(std::move(extension), settings, trace.sink());
    }

    // Sets only the alignments; type and offsets keep the defaults of BannerRequest, which the
    // whole-request comparisons rely on.
    BannerRequest banner(HorizontalAlign h, VerticalAlign v) {
        BannerRequest r;
        r.horizontal = h;
        r.vertical = v;
        return r;
    }

    // The order of these members matters. The clock is set before the wrapper is built, and the
    // wrapper, declared last, is destroyed before the settings, the trace and the clock go.
    ManualTime time;
    TraceLog trace;
    AdSettings settings;
    RecordingAdvertising* fake = nullptr;
    std::unique_ptr<TambleAdmob> admob;
};

// Everything checked here comes from the constructor alone, as no method that shows an advert has
// been called.
TEST_F(TambleAdmobTest, SetsUpTheExtensionAndPreloadsAnInterstitial) {
    EXPECT_TRUE(admob->supported());
    ASSERT_EQ(fake->initCalls, std::vector<std::string>{"unit-banner"});
    ASSERT_EQ(fake->interstitialLoads.size(), 1u);
    EXPECT_EQ(fake->interstitialLoads[0].unitId, "unit-full");
    EXPECT_FALSE(fake->interstitialLoads[0].showWhenLoaded);
    EXPECT_EQ(fake->listener, admob.get());
    EXPECT_TRUE(trace.has(TAG + "Preoading interstitial.."));
    EXPECT_TRUE(trace.has(TAG + "Waiting for interstitial to preload."));
    EXPECT_TRUE(fake->banners.empty());
    // The visible flag starts true although no banner exists, which is why the first showads goes
    // on to request one. showAD turns true only once showads is called.
    EXPECT_TRUE(admob->adIsVisible());
    EXPECT_EQ(admob->SAD(), "BOTTOM-MIDDLE");
    EXPECT_FALSE(admob->showAD());
}

// The single trace line is written during construction. The count is checked again at the end to
// show that the later calls neither reach the extension nor log.
TEST(TambleAdmobUnsupported, LogsOnceAndLaterCallsDoNothing) {
    ManualTime time;
    TraceLog trace;
    auto extension = std::make_unique<RecordingAdvertising>();
    extension->supported = false;
    RecordingAdvertising* fake = extension.get();
    TambleAdmob admob(std::move(extension), AdSettings{}, trace.sink());

    EXPECT_FALSE(admob.supported());
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("not supported"), std::string::npos);

    admob.showads();
    admob.hideads();
    admob.showfulladmobad();
    // Longer than the 3000 ms reload delay, so a pending timer would show up as a load.
    time.advance(5000);
    EXPECT_TRUE(fake->initCalls.empty());
    EXPECT_TRUE(fake->banners.empty());
    EXPECT_TRUE(fake->visibilityCalls.empty());
    EXPECT_TRUE(fake->interstitialLoads.empty());
    EXPECT_EQ(fake->listener, nullptr);
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST(TambleAdmobDesktop, NoExtensionMeansTheDesktopStandIn) {
    TraceLog trace;
    TambleAdmob admob(nullptr, AdSettings{}, trace.sink());
    EXPECT_FALSE(admob.supported());
    admob.showads("TOP-LEFT");
    // The position passed in is not taken over when there is no support; the default stays.
    EXPECT_EQ(admob.SAD(), "BOTTOM-MIDDLE");
}

// The first call finds a new position and requests a banner. The second finds the same position
// and only sets visibility, which the recorder notes as true once the banner has arrived.
TEST_F(TambleAdmobTest, ShowadsTwiceRequestsOneBannerThenShowsIt) {
    admob->showads();
    ASSERT_EQ(fake->banners.size(), 1u);
    EXPECT_EQ(fake->banners[0], banner(HorizontalAlign::Center, VerticalAlign::Bottom));
    EXPECT_TRUE(admob->showAD());
    EXPECT_TRUE(fake->visibilityCalls.empty());

    fake->arriveBanner();
    admob->showads();
    EXPECT_EQ(fake->banners.size(), 1u);
    EXPECT_EQ(fake->visibilityCalls, std::vector<bool>{true});
}

TEST_F(TambleAdmobTest, HideThenShowMakesTheBannerVisibleWithoutANewRequest) {
    admob->showads();
    fake->arriveBanner();
    admob->hideads();
    EXPECT_FALSE(admob->adIsVisible());
    admob->showads();
    EXPECT_TRUE(admob->adIsVisible());
    EXPECT_EQ(fake->banners.size(), 1u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(fake->visibilityCalls, (std::vector<bool>{false, true}));
}

TEST_F(TambleAdmobTest, ANewPositionRequestsANewBannerThere) {
    admob->showads();
    // The banner at the default place is still on its way here, and the new position is requested
    // all the same.
    admob->showads("TOP-LEFT");
    ASSERT_EQ(fake->banners.size(), 2u);
    EXPECT_EQ(fake->banners[1], banner(HorizontalAlign::Left, VerticalAlign::Top));
    EXPECT_EQ(admob->SAD(), "TOP-LEFT");
}

// With no banner the extension refuses each change, yet the wrapper's own flag follows the call:
// false after hideads, true after showads.
TEST_F(TambleAdmobTest, RefusedVisibilityChangesAreLoggedAndKeepTheFlags) {
    const std::string message = TAG + "cant change visibility - do you have an ad loaded?";
    admob->hideads();  // nothing loaded yet
    EXPECT_TRUE(trace.has(message));
    EXPECT_FALSE(admob->adIsVisible());

    admob->showads();
    // One refusal from hideads and one from showads, which takes the visibility branch because the
    // flag was false.
    EXPECT_EQ(trace.count(message), 2);
    EXPECT_TRUE(admob->adIsVisible());
    EXPECT_TRUE(fake->banners.empty());  // the hidden branch only changes visibility
}

// One row of the position table; an empty position stands for calling showads with no place of its
// own.
struct PositionCase {
    std::optional<std::string> position;
    std::optional<BannerRequest> expected;  // nullopt: no banner requested
};

class TambleAdmobPositionTest : public TambleAdmobTest,
                                public ::testing::WithParamInterface<PositionCase> {};

TEST_P(TambleAdmobPositionTest, PositionsMapToAlignments) {
    const PositionCase& c = GetParam();
    admob->showads(c.position);
    // True even for a name that yields no banner: the flag records that showads was called, not
    // that a request went out.
    EXPECT_TRUE(admob->showAD());
    if (!c.expected) {
        // Names are matched exactly, so "top-left" in lower case is as unknown as "SIDEWAYS" and
        // neither causes a request.
        EXPECT_TRUE(fake->banners.empty());
    } else {
        ASSERT_EQ(fake->banners.size(), 1u);
        EXPECT_EQ(fake->banners[0], *c.expected);
    }
}

// Builds a standard banner request. Offsets stay empty unless given, and only MY-POSITION expects
// them: 0 and 0, since no platform size was set in that test.
BannerRequest at(HorizontalAlign h, VerticalAlign v, std::optional<int> x = std::nullopt,
                 std::optional<int> y = std::nullopt) {
    return {BannerType::Standard, h, v, x, y};
}

// Each position is new to the wrapper except the default, which is asked for first.
INSTANTIATE_TEST_SUITE_P(
    All, TambleAdmobPositionTest,
    ::testing::Values(
        PositionCase{"TOP-LEFT", at(HorizontalAlign::Left, VerticalAlign::Top)},
        PositionCase{"TOP-MIDDLE", at(HorizontalAlign::Center, VerticalAlign::Top)},
        PositionCase{"TOP-RIGHT", at(HorizontalAlign::Right, VerticalAlign::Top)},
        PositionCase{"BOTTOM-LEFT", at(HorizontalAlign::Left, VerticalAlign::Bottom)},
        PositionCase{"BOTTOM-MIDDLE", at(HorizontalAlign::Center, VerticalAlign::Bottom)},
        PositionCase{"BOTTOM-RIGHT", at(HorizontalAlign::Right, VerticalAlign::Bottom)},
        PositionCase{std::nullopt, at(HorizontalAlign::Center, VerticalAlign::Bottom)},
        PositionCase{"MY-POSITION", at(HorizontalAlign::Center, VerticalAlign::Top, 0, 0)},
        PositionCase{"SIDEWAYS", std::nullopt}, PositionCase{"top-left", std::nullopt}));

// Device size in pixels, with the banner type and horizontal offset that MY-POSITION must give;
// the vertical offset is 0 in every row.
struct MyPositionCase {
    int width, height;
    BannerType type;
    int x;
};

class TambleAdmobMyPositionTest : public TambleAdmobTest,
                                  public ::testing::WithParamInterface<MyPositionCase> {};

TEST_P(TambleAdmobMyPositionTest, OffsetDependsOnTheDevice) {
    const MyPositionCase& c = GetParam();
    // Must come before showads, which builds its request at once from the sizes known at that
    // moment.
    admob->setPlatformSize(c.width, c.height);
    admob->showads("MY-POSITION");
    ASSERT_EQ(fake->banners.size(), 1u);
    EXPECT_EQ(fake->banners[0],
              (BannerRequest{c.type, HorizontalAlign::Center, VerticalAlign::Top, c.x, 0}));
}

// 960x640 and 1136x640 share the offset 210, so a longer phone screen does not move the banner.
INSTANTIATE_TEST_SUITE_P(All, TambleAdmobMyPositionTest,
                         ::testing::Values(MyPositionCase{960, 640, BannerType::Standard, 210},
                                           MyPositionCase{1136, 640, BannerType::Standard, 210},
                                           MyPositionCase{2048, 1536, BannerType::Leaderboard, 504},
                                           // No known device: no size in points, no banner
                                           // size, so the offset is 0 - 0.
                                           MyPositionCase{1920, 1080, BannerType::Standard, 0}));

// Expected results for one pixel size. An empty points or banner value means that the wrapper has
// no such size for the device.
struct DeviceCase {
    int width, height;
    std::string typeS;
    std::optional<AdSize> points;
    std::optional<AdSize> banner;
    BannerType type;
};

class TambleAdmobDeviceTest : public TambleAdmobTest,
                              public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(TambleAdmobDeviceTest, DeviceSizeGivesClassPointsAndBanner) {
    const DeviceCase& c = GetParam();
    admob->setPlatformSize(c.width, c.height);
    EXPECT_EQ(admob->typeS(), c.typeS);
    EXPECT_EQ(admob->PlatformSize(), c.points);
    EXPECT_EQ(admob->AdsSize(), c.banner);
    EXPECT_EQ(admob->AlienAd(), c.type);
}

// Points are half the pixels for the dense screens, as 2048x1536 gives 1024x768, and equal to them
// for 480x320 and 1024x768. Orientation is kept, so 640x960 gives 320x480. 1280x800 is classed as
// a pad and gets the large banner without a size in points, while 1920x1080 matches no class and
// falls back to the standard type.
INSTANTIATE_TEST_SUITE_P(
    All, TambleAdmobDeviceTest,
    ::testing::Values(
        DeviceCase{2048, 1536, "pad", AdSize{1024, 768}, AdSize{728, 90}, BannerType::Leaderboard},
        DeviceCase{1136, 640, "phone5", AdSize{568, 320}, AdSize{320, 50}, BannerType::Standard},
        DeviceCase{480, 320, "phone4", AdSize{480, 320}, AdSize{320, 50}, BannerType::Standard},
        DeviceCase{640, 960, "phone4", AdSize{320, 480}, AdSize{320, 50}, BannerType::Standard},
        DeviceCase{1024, 768, "pad", AdSize{1024, 768}, AdSize{728, 90}, BannerType::Leaderboard},
        DeviceCase{1280, 800, "pad", std::nullopt, AdSize{728, 90}, BannerType::Leaderboard},
        DeviceCase{1920, 1080, "", std::nullopt, std::nullopt, BannerType::Standard}));

// The expected lines have no tag in front, and has compares whole lines, so a tagged line would
// not match.
TEST_F(TambleAdmobTest, DeviceSizeLinesAreWrittenWithoutTheTag) {
    admob->setPlatformSize(2048, 1536);
    EXPECT_TRUE(trace.has("*** fullScreenWidth:  2048"));
    EXPECT_TRUE(trace.has("***fullScreenHeight:  1536"));
}

TEST_F(TambleAdmobTest, AFailingBannerIsRequestedFiveMoreTimesPerShowads) {
    admob->showads();
    // Each of the first five failures sends a new request at once, without the clock moving. The
    // last three are only logged, so there are eight error lines but six requests.
    for (int i = 0; i < 8; ++i) fake->failBanner("no fill");
    EXPECT_EQ(fake->banners.size(), 1u + 5u);
    EXPECT_FALSE(admob->showadRrror());
    EXPECT_EQ(trace.count(TAG + "ERROR receiving ad, reason: 'no fill'"), 8);

    // The next showads starts counting again; the position is new so it requests at once.
    admob->showads("TOP-RIGHT");
    EXPECT_EQ(admob->bannertime(), 0);
    for (int i = 0; i < 8; ++i) fake->failBanner("no fill");
    // Six requests from the first showads and six from the second make 12, and the last one
    // carries the new position.
    ASSERT_EQ(fake->banners.size(), 1u + 5u + 1u + 5u);
    EXPECT_EQ(fake->banners.back(), banner(HorizontalAlign::Right, VerticalAlign::Top));
}

// The failure arrives after hideads has cleared the visible flag, so the first request stays the
// only one.
TEST_F(TambleAdmobTest, AHiddenBannerIsNotRetried) {
    admob->showads();
    admob->hideads();
    fake->failBanner("no fill");
    EXPECT_EQ(fake->banners.size(), 1u);
}

// The banner is still visible here; the interstitial request alone ends the retries, even though
// no interstitial was ready to show.
TEST_F(TambleAdmobTest, AskingForAnInterstitialStopsBannerRetries) {
    admob->showads();
    admob->showfulladmobad();
    fake->failBanner("no fill");
    EXPECT_EQ(fake->banners.size(), 1u);
}

TEST_F(TambleAdmobTest, FirstInterstitialRequestBeforeOneLoadedOnlyPreloads) {
    // Lets the recorder accept another load; while it is busy it refuses one, as the next test
    // shows.
    fake->interstitialBusy = false;  // the start-up preload came to nothing
    admob->showfulladmobad();
    EXPECT_EQ(fake->interstitialsShown, 0);
    // The start-up preload plus the one made by this request, which shows nothing itself.
    EXPECT_EQ(fake->interstitialLoads.size(), 2u);
    EXPECT_TRUE(trace.has(TAG + "The interstitial is not yet preloaded!"));
}

TEST_F(TambleAdmobTest, APreloadRefusedWhileTheOldOneIsBusyIsLogged) {
    admob->showfulladmobad();  // the start-up preload is still under way
    // Still only the start-up load, because the refused one is not recorded.
    EXPECT_EQ(fake->interstitialLoads.size(), 1u);
    EXPECT_TRUE(
        trace.has(TAG + "Can't load right now- did you wait for the old interstitial to finish?"));
}

TEST_F(TambleAdmobTest, AReadyInterstitialIsShownAndTheNextPreloaded3000msLater) {
    fake->arriveInterstitial();
    // The flag in the message is true for an interstitial and false for a banner, followed by
    // width and height.
    EXPECT_TRUE(trace.has(TAG + "Received ad:true:320x480"));
    admob->showfulladmobad();
    EXPECT_EQ(fake->interstitialsShown, 1);
    EXPECT_TRUE(trace.has(TAG + "Showing preloaded interstitial."));
    EXPECT_TRUE(trace.has(TAG + "Screen Presented."));
    fake->dismissInterstitial();
    EXPECT_TRUE(trace.has(TAG + "Screen Dismissed."));

    // The clock has not moved since the interstitial was shown, so 2999 ms falls one short of the
    // delay and the next step lands exactly on 3000.
    time.advance(2999);
    EXPECT_EQ(fake->interstitialLoads.size(), 1u);
    time.advance(1);
    EXPECT_EQ(fake->interstitialLoads.size(), 2u);
    time.advance(10000);
    EXPECT_EQ(fake->interstitialLoads.size(), 2u);  // one shot

    // The next request finds nothing ready until the preload arrives.
    admob->showfulladmobad();
    // The reload has been requested but has not arrived, so the count of shown interstitials stays
    // at one.
    EXPECT_EQ(fake->interstitialsShown, 1);
    fake->arriveInterstitial();
    admob->showfulladmobad();
    EXPECT_EQ(fake->interstitialsShown, 2);
}

// Showing the interstitial starts the reload timer, and the wrapper is destroyed while it is
// pending. The frame run by advance must then find no callback, or it would call into a dead
// object.
TEST_F(TambleAdmobTest, TheReloadTimerDiesWithTheWrapper) {
    fake->arriveInterstitial();
    admob->showfulladmobad();
    admob.reset();
    EXPECT_NO_THROW(time.advance(5000));
    EXPECT_EQ(enterFrame().size(), 0u);
}

TEST_F(TambleAdmobTest, OtherEventsAreLogged) {
    fake->arriveBanner(728, 90);
    // Called straight on the listener that the wrapper registered at construction, as the
    // extension itself would do.
    fake->listener->onLeaveApplication();
    EXPECT_TRUE(trace.has(TAG + "Received ad:false:728x90"));
    EXPECT_TRUE(trace.has(TAG + "Leave Application."));
}

}  // namespace
}  // namespace tw
