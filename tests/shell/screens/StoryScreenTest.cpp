#include "shell/screens/StoryScreen.h"

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "shell/screens/EndScreen.h"
#include "shell/screens/ScreenTestSupport.h"

namespace tw {
namespace {

using testing::ScreenTest;

class StoryScreenTest : public ScreenTest {
  protected:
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
    EXPECT_EQ(buttonSounds(), pages - 1);
    clickChild(*story, "continue_btn");
    ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_complete"});
    EXPECT_EQ(events[0].soundsBefore, pages);
    nextTick();
    clickChild(*story, "continue_btn");
    pressSpace();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(buttonSounds(), pages);
    EXPECT_EQ(story->currentFrame(), pages);
}

TEST_F(StoryScreenTest, SpaceReleaseOnTheStageActsAsContinue) {
    auto story = show<Story2Screen>();
    const int pages = story->totalFrames();
    stage->keyDown(KeyCode::SPACE);
    EXPECT_EQ(story->currentFrame(), 1);
    stage->keyUp(KeyCode::SPACE);
    EXPECT_EQ(story->currentFrame(), 2);
    stage->keyUp(KeyCode::ENTER);
    EXPECT_EQ(story->currentFrame(), 2);
    for (int page = 3; page <= pages + 3; ++page) pressSpace();
    EXPECT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_complete"});
}

TEST_F(StoryScreenTest, KeysAreHeardOnlyWhileOnTheStage) {
    auto story = std::make_shared<Story1Screen>();
    record(*story);
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 1);

    // Reaching the stage takes the keyboard focus back to the stage itself.
    auto field = std::make_shared<TextField>();
    stage->addChild(field);
    stage->setFocus(field.get());
    stage->addChild(story);
    EXPECT_EQ(stage->focus(), nullptr);
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 2);

    stage->removeChild(*story);
    pressSpace();
    EXPECT_EQ(story->currentFrame(), 2);
    EXPECT_FALSE(stage->hasEventListener(KeyboardEvent::KEY_UP));
}

TEST_F(StoryScreenTest, ADroppedStoryLeavesNoListenerOnTheStage) {
    {
        auto story = show<Story1Screen>();
        EXPECT_TRUE(stage->hasEventListener(KeyboardEvent::KEY_UP));
        stage->removeChild(*story);
    }
    EXPECT_FALSE(stage->hasEventListener(KeyboardEvent::KEY_UP));
    pressSpace();
}

TEST_F(StoryScreenTest, EndScreenCompletesOnEveryContinue) {
    auto end = std::make_shared<EndScreen>(ad.get());
    stage->addChild(end);
    record(*end);
    EXPECT_EQ(advertising->banners.size(), 1u);
    clickChild(*end, "continue_btn");
    nextTick();
    pressSpace();
    nextTick();
    clickChild(*end, "continue_btn");
    EXPECT_EQ(eventTypes(), (std::vector<std::string>{"gameEvent_complete", "gameEvent_complete",
                                                      "gameEvent_complete"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(events[i].soundsBefore, i + 1);
    stage->removeChild(*end);
    pressSpace();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(StoryScreenTest, RendersEveryPage) {
    for (auto story : {std::shared_ptr<StoryScreen>(std::make_shared<Story1Screen>()),
                       std::shared_ptr<StoryScreen>(std::make_shared<Story2Screen>())}) {
        stage->addChild(story);
        for (int page = 1; page <= story->totalFrames(); ++page) {
            story->gotoAndStop(page);
            const Image& image = render(story->className() + "_page" + std::to_string(page));
            // Every page has its continue button on top.
            Point p = centreOf(*child(*story, "continue_btn"));
            EXPECT_EQ(stage->objectUnderPoint(p.x, p.y), child(*story, "continue_btn").get());
            EXPECT_NE(image.pixel(400, 200), 0xFF000000u);
        }
        stage->removeChild(*story);
    }
    auto end = std::make_shared<EndScreen>();
    stage->addChild(end);
    render("end_screen");
}

}  // namespace
}  // namespace tw
