// The camera frames a level's rooms: the rooms fill as much of the window as fits, centred,
// never cut; a level that fills the grid is shown one to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "render/DisplayObjectCameraView.h"
#include "render/GridRenderer.h"
#include "world/Grid.h"

namespace tw::test {

namespace {

// A closed room of walls from (left, top) to (right, bottom), its corners included.
std::vector<TileRecord> room(int left, int top, int right, int bottom) {
    std::vector<TileRecord> tiles;
    for (int c = left; c <= right; ++c) {
        tiles.push_back({"wall", c, top});
        tiles.push_back({"wall", c, bottom});
    }
    for (int r = top + 1; r < bottom; ++r) {
        tiles.push_back({"wall", left, r});
        tiles.push_back({"wall", right, r});
    }
    tiles.push_back({"dog", left + 1, top + 1, "start"});
    tiles.push_back({"collectible", right - 1, bottom - 1});
    return tiles;
}

// The share of the window the world rectangle covers, as the view shows it.
double shareOfWindow(const DisplayObjectCameraView& view, const Rect& world) {
    const double zoom = view.cameraZoom();
    return world.width * zoom * world.height * zoom / (view.width() * view.height());
}

struct FitCase {
    std::string name;
    int left, top, right, bottom;  // the room's walls, in cells
    double zoom;                   // the zoom expected
};

class ViewFit : public PlayFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ViewFit, TheRoomsFillTheWindowCentredAndWhole) {
    const FitCase& c = GetParam();
    start(room(c.left, c.top, c.right, c.bottom));
    const DisplayObjectCameraView& view = *game().view();
    const Rect rooms{c.left * 30.0, c.top * 30.0, (c.right - c.left + 1) * 30.0,
                     (c.bottom - c.top + 1) * 30.0};
    EXPECT_NEAR(view.cameraZoom(), c.zoom, 1e-9);
    const Rect shown = view.viewRect();
    EXPECT_LE(shown.left(), rooms.left() + 1e-9);
    EXPECT_LE(shown.top(), rooms.top() + 1e-9);
    EXPECT_GE(shown.right(), rooms.right() - 1e-9);
    EXPECT_GE(shown.bottom(), rooms.bottom() - 1e-9);
    EXPECT_NEAR(shown.x + shown.width / 2, rooms.x + rooms.width / 2, 1e-9);
    EXPECT_NEAR(shown.y + shown.height / 2, rooms.y + rooms.height / 2, 1e-9);
    // The window cuts what the zoom pushes past it, and nothing else.
    ASSERT_TRUE(view.clipRect().has_value());
    EXPECT_EQ(*view.clipRect(), (Rect{0, 0, view.width(), view.height()}));
}

const double MARGIN = Game::FIT_MARGIN;
INSTANTIATE_TEST_SUITE_P(
    Rooms, ViewFit,
    ::testing::Values(
        // 10 x 6 cells, wider than the window's shape: the width decides.
        FitCase{"wide", 3, 4, 12, 9, 660 / (300 + 2 * MARGIN)},
        // 6 x 10 cells: the height decides.
        FitCase{"tall", 1, 2, 6, 11, 510 / (300 + 2 * MARGIN)},
        // Against the grid's corner: no margin fits on that side, so none on the other.
        FitCase{"corner", 0, 0, 9, 7, 510 / 240.0},
        // A cupboard is not blown up past the most the camera zooms.
        FitCase{"tiny", 8, 6, 11, 8, Game::MAX_FIT_ZOOM},
        // A level that fills the grid is shown one to one.
        FitCase{"whole", 0, 0, 21, 16, 1.0}),
    [](const auto& info) { return info.param.name; });

}  // namespace

TEST(BuiltInViewFit, TheFirstLevelsRoomsFillMostOfTheWindow) {
    HeadlessPlay play;
    ASSERT_TRUE(play.startBuiltIn(0, HeadlessPlay::seasonedPlayer())) << play.error();
    const DisplayObjectCameraView& view = *play.game().view();
    const auto* grid = dynamic_cast<const Grid*>(play.game().kernel()->findFirst("grid").get());
    ASSERT_NE(grid, nullptr);
    const Rect rooms = GridRenderer::roomsArea(*grid);
    EXPECT_GE(shareOfWindow(view, rooms), 0.7);
    EXPECT_GT(view.cameraZoom(), 1.0);
}

TEST(BuiltInViewFit, NoBuiltInLevelIsCutOrShrunk) {
    for (int level = 0; level < 39; ++level) {
        HeadlessPlay play;
        ASSERT_TRUE(play.startBuiltIn(level, HeadlessPlay::seasonedPlayer())) << play.error();
        const DisplayObjectCameraView& view = *play.game().view();
        const auto* grid = dynamic_cast<const Grid*>(play.game().kernel()->findFirst("grid").get());
        ASSERT_NE(grid, nullptr);
        const Rect rooms = GridRenderer::roomsArea(*grid);
        const Rect shown = view.viewRect();
        EXPECT_GE(view.cameraZoom(), 1.0) << "level " << level + 1;
        EXPECT_TRUE(shown.left() <= rooms.left() + 1e-9 && shown.top() <= rooms.top() + 1e-9 &&
                    shown.right() >= rooms.right() - 1e-9 &&
                    shown.bottom() >= rooms.bottom() - 1e-9)
            << "level " << level + 1;
    }
}

}  // namespace tw::test
