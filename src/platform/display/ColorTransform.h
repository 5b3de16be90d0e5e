// Colour transforms and the filters a display object may carry.
// A colour transform maps each channel c (0-255) to c * multiplier + offset, clamped; the
// display tree concatenates them from the root down, together with each object's alpha.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace tw {

struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    // A transform that replaces every colour by `rgb` (0xRRGGBB) mixed in by `amount` (0-1).
    static ColorTransform tint(std::uint32_t rgb, double amount);

    bool isIdentity() const;
    // True when only the alpha multiplier differs from the identity.
    bool isAlphaOnly() const;
    // This transform applied after `inner` (inner first, then this).
    ColorTransform after(const ColorTransform& inner) const;
    // Applies to an unpremultiplied 0xAARRGGBB colour.
    std::uint32_t apply(std::uint32_t argb) const;
    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

// Blur amounts are box sizes in content units; quality is the number of box passes (1-3).
struct BlurFilter {
    double blurX = 4, blurY = 4;
    int quality = 1;
};

struct GlowFilter {
    std::uint32_t color = 0xFF0000;  // 0xRRGGBB
    double alpha = 1;
    double blurX = 6, blurY = 6;
    double strength = 2;
    int quality = 1;
    bool inner = false;
    bool knockout = false;
};

// Light comes from `angle` degrees (45: from the top left), `distance` units away.
struct BevelFilter {
    enum class Type { Inner, Outer, Full };
    double distance = 4;
    double angle = 45;
    std::uint32_t highlightColor = 0xFFFFFF;
    double highlightAlpha = 1;
    std::uint32_t shadowColor = 0x000000;
    double shadowAlpha = 1;
    double blurX = 4, blurY = 4;
    double strength = 1;
    int quality = 1;
    Type type = Type::Inner;
    bool knockout = false;
};

using Filter = std::variant<BlurFilter, GlowFilter, BevelFilter>;
using FilterList = std::vector<Filter>;

}  // namespace tw
