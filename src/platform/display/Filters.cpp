/*
 * Runs blur, glow and bevel in place on the pixels of a cairo image surface, and applies colour
 * transforms into a new one. Plain blur keeps to integer sums over the four premultiplied bytes,
 * while glow and bevel blur only the alpha as floats and then mix their colours in per pixel. The
 * margin functions tell how far a filter can draw beyond its source and use the same radius rule
 * as the filters, so both must be given the same scale. Surfaces need four bytes per pixel.
 */
#include "platform/display/Filters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace tw::filters {

namespace {

using Plane = std::vector<float>;

int radiusOf(double blur, double scale) {
    return std::max(0, static_cast<int>(std::lround(blur * scale / 2)));
}

// One box pass along rows (horizontal) or columns; values beyond the edges are `pad`.
void boxPass(Plane& p, int w, int h, int r, bool horizontal, float pad) {
    if (r <= 0) return;
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    // The distance between neighbours along a line and between lines lets one loop serve rows and
    // columns.
    const int step = horizontal ? 1 : w, lineStep = horizontal ? w : 1;
    const float norm = 1.0f / float(2 * r + 1);
    // A copy of the input, since the window still has to subtract values that the output has
    // already overwritten.
    std::vector<float> line(n);
    for (int l = 0; l < lines; ++l) {
        float* base = p.data() + l * lineStep;
        for (int i = 0; i < n; ++i) line[i] = base[i * step];
        auto at = [&](int i) { return (i < 0 || i >= n) ? pad : line[i]; };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            base[i * step] = sum * norm;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

void blurPlane(Plane& p, int w, int h, int rx, int ry, int passes, float pad = 0) {
    // Repeated box passes come close to a Gaussian; the limit also bounds the cost.
    passes = std::clamp(passes, 1, 3);
    for (int i = 0; i < passes; ++i) {
        boxPass(p, w, h, rx, true, pad);
        boxPass(p, w, h, ry, false, pad);
    }
}

struct Pixels {
    unsigned char* data;
    int w, h, stride;
    // Cairo must finish its pending drawing before the bytes are touched, hence the flush ahead of
    // the data pointer. Code that writes through this view has to mark the surface dirty
    // afterwards.
    explicit Pixels(cairo_surface_t* s)
        : data((cairo_surface_flush(s), cairo_image_surface_get_data(s))),
          w(cairo_image_surface_get_width(s)),
          h(cairo_image_surface_get_height(s)),
          stride(cairo_image_surface_get_stride(s)) {}
    std::uint32_t& at(int x, int y) {
        // The stride is in bytes and may exceed the row's pixels. Each pixel is one native-endian
        // word with alpha in the top byte.
        return *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4);
    }
};

Plane alphaPlane(Pixels& px) {
    Plane a(std::size_t(px.w) * px.h);
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) a[y * px.w + x] = (px.at(x, y) >> 24) / 255.0f;
    return a;
}

struct Rgba {
    float r, g, b, a;
};
Rgba load(std::uint32_t p) {
    return {((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f,
            (p >> 24) / 255.0f};
}
std::uint32_t store(Rgba c) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto q = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::uint32_t a = q(c.a);
    auto qc = [&](float v) { return std::min(a, q(v)); };  // premultiplied: never above alpha
    return (a << 24) | (qc(c.r) << 16) | (qc(c.g) << 8) | qc(c.b);
}
// Ignores the top byte and returns full alpha, so callers can scale the colour by an amount to
// premultiply it.
Rgba rgbOf(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

// Box passes over premultiplied ARGB bytes with integer running sums; pixels beyond the
// edges are transparent. Rows slide along the line; columns keep one sum per column and walk
// the rows in order, which keeps the memory access sequential on large layers.
std::uint32_t boxScale(int r) {
    // The reciprocal of the box size in 16-bit fixed point, rounded: r 1 gives 65537 / 3 = 21845.
    // It replaces a division per byte.
    std::uint32_t n = 2 * std::uint32_t(r) + 1;
    return ((1u << 16) + n / 2) / n;
}
std::uint8_t boxOut(std::uint32_t sum, std::uint32_t scale) {
    // Three bytes of 255 give 765 * 21845, which rounds back to 255. For very wide boxes a
    // reciprocal rounded up can push the result to 256, and the cap stops it from wrapping to 0.
    return std::uint8_t(std::min<std::uint32_t>(255, (sum * scale + (1u << 15)) >> 16));
}

void blurRows(unsigned char* data, int w, int h, int stride, int r) {
    const std::uint32_t scale = boxScale(r);
    std::vector<unsigned char> line(std::size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = data + std::size_t(y) * stride;
        std::memcpy(line.data(), row, line.size());
        std::uint32_t sum[4] = {0, 0, 0, 0};
        // The window of the first pixel: its left half lies outside and adds nothing, and the
        // right half ends at the last pixel if the row is shorter than the radius.
        for (int i = 0; i <= std::min(r, w - 1); ++i)
            for (int c = 0; c < 4; ++c) sum[c] += line[i * 4 + c];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = boxOut(sum[c], scale);
            int in = x + r + 1, out = x - r;
            // Only pixels inside the row enter or leave. Each one subtracted was added before, so
            // the unsigned sums cannot drop below zero.
            if (in < w)
                for (int c = 0; c < 4; ++c) sum[c] += line[in * 4 + c];
            if (out >= 0)
                for (int c = 0; c < 4; ++c) sum[c] -= line[out * 4 + c];
        }
    }
}

void blurColumns(unsigned char* data, int w, int h, int stride, int r) {
    const std::uint32_t scale = boxScale(r);
    // The whole image is copied because rows above the current one are still to be subtracted
    // after they have been overwritten.
    std::vector<unsigned char> source(data, data + std::size_t(h) * stride);
    std::vector<std::uint32_t> sum(std::size_t(w) * 4, 0);
    const std::size_t n = std::size_t(w) * 4;
    for (int i = 0; i <= std::min(r, h - 1); ++i) {
        const unsigned char* row = source.data() + std::size_t(i) * stride;
        for (std::size_t k = 0; k < n; ++k) sum[k] += row[k];
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* outRow = data + std::size_t(y) * stride;
        for (std::size_t k = 0; k < n; ++k) outRow[k] = boxOut(sum[k], scale);
        int in = y + r + 1, out = y - r;
        if (in < h) {
            const unsigned char* row = source.data() + std::size_t(in) * stride;
            for (std::size_t k = 0; k < n; ++k) sum[k] += row[k];
        }
        if (out >= 0) {
            const unsigned char* row = source.data() + std::size_t(out) * stride;
            for (std::size_t k = 0; k < n; ++k) sum[k] -= row[k];
        }
    }
}

void blurPixels(cairo_surface_t* s, int rx, int ry, int quality);

void applyBlur(cairo_surface_t* s, const BlurFilter& f, double sx, double sy) {
    int rx = radiusOf(f.blurX, sx), ry = radiusOf(f.blurY, sy);
    if (rx <= 0 && ry <= 0) return;
    // Halving a small radius would leave it too coarse, and an axis with radius 0 has to stay
    // sharp, which a trip through half resolution would not allow.
    if (rx < 4 || ry < 4) {
        blurPixels(s, rx, ry, f.quality);
        return;
    }
    // A wide blur loses nothing visible when run at half resolution, at a quarter of the
    // cost: large layers such as a screen transition's cover are blurred this way.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Rounded up so that an odd last column or row is still covered: 101 pixels need 51.
    cairo_surface_t* half =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (w + 1) / 2, (h + 1) / 2);
    cairo_t* cr = cairo_create(half);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(half);
    // Radii count half-size pixels here: 9 becomes 4, which spans 8 pixels of the full surface.
    blurPixels(half, rx / 2, ry / 2, f.quality);
    cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, half, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Scaling up samples slightly past the edge of the small surface; without padding the border
    // would fade toward transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Replaces the old pixels; the default operator would lay the blur over the sharp picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(half);
    cairo_surface_flush(s);
}

void blurPixels(cairo_surface_t* s, int rx, int ry, int quality) {
    Pixels px(s);
    for (int pass = 0; pass < std::clamp(quality, 1, 3); ++pass) {
        if (rx > 0) blurRows(px.data, px.w, px.h, px.stride, rx);
        if (ry > 0) blurColumns(px.data, px.w, px.h, px.stride, ry);
    }
    // Tells cairo that the bytes were changed behind its back.
    cairo_surface_mark_dirty(s);
}

void applyGlow(cairo_surface_t* s, const GlowFilter& f, double sx, double sy) {
    Pixels px(s);
    Plane a = alphaPlane(px);
    Plane mask = a;
    if (f.inner) {
        // An inner glow spreads inward from where the shape is absent, so the mask is inverted.
        // The pad of 1 makes the area beyond the surface count as absent too, and a shape touching
        // the edge still glows there.
        for (auto& v : mask) v = 1 - v;
        blurPlane(mask, px.w, px.h, radiusOf(f.blurX, sx), radiusOf(f.blurY, sy), f.quality, 1);
    } else {
        blurPlane(mask, px.w, px.h, radiusOf(f.blurX, sx), radiusOf(f.blurY, sy), f.quality);
    }
    Rgba col = rgbOf(f.color);
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            std::size_t i = std::size_t(y) * px.w + x;
            // Strength acts before the clamp and alpha after it: mask 0.4, strength 3 and alpha
            // 0.5 give 1.2, then 1, then 0.5.
            float g = std::clamp(mask[i] * float(f.strength), 0.0f, 1.0f) * float(f.alpha);
            Rgba src = load(px.at(x, y));
            Rgba out;
            if (f.inner) {
                // Scaled by the source's coverage, so the glow stays inside the shape and the
                // alpha does not grow.
                float gi = g * src.a;
                float keep = f.knockout ? 0 : 1;
                out = {src.r * (1 - g) * keep + col.r * gi, src.g * (1 - g) * keep + col.g * gi,
                       src.b * (1 - g) * keep + col.b * gi, f.knockout ? gi : src.a};
            } else {
                // Fills only the coverage the source leaves free, so nothing shows under opaque
                // pixels. Knockout drops the source but still keeps the glow out of its area.
                float under = g * (1 - src.a);
                float keep = f.knockout ? 0 : 1;
                out = {src.r * keep + col.r * under, src.g * keep + col.g * under,
                       src.b * keep + col.b * under, src.a * keep + under};
            }
            px.at(x, y) = store(out);
        }
    cairo_surface_mark_dirty(s);
}

void applyBevel(cairo_surface_t* s, const BevelFilter& f, double sx, double sy) {
    Pixels px(s);
    Plane a = alphaPlane(px);
    Plane b = a;
    blurPlane(b, px.w, px.h, radiusOf(f.blurX, sx), radiusOf(f.blurY, sy), f.quality);
    double rad = f.angle * std::numbers::pi / 180.0;
    // Whole pixels toward positive x and y: angle 45 and distance 4 at scale 1 give 2.83, rounded
    // to 3 on both axes.
    int dx = int(std::lround(std::cos(rad) * f.distance * sx));
    int dy = int(std::lround(std::sin(rad) * f.distance * sy));
    auto sample = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= px.w || y >= px.h) return 0.0f;
        return b[std::size_t(y) * px.w + x];
    };
    Rgba hc = rgbOf(f.highlightColor), sc = rgbOf(f.shadowColor);
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            // Lit edges face the light: the blurred shape grows toward them.
            float d = sample(x + dx, y + dy) - sample(x - dx, y - dy);
            // The sign of d picks the side. At 45 degrees the upper left edge has more shape ahead
            // than behind, so d is positive and it is lit; the lower right edge gets the shadow.
            // One of the two amounts is always zero.
            float hl = std::clamp(d * float(f.strength), 0.0f, 1.0f) * float(f.highlightAlpha);
            float sh = std::clamp(-d * float(f.strength), 0.0f, 1.0f) * float(f.shadowAlpha);
            Rgba src = load(px.at(x, y));
            Rgba out = f.knockout ? Rgba{0, 0, 0, 0} : src;
            auto atop = [&](const Rgba& c, float amount) {
                // Inside the shape: mixed over the source's own coverage.
                out.r = out.r * (1 - amount) + c.r * amount * src.a;
                out.g = out.g * (1 - amount) + c.g * amount * src.a;
                out.b = out.b * (1 - amount) + c.b * amount * src.a;
                // Knockout starts from an empty pixel, so the alpha has to be built up from the
                // edge colour itself.
                if (f.knockout) out.a = std::max(out.a, amount * src.a);
            };
            auto under = [&](const Rgba& c, float amount) {
                float u = amount * (1 - out.a);
                out.r += c.r * u;
                out.g += c.g * u;
                out.b += c.b * u;
                out.a += u;
            };
            if (f.type == BevelFilter::Type::Inner || f.type == BevelFilter::Type::Full) {
                atop(sc, sh);
                atop(hc, hl);
            }
            if (f.type == BevelFilter::Type::Outer || f.type == BevelFilter::Type::Full) {
                // The extra factor keeps outer edges off the shape under knockout as well, where
                // out starts empty and would otherwise be filled.
                under(sc, sh * (1 - src.a));
                under(hc, hl * (1 - src.a));
            }
            px.at(x, y) = store(out);
        }
    cairo_surface_mark_dirty(s);
}

}  // namespace

double marginX(const Filter& f, double scaleX) {
    return std::visit(
        [&](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            // Each pass spreads by one radius, and one pixel is added to spare: blur 10 with
            // quality 2 at scale 1 gives 5 * 2 + 1 = 11. A bevel reaches further by its offset,
            // while an inner glow needs no room outside.
            double m = radiusOf(v.blurX, scaleX) * std::clamp(v.quality, 1, 3) + 1;
            if constexpr (std::is_same_v<T, BevelFilter>) m += std::abs(v.distance) * scaleX;
            if constexpr (std::is_same_v<T, GlowFilter>)
                if (v.inner) m = 0;
            return m;
        },
        f);
}

double marginY(const Filter& f, double scaleY) {
    return std::visit(
        [&](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            // Follows the same rule with the vertical blur and scale, which can differ from the
            // horizontal ones.
            double m = radiusOf(v.blurY, scaleY) * std::clamp(v.quality, 1, 3) + 1;
            if constexpr (std::is_same_v<T, BevelFilter>) m += std::abs(v.distance) * scaleY;
            if constexpr (std::is_same_v<T, GlowFilter>)
                if (v.inner) m = 0;
            return m;
        },
        f);
}

void apply(cairo_surface_t* surface, const Filter& f, double sx, double sy) {
    if (auto* b = std::get_if<BlurFilter>(&f)) applyBlur(surface, *b, sx, sy);
    if (auto* g = std::get_if<GlowFilter>(&f)) applyGlow(surface, *g, sx, sy);
    if (auto* v = std::get_if<BevelFilter>(&f)) applyBevel(surface, *v, sx, sy);
}

// Returns a new surface that the caller must destroy; the source pixels stay as they are.
cairo_surface_t* transformed(cairo_surface_t* source, const ColorTransform& ct) {
    cairo_surface_flush(source);
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    Pixels in(source), dst(out);
    bool opaqueSource = cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in.at(x, y);
            // The top byte of an RGB24 pixel is undefined in cairo, so it is set to opaque before
            // being read as alpha.
            if (opaqueSource) p |= 0xFF000000u;
            std::uint32_t a = p >> 24;
            std::uint32_t argb = 0;
            if (a) {
                auto un = [a](std::uint32_t c) {
                    // Undoes the premultiplication with rounding, as the transform works on plain
                    // colour: 64 at alpha 128 becomes 128. The cap covers colour bytes above their
                    // alpha.
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                argb = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                       un(p & 0xFF);
            } else if (ct.alphaOffset <= 0) {
                // A clear pixel can only become visible through a positive alpha offset. Skipping
                // it leaves the zero that a new surface starts with.
                continue;
            }
            std::uint32_t c = ct.apply(argb);
            std::uint32_t na = c >> 24;
            // Premultiplies by the new alpha, not the old one, since the transform may have
            // changed it; 128 at alpha 128 goes back to 64.
            auto pm = [na](std::uint32_t v) { return (v * na + 127) / 255; };
            dst.at(x, y) = (na << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) |
                           pm(c & 0xFF);
        }
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace tw::filters
