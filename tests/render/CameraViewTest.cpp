/*
 * Checks which renderers the camera view puts on display and in what order, and how centre, zoom
 * and bounds give the visible rectangle. The view tests register stub renderers with a kernel,
 * attach the view and then run its update and render by hand, so nothing moves unless the test
 * moves it. A changed row or layer does not show at once: sortList asks for a restack, which comes
 * on a later frame, while sort() restacks immediately. The tests at the end use CameraSprite
 * without a kernel and check its arithmetic with worked numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Kernel.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "render/CameraSprite.h"
#include "render/DisplayObjectCameraView.h"
#include "render/DisplayObjectRenderer.h"

namespace tw::test {
namespace {

// A renderer without a model: a small square graphic whose bounds, row and layer the test
// sets directly.
class StubRenderer : public DisplayObjectRenderer {
  public:
    // Each stub owns an empty Shape; its size for culling comes from the bounds set in at() and
    // not from the graphic.
    StubRenderer() : DisplayObjectRenderer(std::make_shared<Shape>()) {}
    // Position and bounds are set together because the view uses both: the row decides the
    // stacking and the bounds decide whether the renderer is in view.
    void at(double px, double py, double w = 30, double h = 30) {
        px_ = px;
        py_ = py;
        bounds_ = Rect{px, py, w, h};
    }
    double x() const override { return px_; }
    double y() const override { return py_; }
    // Counts the render calls, so a test can tell a renderer that was skipped from one drawn out
    // of sight.
    int renders = 0;
    void render(IView* view) override {
        ++renders;
        DisplayObjectRenderer::render(view);
    }

  protected:
    // The stub has no slide, so it is drawn exactly where it stands.
    double drawnX() const override { return px_; }
    double drawnY() const override { return py_; }

  private:
    double px_ = 0, py_ = 0;
};

class CameraViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Window and bounds have the same size, so at zoom 1 the camera has no room to move and
        // world pixels equal window pixels.
        view = std::make_shared<DisplayObjectCameraView>(660, 510);
        view->setCameraBounds(0, 0, 660, 510);
    }
    // Runs while both members are still alive. Left to the destructors, the view, declared last,
    // would go before the kernel.
    void TearDown() override { kernel.destroy(); }

    // Position and layer are set before registration, so they already count when an attached view
    // takes the renderer in. The order of the calls gives the ids that break ties.
    std::shared_ptr<StubRenderer> add(double px, double py, int layer = 0) {
        auto r = std::make_shared<StubRenderer>();
        r->at(px, py);
        r->setLayer(layer);
        kernel.addRenderer(r);
        return r;
    }
    // Kept out of SetUp so that a test can register renderers first and see what attaching alone
    // does with them.
    void attach() { kernel.addView(view); }
    // One displayed frame of the view alone.
    void frame() {
        // The kernel is not stepped here; only the view's own work is done, so frames can be
        // counted exactly.
        view->update(0, 16);
        view->render();
    }
    // Index in the content camera, -1 when not shown.
    int depthOf(const StubRenderer& r) const {
        return r.displayObject() ? view->camera().getChildIndex(*r.displayObject()) : -1;
    }

    Kernel kernel{10};
    std::shared_ptr<DisplayObjectCameraView> view;
};

TEST_F(CameraViewTest, StacksByLayerThenRowThenEarlierRegistrationOnTop) {
    auto lowRow = add(0, 60);         // id 0
    auto highRow = add(0, 30);        // id 1
    auto sameRowLater = add(30, 60);  // id 2
    auto floor = add(0, 90, -90);     // id 3: lower layer, lowest on screen
    auto top = add(0, 0, 5);          // id 4
    attach();                         // activation restacks at once

    // The manager's own list must be in drawing order too, not just the children of the camera.
    const auto& list = kernel.renderManager()->renderers();
    std::vector<IRenderer*> order;
    for (const auto& r : list) order.push_back(r.get());
    // Layer -90 comes first although it is lowest on the screen, then layer 0 by row, 30 before
    // 60, and layer 5 last. The two renderers in row 60 are split by id: id 2 is drawn first and
    // id 0 covers it.
    const std::vector<IRenderer*> expected = {floor.get(), highRow.get(), sameRowLater.get(),
                                              lowRow.get(), top.get()};
    EXPECT_EQ(order, expected);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        EXPECT_LT(depthOf(*static_cast<StubRenderer*>(expected[i - 1])),
                  depthOf(*static_cast<StubRenderer*>(expected[i])))
            << i;
    }
}

// With layer and row equal, exactly one of the two orders must hold, and nothing may come before
// itself. Sorting needs such a strict order, and a tie would leave the stacking of neighbours
// undefined.
TEST_F(CameraViewTest, ComparisonNeverCallsTwoRenderersEqual) {
    auto a = add(0, 30), b = add(0, 30);
    EXPECT_NE(DisplayObjectCameraView::drawsBefore(*a, *b),
              DisplayObjectCameraView::drawsBefore(*b, *a));
    EXPECT_FALSE(DisplayObjectCameraView::drawsBefore(*a, *a));
}

TEST_F(CameraViewTest, CullsRenderersEnteringAndLeavingTheViewRectangle) {
    auto inside = add(300, 200);
    auto outside = add(700, 200);
    // From -29 and 30 wide it reaches to 1, so a single pixel overlaps on each axis and that is
    // enough to be in view.
    auto edge = add(-29, -29);  // one pixel of it inside
    attach();
    frame();
    EXPECT_TRUE(inside->isInView(view.get()));
    EXPECT_TRUE(edge->isInView(view.get()));
    EXPECT_FALSE(outside->isInView(view.get()));
    // A culled graphic is taken off the display list, not merely hidden, and its renderer is not
    // called.
    EXPECT_EQ(outside->displayObject()->parent(), nullptr);
    EXPECT_EQ(view->totalInView(), 2);
    EXPECT_EQ(outside->renders, 0);

    inside->at(660, 0);  // its left edge on the right border: out
    // 630 + 30 = 660 and 480 + 30 = 510, so it fits exactly into the far corner.
    outside->at(630, 480);
    frame();
    EXPECT_FALSE(inside->isInView(view.get()));
    EXPECT_EQ(inside->displayObject()->parent(), nullptr);
    EXPECT_TRUE(outside->isInView(view.get()));
    EXPECT_EQ(outside->displayObject()->parent(), &view->camera());
    // A graphic that comes into view is not in its place yet, so its arrival asks for a restack.
    EXPECT_TRUE(view->sortList);
}

TEST_F(CameraViewTest, InvisibleRendererLeavesTheDisplayAndComesBack) {
    auto r = add(100, 100);
    attach();
    frame();
    ASSERT_EQ(depthOf(*r), 0);
    r->setVisible(false);
    // Taken before the frame, to show that an invisible renderer is not rendered either.
    const int renders = r->renders;
    frame();
    EXPECT_EQ(depthOf(*r), -1);
    EXPECT_EQ(r->renders, renders);
    r->setVisible(true);
    frame();
    EXPECT_EQ(depthOf(*r), 0);
}

TEST_F(CameraViewTest, RestacksOnEveryFifthFrameWhileAsked) {
    auto back = add(0, 100);
    auto front = add(0, 200);
    attach();
    frame();
    ASSERT_LT(depthOf(*back), depthOf(*front));
    back->at(0, 300);  // now lower on the screen: should cover `front` after a restack
    view->sortList = true;
    int frames = 0;
    // The limit ends the loop if no restack ever comes. With the count at 1, four more frames
    // bring it to the fifth, where the stacking changes and the request is cleared.
    while (depthOf(*back) < depthOf(*front) && frames < 20) {
        frame();
        ++frames;
    }
    // The counter already stood at 1 from the first frame's pending request.
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(view->sortList);

    // Without a request nothing is restacked, however long.
    front->at(0, 400);
    // Twelve frames pass two whole rounds of five, so a restack made without a request would have
    // shown.
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_GT(depthOf(*back), depthOf(*front));
    view->sortList = true;
    // Five frames are a full round, enough wherever the count stands.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_LT(depthOf(*back), depthOf(*front));
}

// A restack of graphics already in order touches nothing; one that moved is put in its place
// with the order of the others kept, and a graphic the view did not put there stays below.
TEST_F(CameraViewTest, RestackMovesOnlyWhatChangedPlace) {
    std::vector<std::shared_ptr<StubRenderer>> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(add(0, 30.0 * i));
    auto foreign = std::make_shared<Shape>();
    view->camera().addChild(foreign);
    attach();
    ASSERT_EQ(view->camera().getChildIndex(*foreign), 0);
    // The version changes when the camera's children are moved, so an equal number after sort()
    // proves that it left them alone.
    const std::uint64_t settled = view->camera().contentVersion();
    view->sort();
    EXPECT_EQ(view->camera().contentVersion(), settled);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(depthOf(*rows[i]), depthOf(*rows[i - 1]) + 1) << i;

    // Goes from row 30 to row 400, so it must move from second place among the six to last, while
    // the other five close up behind the foreign shape.
    rows[1]->at(0, 400);  // now the lowest on the screen
    view->sort();
    EXPECT_NE(view->camera().contentVersion(), settled);
    EXPECT_EQ(view->camera().getChildIndex(*foreign), 0);
    EXPECT_EQ(depthOf(*rows[1]), view->camera().numChildren() - 1);
    const std::vector<int> rest = {0, 2, 3, 4, 5};
    for (std::size_t i = 1; i < rest.size(); ++i)
        EXPECT_EQ(depthOf(*rows[rest[i]]), depthOf(*rows[rest[i - 1]]) + 1) << rest[i];
}

TEST_F(CameraViewTest, NewcomerIsDrawnOnTopUntilTheNextRestack) {
    auto wall = add(0, 100, 0);
    attach();
    frame();
    // Drops the request left by the first frame, so that the true found below can only come from
    // the newcomer.
    view->sortList = false;
    auto effect = add(0, 50, -90);  // belongs below the wall
    frame();
    EXPECT_GT(depthOf(*effect), depthOf(*wall));
    EXPECT_TRUE(view->sortList);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_LT(depthOf(*effect), depthOf(*wall));
}

TEST_F(CameraViewTest, RemovedRendererIsTakenOutOfTheView) {
    auto r = add(10, 10);
    attach();
    frame();
    ASSERT_TRUE(r->isInView());
    // The test's own pointer keeps the renderer alive after the kernel has let go, so its state
    // can still be read.
    kernel.removeRenderer(r.get());
    EXPECT_FALSE(r->isInView());
    EXPECT_EQ(r->displayObject()->parent(), nullptr);
}

TEST_F(CameraViewTest, ChildrenOfTheViewGoToTheContentCamera) {
    auto shape = std::make_shared<Shape>();
    view->addChild(shape);
    EXPECT_EQ(shape->parent(), &view->camera());
    EXPECT_TRUE(view->contains(*shape));
    // The qualified call goes past the view's own child methods, which pass on to the content
    // camera, and counts what the view itself holds.
    EXPECT_EQ(view->Sprite::numChildren(), 2);  // the two cameras only
    EXPECT_TRUE(view->removeChild(*shape));
    EXPECT_EQ(shape->parent(), nullptr);
}

TEST_F(CameraViewTest, ShowBoundsOutlinesOnTheOverlay) {
    add(0, 0);
    attach();
    frame();
    EXPECT_TRUE(view->drawCamera().graphics().isEmpty());
    view->showBounds = true;
    frame();
    EXPECT_FALSE(view->drawCamera().graphics().isEmpty());
    view->showBounds = false;
    // One frame with the option off has to clear the outlines of the frame before.
    frame();
    EXPECT_TRUE(view->drawCamera().graphics().isEmpty());
}

TEST_F(CameraViewTest, DestroyEmptiesBothCameras) {
    auto r = add(10, 10);
    attach();
    frame();
    view->destroy();
    EXPECT_EQ(view->camera().numChildren(), 0);
    // Counted on the view itself: the two cameras are gone as well, not just their contents.
    EXPECT_EQ(view->Sprite::numChildren(), 0);
    view->render();  // without a kernel: nothing
    EXPECT_EQ(view->camera().numChildren(), 0);
}

TEST_F(CameraViewTest, GameConfigurationShowsTheGridOneToOne) {
    EXPECT_DOUBLE_EQ(view->cameraX(), 330);
    EXPECT_DOUBLE_EQ(view->cameraY(), 255);
    EXPECT_EQ(view->viewRect(), (Rect{0, 0, 660, 510}));
    EXPECT_DOUBLE_EQ(view->camera().x(), 0);
    EXPECT_DOUBLE_EQ(view->camera().y(), 0);
    EXPECT_DOUBLE_EQ(view->camera().scaleX(), 1);
    // Bounds keep the camera from moving off the grid.
    view->setCameraTo(0, 1000);
    EXPECT_DOUBLE_EQ(view->cameraX(), 330);
    EXPECT_DOUBLE_EQ(view->cameraY(), 255);
    // Moves the window on the stage, not the camera in the world, so only cameraRect changes its
    // origin.
    view->setTo(120, 20);
    EXPECT_EQ(view->cameraRect(), (Rect{120, 20, 660, 510}));
}

TEST_F(CameraViewTest, PointerIsReadInWorldPixels) {
    Stage stage;
    view->setTo(120, 20);
    auto asObject = std::static_pointer_cast<DisplayObject>(view);
    stage.addChild(asObject);
    // The view sits at (120, 20), so the stage point (215, 60) is (95, 40) in the world at zoom 1.
    stage.pointerMove(120 + 95, 20 + 40);
    EXPECT_DOUBLE_EQ(view->mouseX(), 95);
    EXPECT_DOUBLE_EQ(view->mouseY(), 40);
    // The stage is local and the view outlives it, so the view is taken off before the stage goes.
    stage.removeChild(*asObject);
}

// ---- CameraSprite arithmetic ----

TEST(CameraSpriteTest, PlacesTheCentreInTheMiddleOfTheWindow) {
    // At zoom 2 the 200 x 100 window sees 100 x 50 world pixels. Centred on (300, 400) they begin
    // at 300 - 50 = 250 and 400 - 25 = 375, and the sprite itself stands at 100 - 600 = -500 and
    // 50 - 800 = -750.
    CameraSprite camera(200, 100);
    camera.setCameraZoom(2);
    camera.setTo(300, 400);
    EXPECT_DOUBLE_EQ(camera.x(), 100 - 300 * 2);
    EXPECT_DOUBLE_EQ(camera.y(), 50 - 400 * 2);
    EXPECT_DOUBLE_EQ(camera.scaleX(), 2);
    EXPECT_EQ(camera.viewRect(), (Rect{250, 375, 100, 50}));
    // A world point maps to ((p - c) z + W / 2, (p - c) z + H / 2).
    const Point p = camera.localMatrix().apply({310, 390});
    EXPECT_DOUBLE_EQ(p.x, 120);
    EXPECT_DOUBLE_EQ(p.y, 30);
}

TEST(CameraSpriteTest, ClampsTheCentreInsideTheBounds) {
    struct Case {
        double x, y, expectX, expectY;
    };
    // Half the window is 100 x 50, so the centre may lie from 100 to 900 across and from 50 to 450
    // down. Each axis is held on its own: (-50, 300) becomes (100, 300).
    const Case cases[] = {
        {0, 0, 100, 50},      {1000, 1000, 900, 450}, {500, 250, 500, 250},
        {-50, 300, 100, 300}, {950, -10, 900, 50},
    };
    for (const auto& c : cases) {
        CameraSprite camera(200, 100);
        camera.setCameraBounds(0, 0, 1000, 500);
        camera.setTo(c.x, c.y);
        EXPECT_DOUBLE_EQ(camera.cameraX(), c.expectX) << c.x;
        EXPECT_DOUBLE_EQ(camera.cameraY(), c.expectY) << c.y;
        EXPECT_DOUBLE_EQ(camera.viewRect().x, c.expectX - 100);
        EXPECT_DOUBLE_EQ(camera.viewRect().y, c.expectY - 50);
    }
}

TEST(CameraSpriteTest, CappedZoomNeverSeesBeyondTheBounds) {
    CameraSprite camera(200, 100);
    camera.setCameraBounds(0, 0, 400, 400);
    camera.setCapZoomToCameraBounds(true);
    // At 0.5 the window sees 400 x 200 world pixels, the full width of the bounds. The larger
    // ratio has to win, since 0.25 would show 800 across. Zooming in is not limited by this.
    camera.setCameraZoom(0.1);
    EXPECT_DOUBLE_EQ(camera.cameraZoom(), 0.5);  // max(200 / 400, 100 / 400)
    camera.setCameraZoom(3);
    EXPECT_DOUBLE_EQ(camera.cameraZoom(), 3);
}

TEST(CameraSpriteTest, ZoomCapLimits) {
    CameraSprite camera(100, 100);
    // A minimum above the maximum is lowered to it, so both become 2. The current zoom stays as it
    // is until the next setCameraZoom, which applies the limits.
    camera.setZoomCap(5, 2);
    EXPECT_DOUBLE_EQ(camera.minZoom(), 2);
    EXPECT_DOUBLE_EQ(camera.maxZoom(), 2);
    EXPECT_DOUBLE_EQ(camera.cameraZoom(), 1);  // not re-applied
    camera.setCameraZoom(7);
    EXPECT_DOUBLE_EQ(camera.cameraZoom(), 2);
    // A minimum of 0 is raised to 0.001, so a zero or negative zoom never gets through; the view
    // rectangle is the window divided by the zoom.
    camera.setZoomCap(0, 10);
    EXPECT_DOUBLE_EQ(camera.minZoom(), 0.001);
    camera.setCameraZoom(-1);
    EXPECT_DOUBLE_EQ(camera.cameraZoom(), 0.001);
}

// The window is twice as wide as the bounds, so no centre keeps it inside. The camera goes to the
// middle, 50, and the rectangle is cut to the 100 pixels that exist; the height fits and stays
// whole.
TEST(CameraSpriteTest, OversizeWindowShowsTheBoundsCentred) {
    CameraSprite camera(200, 100);
    camera.setCameraBounds(0, 0, 100, 400);
    EXPECT_DOUBLE_EQ(camera.cameraX(), 50);
    EXPECT_DOUBLE_EQ(camera.viewRect().width, 100);
    EXPECT_DOUBLE_EQ(camera.viewRect().x, 0);
    EXPECT_DOUBLE_EQ(camera.viewRect().height, 100);
}

TEST(CameraSpriteTest, WindowSizeChangesTheViewRectangle) {
    CameraSprite camera(200, 100);
    // The centre stays at 100, the middle of the first window, as no setTo follows. Half the new
    // width is 150, so the rectangle begins at -50 and the sprite moves to 50.
    camera.setWidth(300);
    EXPECT_DOUBLE_EQ(camera.width(), 300);
    EXPECT_DOUBLE_EQ(camera.viewRect().width, 300);
    EXPECT_DOUBLE_EQ(camera.viewRect().x, 100 - 150);
    EXPECT_DOUBLE_EQ(camera.x(), 150 - 100);
}

TEST(CameraSpriteTest, ViewRectangleInAnotherObjectsCoordinates) {
    Stage stage;
    auto holder = std::make_shared<Sprite>();
    holder->setPosition(120, 20);
    auto camera = std::make_shared<CameraSprite>(200, 100);
    camera->setCameraZoom(2);
    camera->setTo(100, 50);
    holder->addChild(camera);
    stage.addChild(holder);
    // The camera sees the world from (50, 25), 100 x 50 in size. Scaled by 2 and moved by the
    // camera's own position, that is the window itself, at (0, 0) in the holder and at (120, 20)
    // on the stage.
    const Rect onStage = camera->getViewRectBounds(stage);
    EXPECT_EQ(onStage, (Rect{120, 20, 200, 100}));
    const Rect inHolder = camera->getViewRectBounds(*holder);
    EXPECT_EQ(inHolder, (Rect{0, 0, 200, 100}));
}

}  // namespace
}  // namespace tw::test
