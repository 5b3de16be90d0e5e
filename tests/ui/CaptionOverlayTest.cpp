/*
 * Checks the overlay that turns played sounds into short text captions on the stage. A sound goes
 * through SoundEngine to the installed overlay, which adds a child for its caption, provided
 * captions are switched on and not held; some tests call addCaption directly and so skip the
 * engine. The installed overlay, the caption setting and the hold count are shared static state,
 * so a test sets what it needs before playing a sound, and the fixture uninstalls the overlay
 * afterwards.
 */
#include "ui/CaptionOverlay.h"

#include <gtest/gtest.h>

#include "game/GameSettings.h"
#include "sound/SoundEngine.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using Lines = std::vector<std::string>;

class CaptionOverlayTest : public testing::UiTest {
  protected:
    // Uninstalls before the base teardown, while the fixture still has its stage. A test may
    // already have uninstalled the overlay itself, so a second call has to be harmless.
    void TearDown() override {
        CaptionOverlay::uninstall();
        UiTest::TearDown();
    }
    CaptionOverlay& install() {
        overlay = CaptionOverlay::install(*stage);
        return *overlay;
    }
    // Shared ownership keeps the overlay alive after uninstall, so a test can still look at its
    // captions and parent.
    std::shared_ptr<CaptionOverlay> overlay;
};

TEST_F(CaptionOverlayTest, WithCaptionsOffPlayedSoundsShowNothing) {
    install();
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_TRUE(overlay->captions().empty());
    EXPECT_EQ(overlay->numChildren(), 0);
}

TEST_F(CaptionOverlayTest, SoundsPlayedWhileCaptionsAreHeldShowNothingEvenUnmuted) {
    GameSettings::setCaptions(true);
    install();
    // Holds are counted: two holds need two releases, so captions stay held after the first
    // release below.
    SoundEngine::holdCaptions();
    SoundEngine::holdCaptions();
    SoundEngine::play("DogBarkSnd", 0.6);
    SoundEngine::releaseCaptions();
    // One hold is left.
    SoundEngine::play("DoorOpenSnd");
    EXPECT_TRUE(SoundEngine::captionsHeld());
    EXPECT_TRUE(overlay->captions().empty());
    EXPECT_EQ(mixer.startedNames(), (Lines{"DogBarkSnd", "DoorOpenSnd"}));  // still heard
    SoundEngine::releaseCaptions();
    SoundEngine::releaseCaptions();  // one too many changes nothing
    EXPECT_FALSE(SoundEngine::captionsHeld());
    runFor(200);
    // Had the extra release taken the count below zero, a later hold could be lost; here captions
    // simply work again.
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_EQ(overlay->captions(), (Lines{"[bark]"}));
    SoundEngine::holdCaptions();
    // Reset drops a hold that was never released, so it cannot leak into later play.
    SoundEngine::reset();
    EXPECT_FALSE(SoundEngine::captionsHeld());
}

TEST_F(CaptionOverlayTest, PlayedSoundsShowTheirCaptionsAtTheBottomNewestLast) {
    GameSettings::setCaptions(true);
    install();
    SoundEngine::play("DogBarkSnd", 0.6);
    SoundEngine::play("DoorOpenSnd");
    EXPECT_EQ(overlay->captions(), (Lines{"[bark]", "[door opens]"}));
    const Rect newest = overlay->getChildAt(1)->stageBounds();
    const Rect older = overlay->getChildAt(0)->stageBounds();
    EXPECT_GT(newest.y, older.y);
    // The newest strip must end near the stage's bottom edge at 550 without passing it, and be
    // centred on x 400 to within a pixel.
    EXPECT_GT(newest.y + newest.height, 550 - 2 * CaptionOverlay::BOTTOM_MARGIN - 4);
    EXPECT_LE(newest.y + newest.height, 550);
    EXPECT_NEAR(newest.x + newest.width / 2, 400, 1);
    // The captions' white letters are drawn inside the strip, and go with it.
    auto brightIn = [this](const Rect& r) {
        // Renders anew on each call, so the second count sees the stage after clear. The bounds
        // were copied earlier and outlive the removed caption.
        const Image& image = render("captions");
        int bright = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                bright += testing::red(image.pixel(x, y)) > 0xC0;
        return bright;
    };
    EXPECT_GT(brightIn(newest), 40);
    overlay->clear();
    EXPECT_EQ(brightIn(newest), 0);
}

TEST_F(CaptionOverlayTest, KeepsTheLastFewAndRaisesARepeatInsteadOfDoublingIt) {
    install();
    // Three captions are kept, so adding the fourth pushes out [a], the oldest.
    for (const char* text : {"[a]", "[b]", "[c]", "[d]"}) overlay->addCaption(text);
    EXPECT_EQ(overlay->captions(), (Lines{"[b]", "[c]", "[d]"}));
    overlay->addCaption("[b]");
    EXPECT_EQ(overlay->captions(), (Lines{"[c]", "[d]", "[b]"}));
    EXPECT_EQ(overlay->numChildren(), 3);
}

TEST_F(CaptionOverlayTest, CaptionsFadeAndGo) {
    install();
    overlay->addCaption("[bark]");
    // A caption is still fully opaque when SHOW_MS has just passed; fading starts after that. The
    // second caption is added at this point and runs on its own clock, so it stays opaque while
    // the first one fades.
    runFor(CaptionOverlay::SHOW_MS);
    EXPECT_DOUBLE_EQ(overlay->getChildAt(0)->alpha(), 1);
    overlay->addCaption("[door opens]");
    runFor(CaptionOverlay::FADE_MS / 2);
    EXPECT_NEAR(overlay->getChildAt(0)->alpha(), 0.5, 0.05);
    EXPECT_DOUBLE_EQ(overlay->getChildAt(1)->alpha(), 1);
    runFor(CaptionOverlay::FADE_MS / 2);
    EXPECT_EQ(overlay->captions(), Lines{"[door opens]"});
    runFor(CaptionOverlay::SHOW_MS + CaptionOverlay::FADE_MS);
    EXPECT_TRUE(overlay->captions().empty());
}

TEST_F(CaptionOverlayTest, StaysAboveDialogsAndLetsClicksThrough) {
    GameSettings::setCaptions(true);
    install();
    auto dialog = DBManager::showSettings();
    ASSERT_TRUE(dialog);
    runFor(20);
    // The last child is drawn on top. The dialog was shown after the overlay was installed, so the
    // overlay has to end up above later additions too.
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), overlay);
    SoundEngine::play("ButtonSnd", 0.2);
    ASSERT_EQ(overlay->captions(), Lines{"[click]"});
    // A caption over a button does not take its click.
    EXPECT_FALSE(overlay->mouseEnabled());
    EXPECT_EQ(CaptionOverlay::install(*stage), overlay);
}

TEST_F(CaptionOverlayTest, UninstallStopsListening) {
    GameSettings::setCaptions(true);
    install();
    CaptionOverlay::uninstall();
    EXPECT_EQ(CaptionOverlay::installed(), nullptr);
    SoundEngine::play("DogBarkSnd", 0.6);
    EXPECT_TRUE(overlay->captions().empty());
    EXPECT_EQ(overlay->parent(), nullptr);
}

}  // namespace
}  // namespace tw
