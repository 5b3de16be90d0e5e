/*
 * Finds a route over a grid of nodes that are allocated once and reused by each search. aStar2
 * resets the marks of the last search, spreads out from the start while recording each cell's
 * predecessor in next, and then follows those links back from the target to build the path.
 * Neighbour links are built on the first search and kept. They are raw pointers into nodes_, so
 * that vector must not be resized once they exist.
 */
#include "world/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tw {

PathSearch::PathSearch(std::uint32_t columns, std::uint32_t rows)
    : columns_(columns), rows_(rows), nodes_(static_cast<std::size_t>(columns) * rows) {
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) node(c, r).pos = {c, r};
    }
}

void PathSearch::calculateNeighbors() {
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) {
            Node& n = node(c, r);
            n.nbrs.clear();
            if (c > 0) n.nbrs.push_back(&node(c - 1, r));
            if (r > 0) n.nbrs.push_back(&node(c, r - 1));
            if (r + 1 < rows_) n.nbrs.push_back(&node(c, r + 1));
            if (c + 1 < columns_) n.nbrs.push_back(&node(c + 1, r));
        }
    }
    neighborsBuilt_ = true;
}

double PathSearch::getHeuristics(const Node& node, const Node& target, double weight) {
    const double dx = std::abs(static_cast<double>(node.pos.column) - target.pos.column);
    const double dy = std::abs(static_cast<double>(node.pos.row) - target.pos.row);
    // This equals weight x |dx - dy|: with weight 100, dx 3 and dy 1 give 200, while dx 2 and dy 2
    // give 0 although four steps remain.
    return weight * (std::max(dx, dy) - std::min(dx, dy));
}

std::optional<PathSearch::Path> PathSearch::aStar2(std::uint32_t startColumn,
                                                   std::uint32_t startRow,
                                                   std::uint32_t targetColumn,
                                                   std::uint32_t targetRow,
                                                   const WalkableTest& walkable) {
    if (!isValid(startColumn, startRow) || !isValid(targetColumn, targetRow)) return std::nullopt;
    if (!neighborsBuilt_) calculateNeighbors();
    // A leftover next would make an unreached target look reached. Old g, h and f values do no
    // harm, as they are rewritten before a node is opened.
    for (Node& n : nodes_) {
        n.open = false;
        n.closed = false;
        n.next = nullptr;
    }

    Node& start = node(startColumn, startRow);
    Node& target = node(targetColumn, targetRow);
    std::deque<Node*> openList{&start};
    start.open = true;
    start.g = 0;
    start.h = getHeuristics(start, target, SEARCH_WEIGHT);
    start.f = start.h;

    while (!openList.empty()) {
        Node* current = openList.front();
        openList.pop_front();
        current->open = false;
        current->closed = true;
        if (current == &target) break;

        for (Node* nbr : current->nbrs) {
            if (nbr->closed) continue;
            // The target cell is tested too, so a target the mover may not enter yields no path;
            // the start is not tested.
            if (walkable && !walkable(nbr->pos.column, nbr->pos.row)) {
                // Rejected cells are not asked again in this search.
                nbr->closed = true;
                continue;
            }
            const double g = current->g + STEP_COST;
            if (!nbr->open) {
                nbr->next = current;
                nbr->g = g;
                nbr->h = getHeuristics(*nbr, target, SEARCH_WEIGHT);
                nbr->f = g + nbr->h;
                // Only the front is compared: ties go to the newest node at the front.
                if (!openList.empty() && nbr->f <= openList.front()->f) {
                    openList.push_front(nbr);
                } else {
                    openList.push_back(nbr);
                }
                nbr->open = true;
            } else if (g < nbr->g) {
                nbr->next = current;
                nbr->g = g;
                nbr->f = g + nbr->h;
                if (!openList.empty() && openList.front() != nbr && nbr->f < openList.front()->f) {
                    openList.erase(std::find(openList.begin(), openList.end(), nbr));
                    openList.push_front(nbr);
                }
            }
        }
    }

    // The start is closed before it can get a predecessor, so a start equal to the target ends
    // here too.
    if (!target.next) return std::nullopt;
    Path path;
    for (Node* n = &target; n; n = n->next) {
        path.push_back(n->pos);
        if (n == &start) break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace tw
