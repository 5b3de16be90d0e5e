/*
 * Records drawing calls as commands and turns them into cairo paths only when they are painted,
 * measured or hit-tested. The drawing methods go through push, which also tells the owner that its
 * content changed. render, hitTest and bounds share replay, which hands each finished path to a
 * callback together with the fill and line style in force, so all three see the same shapes.
 * render draws on the caller's context, while the other two use one shared scratch context.
 */
#include "platform/display/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/Bitmap.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayObject.h"

namespace tw {

namespace {

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha, const ColorTransform& ct) {
    // Alpha is rounded to 8 bits so that it can be packed with the colour for the transform: 0.5
    // gives 127.5 + 0.5 = 128. The result is unpacked without premultiplying, as
    // cairo_set_source_rgba expects.
    int a = static_cast<int>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    std::uint32_t c = ct.apply((std::uint32_t(a) << 24) | (rgb & 0xFFFFFF));
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
}

void addEllipse(cairo_t* cr, double x, double y, double w, double h) {
    // Besides having nothing to draw, a zero size would give cairo a scale it cannot invert and
    // put the context into an error state.
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    // Without a new sub-path, cairo_arc would draw a line from the current point to the start of
    // the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    // The path is not part of cairo's saved state, so the ellipse stays while the scaling goes. A
    // later stroke therefore has an even pen width rather than a stretched one.
    cairo_restore(cr);
}

void addRoundRect(cairo_t* cr, double x, double y, double w, double h, double ew, double eh) {
    // ew and eh are full diameters; the radii are capped at half a side so that opposite corners
    // cannot overlap. A width of 10 with ew 30 gives rx 5.
    double rx = std::min(ew / 2, w / 2), ry = std::min(eh / 2, h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const double pi = std::numbers::pi;
    // Adds a quarter of a unit circle scaled to the radii. cairo_arc joins it to the current point
    // with a straight line, so calling this clockwise from the top right corner also draws the
    // sides between corners.
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + pi / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(x + w - rx, y + ry, -pi / 2);
    corner(x + w - rx, y + h - ry, 0);
    corner(x + rx, y + h - ry, pi / 2);
    corner(x + rx, y + ry, pi);
    cairo_close_path(cr);
}

// The caller owns the returned pattern and must destroy it.
cairo_pattern_t* makeGradient(const GradientFill& g, const ColorTransform& ct) {
    const Rect& b = g.box;
    double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    cairo_pattern_t* p;
    if (g.type == GradientFill::Type::Linear) {
        // The ramp runs half the box width to each side of the centre, along the rotation. A 100 x
        // 100 box at the origin, unrotated, gives (0, 50) to (100, 50).
        double dx = std::cos(g.rotation) * b.width / 2, dy = std::sin(g.rotation) * b.width / 2;
        p = cairo_pattern_create_linear(cx - dx, cy - dy, cx + dx, cy + dy);
    } else {
        // A unit circle mapped onto the box's ellipse, turned by the rotation.
        p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, cx, cy);
        cairo_matrix_rotate(&m, g.rotation);
        // The tiny lower limit keeps the matrix invertible when the box is flat.
        cairo_matrix_scale(&m, std::max(b.width / 2, 1e-9), std::max(b.height / 2, 1e-9));
        // A cairo pattern matrix maps user space to pattern space, the opposite of the
        // circle-to-box mapping built above.
        cairo_matrix_invert(&m);
        cairo_pattern_set_matrix(p, &m);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // With lists of unequal length, stops beyond the shortest are ignored.
    std::size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
    for (std::size_t i = 0; i < n; ++i) {
        int a = static_cast<int>(std::clamp(g.alphas[i], 0.0, 1.0) * 255.0 + 0.5);
        std::uint32_t c = ct.apply((std::uint32_t(a) << 24) | (g.colors[i] & 0xFFFFFF));
        cairo_pattern_add_color_stop_rgba(p, std::clamp(g.ratios[i], 0, 255) / 255.0,
                                          ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                          (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
    }
    return p;
}

// Path questions need no real canvas, so one 1 x 1 surface serves them all for the life of the
// program. Only the matrix and path are reset here; line width, cap and fill rule stay as last
// set. Since the context is shared, one use must end before the next begins.
cairo_t* scratchContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    return cr;
}

}  // namespace

void Graphics::push(Command c) {
    commands_.push_back(std::move(c));
    // A Graphics may have no owner; then the command is only recorded.
    if (owner_) owner_->invalidateContent();
}

void Graphics::clear() {
    // Clearing what is already empty draws nothing new (overlays clear every frame).
    if (commands_.empty()) return;
    commands_.clear();
    if (owner_) owner_->invalidateContent();
}
void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha) {
    push(LineStyle{thickness, color, alpha});
}
void Graphics::beginFill(std::uint32_t color, double alpha) {
    push(SolidFill{color, alpha});
}
void Graphics::beginGradientFill(GradientFill gradient) {
    push(std::move(gradient));
}
void Graphics::beginBitmapFill(std::shared_ptr<const BitmapData> bitmap, Matrix matrix, bool repeat,
                               bool smooth) {
    push(BitmapFill{std::move(bitmap), matrix, repeat, smooth});
}
void Graphics::endFill() {
    push(EndFill{});
}
void Graphics::moveTo(double x, double y) {
    push(MoveTo{x, y});
}
void Graphics::lineTo(double x, double y) {
    push(LineTo{x, y});
}
void Graphics::curveTo(double cx, double cy, double x, double y) {
    push(CurveTo{cx, cy, x, y});
}
void Graphics::drawRect(double x, double y, double w, double h) {
    push(RectCmd{x, y, w, h, 0, 0});
}
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    // A negative eh is resolved here, so replay does not meet the default: ew 20 with eh -1 is
    // stored as 20 x 20.
    push(RectCmd{x, y, w, h, ew, eh < 0 ? ew : eh});
}
void Graphics::drawCircle(double x, double y, double r) {
    push(EllipseCmd{x - r, y - r, 2 * r, 2 * r});
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
    push(EllipseCmd{x, y, w, h});
}

// Walks the commands, building cairo paths; `onFlush(fill, line)` runs whenever a path is
// complete (a new fill, the end of a fill, a new line style, or the end) with the fill and
// line style in force for it (either may be null).
template <class Visitor>
void Graphics::replay(cairo_t* cr, Visitor&& onFlush) const {
    // Both point into commands_, so the list must not change until the replay is over.
    const Command* fill = nullptr;
    const LineStyle* line = nullptr;
    // Set by segments and shapes but not by moveTo, so a bare move is not handed to the callback.
    bool havePath = false;
    double curX = 0, curY = 0;
    auto flush = [&] {
        if (havePath) onFlush(fill, line);
        // The callbacks leave the path in place; dropping it here keeps it from being painted
        // again with the next style.
        cairo_new_path(cr);
        havePath = false;
    };
    for (const auto& cmd : commands_) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, LineStyle>) {
                    flush();
                    // Zero is kept as a style, since it means a hairline; only a negative
                    // thickness turns strokes off.
                    line = c.thickness < 0 ? nullptr : &c;
                    // The flush dropped cairo's current point; restoring it lets a following
                    // lineTo go on from where the pen stood.
                    cairo_move_to(cr, curX, curY);
                } else if constexpr (std::is_same_v<T, SolidFill> ||
                                     std::is_same_v<T, GradientFill> ||
                                     std::is_same_v<T, BitmapFill>) {
                    flush();
                    // Keeps the whole variant rather than the fill inside it, so the callback can
                    // find out which kind it is.
                    fill = &cmd;
                    cairo_move_to(cr, curX, curY);
                } else if constexpr (std::is_same_v<T, EndFill>) {
                    flush();
                    fill = nullptr;
                } else if constexpr (std::is_same_v<T, MoveTo>) {
                    // A move does not flush, so several outlines can share one fill, and with the
                    // even-odd rule an inner one cuts a hole.
                    cairo_move_to(cr, c.x, c.y);
                    curX = c.x;
                    curY = c.y;
                } else if constexpr (std::is_same_v<T, LineTo>) {
                    // After endFill there is no current point, and cairo_line_to would then only
                    // move there, losing the segment.
                    if (!cairo_has_current_point(cr)) cairo_move_to(cr, curX, curY);
                    cairo_line_to(cr, c.x, c.y);
                    curX = c.x;
                    curY = c.y;
                    havePath = true;
                } else if constexpr (std::is_same_v<T, CurveTo>) {
                    if (!cairo_has_current_point(cr)) cairo_move_to(cr, curX, curY);
                    // Quadratic control point raised to cubic.
                    double x0 = curX, y0 = curY;
                    // Each cubic control point lies two thirds of the way from an end to the
                    // quadratic one: from 0 to 60 with control 30 they are 20 and 40.
                    cairo_curve_to(cr, x0 + 2.0 / 3 * (c.cx - x0), y0 + 2.0 / 3 * (c.cy - y0),
                                   c.x + 2.0 / 3 * (c.cx - c.x), c.y + 2.0 / 3 * (c.cy - c.y), c.x,
                                   c.y);
                    curX = c.x;
                    curY = c.y;
                    havePath = true;
                } else if constexpr (std::is_same_v<T, RectCmd>) {
                    if (c.ew > 0 || c.eh > 0) {
                        addRoundRect(cr, c.x, c.y, c.w, c.h, c.ew, c.eh);
                    } else {
                        cairo_rectangle(cr, c.x, c.y, c.w, c.h);
                    }
                    havePath = true;
                } else if constexpr (std::is_same_v<T, EllipseCmd>) {
                    addEllipse(cr, c.x, c.y, c.w, c.h);
                    havePath = true;
                }
            },
            cmd);
    }
    // Delivers a path that no endFill or style change has closed off.
    flush();
}

void Graphics::render(cairo_t* cr, const ColorTransform& ct) const {
    if (commands_.empty()) return;
    cairo_save(cr);
    // hitTest sets the same rule, so holes that are not painted are not hit either.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    replay(cr, [&](const Command* fill, const LineStyle* line) {
        if (fill) {
            if (auto* s = std::get_if<SolidFill>(fill)) {
                setColor(cr, s->color, s->alpha, ct);
                // Preserving the path lets the line below stroke the same outline, on top of the
                // fill.
                cairo_fill_preserve(cr);
            } else if (auto* g = std::get_if<GradientFill>(fill)) {
                cairo_pattern_t* p = makeGradient(*g, ct);
                cairo_set_source(cr, p);
                cairo_fill_preserve(cr);
                // cairo_set_source took its own reference, so this drops only ours.
                cairo_pattern_destroy(p);
            } else if (auto* b = std::get_if<BitmapFill>(fill); b && b->bitmap) {
                cairo_pattern_t* p = cairo_pattern_create_for_surface(b->bitmap->surface());
                cairo_matrix_t m{b->matrix.a, b->matrix.b,  b->matrix.c,
                                 b->matrix.d, b->matrix.tx, b->matrix.ty};
                // The command's matrix maps the image into the shape, while cairo wants shape to
                // image.
                cairo_matrix_invert(&m);
                cairo_pattern_set_matrix(p, &m);
                cairo_pattern_set_extend(p, b->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
                cairo_pattern_set_filter(p, b->smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
                cairo_set_source(cr, p);
                // Clipping to the path and painting stands in for a fill, because cairo_fill takes
                // no alpha. The clip must be undone before the line is drawn, or the outer half of
                // the stroke would be cut off; the path itself survives the restore.
                cairo_save(cr);
                cairo_clip_preserve(cr);
                cairo_paint_with_alpha(cr, std::clamp(ct.alphaMultiplier, 0.0, 1.0));
                cairo_restore(cr);
                cairo_pattern_destroy(p);
            }
        }
        if (line) {
            setColor(cr, line->color, line->alpha, ct);
            double w = line->thickness;
            if (w <= 0) {
                // Converts one device pixel to user units: at a scale of 4 the width becomes 0.25.
                // The hypot keeps the length right under rotation.
                double dx = 1, dy = 0;
                cairo_device_to_user_distance(cr, &dx, &dy);
                w = std::hypot(dx, dy);
            }
            cairo_set_line_width(cr, w);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
    });
    // cairo_restore does not bring back the path, so it is cleared here rather than left to the
    // caller.
    cairo_new_path(cr);
    cairo_restore(cr);
}

bool Graphics::hitTest(Point local, bool shapeFlag) const {
    if (!shapeFlag) return bounds().contains(local.x, local.y);
    if (commands_.empty()) return false;
    cairo_t* cr = scratchContext();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    bool hit = false;
    replay(cr, [&](const Command* fill, const LineStyle* line) {
        // replay cannot be stopped early, so the remaining paths are skipped once one is hit.
        if (hit) return;
        if (fill && cairo_in_fill(cr, local.x, local.y)) hit = true;
        if (line && !hit) {
            // Thin lines are tested as at least one unit wide, so a hairline can still be hit.
            cairo_set_line_width(cr, std::max(line->thickness, 1.0));
            if (cairo_in_stroke(cr, local.x, local.y)) hit = true;
        }
    });
    cairo_new_path(cr);
    return hit;
}

Rect Graphics::bounds() const {
    if (commands_.empty()) return Rect{};
    cairo_t* cr = scratchContext();
    Rect r;
    replay(cr, [&](const Command* fill, const LineStyle* line) {
        double x1, y1, x2, y2;
        if (line) {
            cairo_set_line_width(cr, std::max(line->thickness, 0.0));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
            // cairo reports empty stroke extents for a zero width, so a hairline is measured by
            // its path instead.
            if (line->thickness <= 0) cairo_path_extents(cr, &x1, &y1, &x2, &y2);
            // The small minimum keeps a perfectly horizontal or vertical line from counting as
            // empty, which united would ignore.
            r = r.united(Rect{x1, y1, std::max(x2 - x1, 1e-9), std::max(y2 - y1, 1e-9)});
        }
        if (fill) {
            cairo_path_extents(cr, &x1, &y1, &x2, &y2);
            r = r.united(Rect{x1, y1, x2 - x1, y2 - y1});
        }
    });
    cairo_new_path(cr);
    return r;
}

}  // namespace tw
