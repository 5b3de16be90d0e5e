/*
 * Checks how renderers follow their props and how views choose what is drawn. A renderer notes the
 * prop's position when a step begins, then blends from there to the current position according to
 * the render time, so the picture trails the model by one step. The fixture attaches a counting
 * renderer to an inactive prop, leaving each test to add the prop to the kernel when it needs to.
 * Some tests call the renderer directly with chosen times, while the view test drives whole kernel
 * updates from a manual clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestClasses.h"
#include "engine/Kernel.h"
#include "engine/Renderer.h"
#include "engine/View.h"
#include "platform/Time.h"

namespace tw {
namespace {

// A view onto a fixed rectangle that records what it drew.
class RecordingView : public View {
  public:
    explicit RecordingView(Rect rect) : rect_(rect) {}
    Rect viewRect() const override { return rect_; }
    void update(std::uint64_t renderTime, std::uint64_t) override { updates.push_back(renderTime); }
    void destroy() override {
        destroyed = true;
        // The base class still has to do its own teardown; the flag just records that the call
        // arrived.
        View::destroy();
    }
    Rect rect_;
    std::vector<std::uint64_t> updates;
    bool destroyed = false;
};

// Counts render calls in place of drawing, so a test can tell whether a view showed the renderer.
class CountingRenderer : public Renderer {
  public:
    void render(IView*) override { ++renders; }
    int renders = 0;
};

class RendererTest : public ::testing::Test {
  protected:
    // The prop can be created once the classes are defined, and its renderer is attached before
    // init() ties both to the kernel.
    void SetUp() override {
        Kernel::destroyClasses();
        kernel = std::make_unique<Kernel>(10);
        test::defineTestClasses();
        prop =
            std::static_pointer_cast<Prop>(kernel->create("effect", std::nullopt, nullptr, false));
        renderer = std::make_shared<CountingRenderer>();
        prop->addRenderer(renderer);
        prop->init(kernel.get());
    }
    // The test's references are dropped before the kernel, and the kernel before the class
    // registry.
    void TearDown() override {
        renderer.reset();
        prop.reset();
        kernel.reset();
        Kernel::destroyClasses();
    }
    std::unique_ptr<Kernel> kernel;
    std::shared_ptr<Prop> prop;
    std::shared_ptr<CountingRenderer> renderer;
};

// The factor is (renderTime - 1000) / 100, held between 0 and 1. At 1025 it is 0.25, giving 7.5 of
// the 30 moved; 1150 is held at 30 and 900 at 0.
TEST_F(RendererTest, InterpolatesOneStepBehindTheModel) {
    kernel->add(prop);
    // This must come before setX(), since it records the position that the blend starts from.
    renderer->beginUpdate(1000, 100);  // step starts with the prop at 0
    prop->setX(30);                    // the step moves it
    struct Case {
        std::uint64_t renderTime;
        double x;
    };
    const Case cases[] = {{1000, 0}, {1025, 7.5}, {1050, 15}, {1100, 30}, {1150, 30}, {900, 0}};
    for (const auto& c : cases) {
        renderer->update(c.renderTime, 16, 100);
        EXPECT_DOUBLE_EQ(renderer->x(), c.x) << c.renderTime;
        EXPECT_DOUBLE_EQ(renderer->bounds().x, c.x) << c.renderTime;
    }
}

// A step length of 0 gives nothing to divide by, so the factor stays at 0.5 and x at 20 although
// the render time has moved on.
TEST_F(RendererTest, ZeroStepDtKeepsTheLastFactor) {
    kernel->add(prop);
    renderer->beginUpdate(1000, 100);
    prop->setX(40);
    renderer->update(1050, 16, 100);
    EXPECT_DOUBLE_EQ(renderer->lerpFactor(), 0.5);
    renderer->update(1090, 16, 0);  // paused
    EXPECT_DOUBLE_EQ(renderer->lerpFactor(), 0.5);
    EXPECT_DOUBLE_EQ(renderer->x(), 20);
}

// Adding the prop sets the renderer's current and previous positions to the prop's, so the first
// frame does not slide in from 0.
TEST_F(RendererTest, ActivationSnapsToTheProp) {
    prop->setTo(5, 7);
    kernel->add(prop);
    EXPECT_TRUE(renderer->isActive());
    EXPECT_EQ(renderer->x(), 5);
    EXPECT_EQ(renderer->y(), 7);
    renderer->update(5000, 16, 100);  // no step yet: previous values are the prop's too
    EXPECT_EQ(renderer->x(), 5);
}

TEST_F(RendererTest, LerpAngle) {
    struct Case {
        double a, b, t;
        bool degrees;
        double expected;
    };
    // The blend takes the shorter way round and does not wrap the result: from 350 to 10 degrees
    // it heads for 370 and gives 360, while from 10 to 350 it heads for -10 and gives 0. The last
    // two rows show factors outside 0 to 1 being clamped.
    const Case cases[] = {
        {3.0, -3.0, 0.5, false, (3.0 + (-3.0 + 6.28318530717)) / 2},  // about 3.1416
        {350, 10, 0.5, true, 360},
        {10, 350, 0.5, true, 0},
        {0, 90, 0.5, true, 45},
        {1, 2, -0.5, false, 1},
        {1, 2, 1.5, false, 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Renderer::lerpAngle(c.a, c.b, c.t, c.degrees), c.expected, 1e-9)
            << c.a << " " << c.b << " " << c.t;
    }
    EXPECT_NEAR(Renderer::lerpAngle(3.0, -3.0, 0.5), std::numbers::pi, 1e-3);
    EXPECT_EQ(Renderer::lerp(2, 4, 0.5), 3);
}

// With blending switched off, the renderer shows 30 at time 1025, where the default would show
// 7.5.
TEST_F(RendererTest, RenderersWithoutLerpingDrawThePropAsItIs) {
    class Snapping : public Renderer {
      public:
        Snapping() { lerpValues_ = false; }
    };
    auto snapping = std::make_shared<Snapping>();
    prop->addRenderer(snapping);
    // The fixture has already called init(), so it is called again now that the prop has another
    // renderer.
    prop->init(kernel.get());
    kernel->add(prop);
    snapping->beginUpdate(1000, 100);
    prop->setX(30);
    snapping->update(1025, 16, 100);
    EXPECT_EQ(snapping->x(), 30);
}

TEST_F(RendererTest, SetIdKeepsTheFirst) {
    Renderer r;
    r.setID(4);
    r.setID(9);
    EXPECT_EQ(r.id(), 4);
}

TEST_F(RendererTest, ViewsShowRenderersInsideTheirRectangle) {
    auto view = std::make_shared<RecordingView>(Rect{0, 0, 100, 100});
    ASSERT_TRUE(kernel->addView(view));
    EXPECT_EQ(view->kernel(), kernel.get());
    EXPECT_TRUE(view->isActive());
    kernel->add(prop);
    ManualClock clock(1000);
    // The process clock now points at a local variable, so it must be reset before the test
    // returns.
    setProcessClock(&clock);
    kernel->update();
    EXPECT_TRUE(renderer->isInView(view.get()));
    EXPECT_EQ(renderer->renders, 1);
    EXPECT_EQ(view->totalInView(), 1);
    // The drawn position trails the prop, so two updates are run before the renderer is expected
    // to be out of view.
    prop->setTo(500, 500);  // leaves the rectangle
    clock.advance(100);
    kernel->update();
    clock.advance(100);
    kernel->update();
    EXPECT_FALSE(renderer->isInView(view.get()));
    EXPECT_EQ(view->totalInView(), 0);
    prop->setTo(10, 10);
    // The prop is back inside the rectangle, so being invisible is what keeps the renderer out of
    // the view.
    renderer->setVisible(false);
    clock.advance(200);
    kernel->update();
    EXPECT_FALSE(renderer->isInView());
    setProcessClock(nullptr);
    // One entry per kernel update, including those with nothing in view.
    EXPECT_EQ(view->updates.size(), 4u);
}

TEST_F(RendererTest, RemovingARendererTakesItOutOfEveryView) {
    auto first = std::make_shared<RecordingView>(Rect{0, 0, 10, 10});
    auto second = std::make_shared<RecordingView>(Rect{0, 0, 10, 10});
    kernel->addView(first);
    kernel->addView(second);
    kernel->add(prop);
    // The views are entered by hand because no kernel update runs in this test.
    renderer->enterView(first.get());
    renderer->enterView(second.get());
    ASSERT_TRUE(renderer->isInView());
    ASSERT_TRUE(kernel->removeRenderer(renderer.get()));
    EXPECT_FALSE(renderer->isInView());
    EXPECT_FALSE(renderer->isActive());
    EXPECT_FALSE(kernel->removeRenderer(renderer.get()));
}

// Deactivating the prop removes its renderer, and the refused second addView() fires no event.
// Removing a view destroys it unless the third argument is false; destroying the kernel destroys
// the views still attached.
TEST_F(RendererTest, KernelViewOperationsFireOutputsAndDestroy) {
    std::vector<std::string> events;
    for (const char* name : {KernelEvent::VIEW_ADD, KernelEvent::VIEW_REMOVE,
                             KernelEvent::RENDERER_ADD, KernelEvent::RENDERER_REMOVE}) {
        const std::string event = name;
        kernel->addOutputListener(event, {this, event},
                                  [&events, event](const InputData&) { events.push_back(event); });
    }
    auto view = std::make_shared<RecordingView>(Rect{0, 0, 10, 10});
    kernel->addView(view);
    EXPECT_FALSE(kernel->addView(view));
    kernel->add(prop);
    prop->deactivate();
    EXPECT_TRUE(kernel->removeView(view.get()));
    EXPECT_TRUE(view->destroyed);
    EXPECT_EQ(events, (std::vector<std::string>{"onViewAdd", "onRendererAdd", "onRendererRemove",
                                                "onViewRemove"}));
    auto kept = std::make_shared<RecordingView>(Rect{0, 0, 10, 10});
    kernel->addView(kept);
    EXPECT_TRUE(kernel->removeView(kept.get(), true, false));
    EXPECT_FALSE(kept->destroyed);
    auto last = std::make_shared<RecordingView>(Rect{0, 0, 10, 10});
    kernel->addView(last);
    kernel->destroy();
    EXPECT_TRUE(last->destroyed);
}

// Indexes follow the order of adding until a sort changes them, while ids stay with their
// renderer. An unknown id gives null and an unregistered renderer gives -1.
TEST_F(RendererTest, RenderManagerLookupsAndSorting) {
    auto other = std::make_shared<Renderer>();
    prop->addRenderer(other);
    prop->init(kernel.get());
    kernel->add(prop);
    RenderManager* manager = kernel->renderManager();
    EXPECT_EQ(manager->getRendererIndex(renderer.get()), 0);
    EXPECT_EQ(manager->getRendererIndex(other.get()), 1);
    renderer->setLayer(2);
    manager->sortRenderers([](const auto& a, const auto& b) { return a->layer() < b->layer(); });
    EXPECT_EQ(manager->getRendererIndex(other.get()), 0);
    EXPECT_EQ(manager->getRendererByID(renderer->id()), renderer.get());
    EXPECT_EQ(manager->getRendererByID(99), nullptr);
    Renderer loose;
    EXPECT_EQ(manager->getRendererIndex(&loose), -1);
}

TEST_F(RendererTest, ContainsUsesTheBounds) {
    kernel->add(prop);
    prop->setTo(10, 20);
    // Called after setTo(), so the blend starts at 10, 20 already and a factor of 0 draws the prop
    // where it is.
    renderer->beginUpdate(0, 100);
    renderer->update(0, 0, 100);
    EXPECT_TRUE(renderer->contains(10.5, 20.5, true));
    EXPECT_FALSE(renderer->contains(12, 20));
}

}  // namespace
}  // namespace tw
