/*
 * Builds a tint, composes two transforms and applies one to a packed colour. Composition stays in
 * unclamped doubles; rounding and clamping happen only in apply(), so a chain joined with after()
 * loses nothing between its steps.
 */
#include "platform/display/ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {
// Rounds halves up and clamps while still a double, so a far out-of-range value never reaches the
// int conversion.
int channel(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}
}  // namespace

// Alpha is left alone. Tinting with 0xFF0000 by 0.25 gives a red multiplier of 0.75 and offset of
// 63.75, so red 100 becomes 139.
ColorTransform ColorTransform::tint(std::uint32_t rgb, double amount) {
    ColorTransform ct;
    double keep = 1 - amount;
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = keep;
    ct.redOffset = ((rgb >> 16) & 0xFF) * amount;
    ct.greenOffset = ((rgb >> 8) & 0xFF) * amount;
    ct.blueOffset = (rgb & 0xFF) * amount;
    return ct;
}

bool ColorTransform::isIdentity() const {
    return *this == ColorTransform{};
}

bool ColorTransform::isAlphaOnly() const {
    ColorTransform other = *this;
    other.alphaMultiplier = 1;
    return other.isIdentity();
}

ColorTransform ColorTransform::after(const ColorTransform& inner) const {
    ColorTransform r;
    r.redMultiplier = redMultiplier * inner.redMultiplier;
    r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
    r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
    r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
    // The inner offset passes through the outer multiplier: inner offset 20 under multiplier 0.5
    // and offset 10 gives 20.
    r.redOffset = redMultiplier * inner.redOffset + redOffset;
    r.greenOffset = greenMultiplier * inner.greenOffset + greenOffset;
    r.blueOffset = blueMultiplier * inner.blueOffset + blueOffset;
    r.alphaOffset = alphaMultiplier * inner.alphaOffset + alphaOffset;
    return r;
}

std::uint32_t ColorTransform::apply(std::uint32_t argb) const {
    int a = channel(((argb >> 24) & 0xFF) * alphaMultiplier + alphaOffset);
    int r = channel(((argb >> 16) & 0xFF) * redMultiplier + redOffset);
    int g = channel(((argb >> 8) & 0xFF) * greenMultiplier + greenOffset);
    int b = channel((argb & 0xFF) * blueMultiplier + blueOffset);
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
           std::uint32_t(b);
}

}  // namespace tw
