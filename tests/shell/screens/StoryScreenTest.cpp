/*
 * Turns the pages of the two stories and the end screen on the test stage, and checks when they
 * report that they are complete. A story's page is its current frame; the continue button, a
 * release of Space and continueStory each move it on by one. Going on from the last page, or
 * skipping from any page tested, dispatches gameEvent_complete once, after which the story stays
 * quiet. Its keys come through a listener on the stage that is there only while the story is. The
 * end screen differs in completing on every continue.
 */
#include "shell/screens/StoryScreen.h"

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "shell/screens/EndScreen.h"
#include "shell/screens/ScreenTestSupport.h"
#include "ui/ControlsDB.h"

namespace tw {
namespace {

using testing::ScreenTest;

class StoryScreenTest : public ScreenTest {
  protected:
    // Makes a screen without an advert service, puts it on the stage and records its events. A
    // test that shows several must remove each one itself, or the earlier ones would go on hearing
    // the keys.
    template <class Screen>
    std::shared_ptr<Screen> show() {
        auto screen = std::make_shared<Screen>();
        stage->addChild(screen);
        record(*screen);
        return screen;
    }
};

TEST_F(StoryScreenTest, ContinueTurnsThePagesAndEndsOnceAfterTheLast) {
    auto story = show<Story1Screen>();
    // The page count is read from the story, so the test holds for any length from two pages up.
    const int pages = story->totalFrames();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(story->currentFrame(), 1);
    EXPECT_FALSE(story->isPlaying());
    for (int page = 2; page <= pages; ++page) {
        clickChild(*story, "continue_btn");
        EXPECT_EQ(story->currentFrame(), page);
        nextTick();
    }
    EXPECT_TRUE(events.empty());
    // Each turn makes one sound, so a story of three pages has made two by now, and the finishing
    // click below makes the third before its event goes out.
    EXPECT_EQ(buttonSounds(), pages - 1);
    // The last page's button is the one that says what comes next.
    clickChild(*story, StoryScreen::FINISH_BUTTON);
    ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_complete"});
    EXPECT_EQ(events[0].soundsBefore, pages);
    nextTick();
    // Both buttons and Space are tried once the story has ended. None may add an event, a sound or
    // a page.
    clickChild(*story, "continue_btn");
    clickChild(*story, StoryScreen::FINISH_BUTTON);
    pressSpace();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(buttonSounds(), pages);
    EXPECT_EQ(story->currentFrame(), pages);
}

TEST_F(StoryScreenTest, SpaceReleaseOnTheStageActsAsContinue) {
    auto story = show<Story2Screen>();
    const int pages = story->totalFrames();
    // The press alone turns nothing; the page moves when the key goes up.
    stage->keyDown(KeyCode::SPACE);
    EXPECT_EQ(story->currentFrame(), 1);
    stage->keyUp(KeyCode::SPACE);
    EXPECT_EQ(story->currentFrame(), 2);
    stage->keyUp(KeyCode::ENTER);
    EXPECT_EQ(story->currentFrame(), 2);
    // This makes pages + 1 presses from page 2. With three pages that is four: one turns to the
    // last page, one completes, and the other two must be ignored.
    for (int page = 3; page <= pages + 3; ++page) pressSpace();
    EXPECT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_complete"});
}

TEST_F(StoryScreenTest, KeysAreHeardOnlyWhileOnTheStage) {
    auto story = std::make_shared<Story1Screen>();
    record(*story);
    // The story is not on the stage yet, so the key passes it by.
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 1);

    // Reaching the stage takes the keyboard focus back to the stage itself.
    auto field = std::make_shared<TextField>();
    stage->addChild(field);
    // Focus is put on a text field first, so that finding it null after the story is added shows
    // the story cleared it.
    stage->setFocus(field.get());
    stage->addChild(story);
    EXPECT_EQ(stage->focus(), nullptr);
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 2);

    stage->removeChild(*story);
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 2);
    // The story is still alive here, held by the test, so the listener must go on removal and not
    // only on destruction.
    EXPECT_FALSE(stage->hasEventListener(KeyboardEvent::KEY_UP));
}

TEST_F(StoryScreenTest, ADroppedStoryLeavesNoListenerOnTheStage) {
    {
        auto story = show<Story1Screen>();
        EXPECT_TRUE(stage->hasEventListener(KeyboardEvent::KEY_UP));
        stage->removeChild(*story);
    }
    // The block above dropped the last reference held here, after the story had left the stage.
    EXPECT_FALSE(stage->hasEventListener(KeyboardEvent::KEY_UP));
    // Nothing is checked after this press: it is there to run whatever a listener left behind
    // would do with the story gone.
    pressSpace();
}

TEST_F(StoryScreenTest, TheLastPageSaysWhatComesNext) {
    struct Case {
        std::shared_ptr<StoryScreen> story;
        std::string label;
    };
    for (const Case& c : {Case{std::make_shared<Story1Screen>(), "PLAY"},
                          Case{std::make_shared<Story2Screen>(), "DONE"}}) {
        SCOPED_TRACE(c.story->className());
        stage->addChild(c.story);
        auto next = child(*c.story, "continue_btn");
        // The label is read through DialogButton, so the child is cast; a wrong type gives null
        // and stops the test at the assertion.
        auto finish =
            std::dynamic_pointer_cast<DialogButton>(child(*c.story, StoryScreen::FINISH_BUTTON));
        auto skip = child(*c.story, StoryScreen::SKIP_BUTTON);
        ASSERT_TRUE(next && finish && skip);
        EXPECT_EQ(finish->label(), c.label);
        // All three buttons exist on every page checked, and only their visibility changes: next
        // and skip give way to finish on the last page.
        EXPECT_TRUE(next->visible());
        EXPECT_FALSE(finish->visible());
        EXPECT_TRUE(skip->visible());
        while (c.story->currentFrame() < c.story->totalFrames()) c.story->continueStory();
        EXPECT_FALSE(next->visible());
        EXPECT_TRUE(finish->visible());
        EXPECT_FALSE(skip->visible()) << "nothing left to skip";
        stage->removeChild(*c.story);
    }
}

TEST_F(StoryScreenTest, SkipOrEscapeEndsTheStoryFromAnyPage) {
    struct Case {
        const char* how;
        int page;
    };
    // Both ways out are tried on the first page and again further in. The case on page 3 needs a
    // story of at least three pages, as the loop that turns to it ends only when that page is
    // reached.
    for (const Case& c :
         {Case{"button", 1}, Case{"escape", 1}, Case{"button", 2}, Case{"escape", 3}}) {
        SCOPED_TRACE(std::string(c.how) + " on page " + std::to_string(c.page));
        events.clear();
        auto story = show<Story1Screen>();
        while (story->currentFrame() < c.page) story->continueStory();
        nextTick();
        // Taken after the page turns, so that only the skip's own sound is counted.
        const int soundsBefore = buttonSounds();
        // Made a string first, because comparing two character pointers would compare addresses
        // and not the words.
        if (std::string(c.how) == "button") {
            click(*child(*story, StoryScreen::SKIP_BUTTON));
        } else {
            stage->keyDown(KeyCode::ESCAPE);
            stage->keyUp(KeyCode::ESCAPE);
        }
        ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_complete"});
        EXPECT_EQ(buttonSounds(), soundsBefore + 1);
        EXPECT_EQ(story->currentFrame(), c.page) << "skipping turns no page";
        // Done once: the keys and the buttons are quiet now.
        nextTick();
        pressSpace();
        clickChild(*story, StoryScreen::SKIP_BUTTON);
        EXPECT_EQ(events.size(), 1u);
        // Off the stage, so that the next case's Escape or Space reaches only its own story.
        stage->removeChild(*story);
    }
}

TEST_F(StoryScreenTest, EndScreenCompletesOnEveryContinue) {
    auto end = std::make_shared<EndScreen>(ad.get());
    stage->addChild(end);
    record(*end);
    EXPECT_EQ(advertising->banners.size(), 1u);
    // Button, Space and button again: the end screen has no finished state, so each one reports.
    clickChild(*end, "continue_btn");
    nextTick();
    pressSpace();
    nextTick();
    clickChild(*end, "continue_btn");
    EXPECT_EQ(eventTypes(), (std::vector<std::string>{"gameEvent_complete", "gameEvent_complete",
                                                      "gameEvent_complete"}));
    // Each continue starts its sound before its event, so the three events carry 1, 2 and 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(events[i].soundsBefore, i + 1);
    stage->removeChild(*end);
    pressSpace();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(StoryScreenTest, RendersEveryPage) {
    // The pointers are converted to the base type here because a braced list in a for loop needs
    // one type for all its elements.
    for (auto story : {std::shared_ptr<StoryScreen>(std::make_shared<Story1Screen>()),
                       std::shared_ptr<StoryScreen>(std::make_shared<Story2Screen>())}) {
        stage->addChild(story);
        for (int page = 1; page <= story->totalFrames(); ++page) {
            // Page 1 is what a new story shows, so turning starts with the second round.
            if (page > 1) story->continueStory();
            ASSERT_EQ(story->currentFrame(), page);
            const Image& image = render(story->className() + "_page" + std::to_string(page));
            // Every page has its button on top: NEXT, then the last page's own.
            const bool last = page == story->totalFrames();
            auto button = child(*story, last ? StoryScreen::FINISH_BUTTON : "continue_btn");
            Point p = centreOf(*button);
            // The hit test at the button's centre must give the button itself, so neither the
            // page's art nor another button may cover it.
            EXPECT_EQ(stage->objectUnderPoint(p.x, p.y), button.get());
            EXPECT_NE(image.pixel(400, 200), 0xFF000000u);
        }
        // Otherwise this story would still be on the stage when the next one is drawn.
        stage->removeChild(*story);
    }
    // Made without an advert service, which the end screen does not need in order to be drawn.
    auto end = std::make_shared<EndScreen>();
    stage->addChild(end);
    render("end_screen");
}

}  // namespace
}  // namespace tw
