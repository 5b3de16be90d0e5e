// Points, rectangles and 2D affine matrices in the display tree's content units.
#pragma once

#include <algorithm>
#include <cmath>

namespace tw {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // A negative width or height counts as empty too, and intersects, united and mapRect all leave
    // such a rectangle out.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Half-open: the right and bottom edges are outside.
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    // The comparisons are strict, so rectangles that only share an edge do not intersect: spans
    // 0-10 and 10-20 test 10 < 10.
    bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && x < other.right() && other.x < right() &&
               y < other.bottom() && other.y < bottom();
    }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& other) const {
        if (isEmpty()) return other;
        if (other.isEmpty()) return *this;
        double l = std::min(x, other.x), t = std::min(y, other.y);
        double r = std::max(right(), other.right()), b = std::max(bottom(), other.bottom());
        return Rect{l, t, r - l, b - t};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix translation(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return Matrix{sx, 0, 0, sy, 0, 0}; }

    Point apply(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This matrix applied after `first`.
    Matrix after(const Matrix& first) const {
        // The order matters: translation(10, 0).after(scaling(2, 2)) takes x = 3 to 6 and then 16,
        // while the other way round gives 26.
        return Matrix{a * first.a + c * first.b,        b * first.a + d * first.b,
                      a * first.c + c * first.d,        b * first.c + d * first.d,
                      a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A singular matrix has no inverse; this result sends finite points to (-tx, -ty) instead
        // of dividing by zero.
        if (det == 0) return Matrix{0, 0, 0, 0, -tx, -ty};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset goes through the inverted linear part and is negated: scale 2 with tx 10
        // gives ia 0.5 and a new tx of -5, so 16 comes back to 3.
        return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // The axis-aligned box around the transformed rectangle.
    Rect mapRect(const Rect& r) const {
        if (r.isEmpty()) return Rect{};
        // All four corners are needed, since under rotation or skew each of them can be an
        // extreme. A quarter turn (b = 1, c = -1) takes a 4 x 2 box at the origin to x -2 to 0, y
        // 0 to 4.
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (const auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return Rect{l, t, rr - l, bb - t};
    }
    // The length of the transformed unit x vector, so rotation leaves it unchanged and mirroring
    // does not show as a sign.
    double scaleX() const { return std::hypot(a, b); }
    double scaleY() const { return std::hypot(c, d); }
    bool isAxisAligned() const { return b == 0 && c == 0; }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace tw
