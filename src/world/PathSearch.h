// The path search of the level grid: one node per cell and the search chasing monsters use
// to find their way to a character.
//
// The search is deliberately not a textbook A*: its open list is a double-ended list of
// which only the front is ever compared, neighbours are visited left, up, down, right, and
// the estimate is weight x |dx - dy| rather than a distance. Together they decide which of
// several equal routes a monster takes, so they must not be "improved".
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "world/Grid2D.h"

namespace tw {

class PathSearch {
  public:
    using Path = std::vector<GridPoint>;
    using WalkableTest = std::function<bool(std::uint32_t column, std::uint32_t row)>;

    struct Node {
        GridPoint pos;
        Node* next = nullptr;  // predecessor in the current search
        double g = 0;
        double h = 0;
        double f = std::numeric_limits<double>::max();
        bool open = false;
        bool closed = false;
        std::vector<Node*> nbrs;
    };

    static constexpr double STEP_COST = 100;
    static constexpr double SEARCH_WEIGHT = 100;

    PathSearch(std::uint32_t columns, std::uint32_t rows);

    bool isValid(std::uint32_t column, std::uint32_t row) const {
        return column < columns_ && row < rows_;
    }
    // Builds each node's orthogonal neighbours in the order left, up, down, right.
    void calculateNeighbors();
    bool neighborsBuilt() const { return neighborsBuilt_; }

    // Cells from start to target, both included; nullopt when there is no path (also when
    // the start is the target). A null test treats every cell as walkable.
    std::optional<Path> aStar2(std::uint32_t startColumn, std::uint32_t startRow,
                               std::uint32_t targetColumn, std::uint32_t targetRow,
                               const WalkableTest& walkable = nullptr);

    static double getHeuristics(const Node& node, const Node& target, double weight = 10);

    Node& node(std::uint32_t column, std::uint32_t row) {
        return nodes_[static_cast<std::size_t>(row) * columns_ + column];
    }

  private:
    std::uint32_t columns_;
    std::uint32_t rows_;
    std::vector<Node> nodes_;  // row-major
    bool neighborsBuilt_ = false;
};

}  // namespace tw
