#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/Renderer.h"
#include "world/RendererFactory.h"

namespace tw::test {
namespace {

// Counts what the character tells its renderer about the hint mark.
class MarkRenderer : public Renderer, public ICharacterMarks {
  public:
    void showExclamation() override { ++shown; }
    void hideExclamation() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class RendererHookTest : public WorldFixture {
  protected:
    void TearDown() override {
        WorldFixture::TearDown();
        RendererFactory::reset();
    }
};

TEST_F(RendererHookTest, ModelsRunUndrawnUntilAFactoryIsRegistered) {
    auto* bare = place("wall", 1, 1);
    EXPECT_EQ(bare->renderers(), nullptr);

    std::vector<RendererRequest> requests;
    RendererFactory::registerFactory("WallRenderer", [&](const RendererRequest& r) {
        requests.push_back(r);
        return std::make_shared<Renderer>();
    });
    const int before = kernel->totalRenderers();
    auto* drawn = place("wall", 2, 1);
    ASSERT_NE(drawn->renderers(), nullptr);
    EXPECT_EQ(drawn->renderers()->size(), 1u);
    EXPECT_EQ(kernel->totalRenderers(), before + 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].graphic, "WallGraphic");
}

TEST_F(RendererHookTest, HintMarkIsShownInItsWindowOfIdleTime) {
    std::shared_ptr<MarkRenderer> marks;
    RendererFactory::registerFactory("CharacterRenderer", [&](const RendererRequest&) {
        marks = std::make_shared<MarkRenderer>();
        return marks;
    });
    place("brokenWire", 6, 5);
    auto* kid = place<NerdKid>("nerdKid", 4, 5);  // moveDelayTime 250
    ASSERT_TRUE(marks);
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    ASSERT_TRUE(kid->nearSpecialTile);
    step(3);  // the axis lock runs out in the third step, which idles 100 ms
    EXPECT_EQ(marks->shown, 0);
    EXPECT_EQ(marks->hidden, 2);  // told while the lock ran
    step(1);                      // idle 200 ms
    EXPECT_EQ(marks->shown, 0);
    step(2);  // idle 300 and 400 ms: inside [250, 500)
    EXPECT_EQ(marks->shown, 2);
    step(5);  // from 500 ms on nothing more is told
    EXPECT_EQ(marks->shown, 2);
    EXPECT_EQ(marks->hidden, 2);
}

}  // namespace
}  // namespace tw::test
