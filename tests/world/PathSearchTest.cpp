#include "world/PathSearch.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tw {
namespace {

std::vector<GridPoint> cells(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> l) {
    std::vector<GridPoint> out;
    for (auto [c, r] : l) out.push_back({c, r});
    return out;
}

TEST(PathSearchTest, EstimateIsTheDifferenceOfTheDistances) {
    PathSearch search(10, 10);
    EXPECT_EQ(PathSearch::getHeuristics(search.node(0, 0), search.node(3, 1)), 20);
    EXPECT_EQ(PathSearch::getHeuristics(search.node(4, 4), search.node(1, 1), 100), 0);
    EXPECT_EQ(PathSearch::getHeuristics(search.node(0, 5), search.node(0, 0), 100), 500);
}

TEST(PathSearchTest, NeighboursAreLeftUpDownRight) {
    PathSearch search(3, 3);
    search.calculateNeighbors();
    const auto& nbrs = search.node(1, 1).nbrs;
    ASSERT_EQ(nbrs.size(), 4u);
    EXPECT_EQ(nbrs[0]->pos, (GridPoint{0, 1}));
    EXPECT_EQ(nbrs[1]->pos, (GridPoint{1, 0}));
    EXPECT_EQ(nbrs[2]->pos, (GridPoint{1, 2}));
    EXPECT_EQ(nbrs[3]->pos, (GridPoint{2, 1}));
    EXPECT_EQ(search.node(0, 0).nbrs.size(), 2u);
}

// On an open 3 x 3 grid many routes are equally short; the front-only open list, the
// neighbour order and the estimate pick this one (worked through by hand).
TEST(PathSearchTest, TieBreakingPicksTheDocumentedRoute) {
    PathSearch search(3, 3);
    auto path = search.aStar2(0, 0, 2, 2);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, cells({{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}));
}

TEST(PathSearchTest, StraightLineAndDetourAroundAWall) {
    PathSearch search(5, 5);
    auto straight = search.aStar2(0, 2, 4, 2);
    ASSERT_TRUE(straight);
    EXPECT_EQ(*straight, cells({{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));

    // A wall in column 2 with a gap at the bottom row.
    std::set<std::pair<std::uint32_t, std::uint32_t>> wall{{2, 0}, {2, 1}, {2, 2}, {2, 3}};
    auto walkable = [&](std::uint32_t c, std::uint32_t r) { return !wall.count({c, r}); };
    auto detour = search.aStar2(0, 2, 4, 2, walkable);
    ASSERT_TRUE(detour);
    EXPECT_EQ(detour->front(), (GridPoint{0, 2}));
    EXPECT_EQ(detour->back(), (GridPoint{4, 2}));
    bool throughGap = false;
    for (std::size_t i = 0; i < detour->size(); ++i) {
        const GridPoint p = (*detour)[i];
        EXPECT_TRUE(walkable(p.column, p.row));
        if (p == GridPoint{2, 4}) throughGap = true;
        if (i > 0) {
            const GridPoint q = (*detour)[i - 1];
            const int d =
                std::abs(int(p.column) - int(q.column)) + std::abs(int(p.row) - int(q.row));
            EXPECT_EQ(d, 1);
        }
    }
    EXPECT_TRUE(throughGap);
}

TEST(PathSearchTest, NoPathCases) {
    PathSearch search(4, 4);
    EXPECT_FALSE(search.aStar2(1, 1, 1, 1));  // start is target
    EXPECT_FALSE(search.aStar2(0, 0, 4, 0));  // target outside
    EXPECT_FALSE(search.aStar2(static_cast<std::uint32_t>(-1), 0, 1, 0));
    // Adjacent target rejected by the test.
    EXPECT_FALSE(search.aStar2(
        0, 0, 1, 0, [](std::uint32_t c, std::uint32_t r) { return !(c == 1 && r == 0); }));
    // Target walled in.
    auto boxed = [](std::uint32_t c, std::uint32_t r) {
        return !((c == 2 && r == 3) || (c == 3 && r == 2));
    };
    EXPECT_FALSE(search.aStar2(0, 0, 3, 3, boxed));
    // A search after a failed one starts clean.
    auto again = search.aStar2(0, 0, 1, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, cells({{0, 0}, {1, 0}}));
}

}  // namespace
}  // namespace tw
