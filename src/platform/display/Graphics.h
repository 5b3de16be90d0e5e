// Vector drawing of a sprite or shape: a list of commands (line style, fills, paths,
// rectangles, rounded rectangles, circles, ellipses) replayed by the compositor at whatever
// scale the object is shown, and used for shape hit tests. Colours are 0xRRGGBB with a
// separate alpha (0-1).
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/display/Geometry.h"

typedef struct _cairo cairo_t;

namespace tw {

class DisplayObject;
class BitmapData;
struct ColorTransform;

struct GradientFill {
    enum class Type { Linear, Radial };
    Type type = Type::Linear;
    std::vector<std::uint32_t> colors;  // 0xRRGGBB per stop
    std::vector<double> alphas;         // 0-1 per stop
    std::vector<int> ratios;            // 0-255 per stop: the stop's position along the ramp
    // The box the gradient spans (linear: from the left edge to the right edge turned by
    // `rotation` radians about the centre; radial: centred, reaching the box's edges).
    Rect box{0, 0, 100, 100};
    double rotation = 0;
};

class Graphics {
  public:
    explicit Graphics(DisplayObject* owner) : owner_(owner) {}

    void clear();
    // A thickness of 0 draws a hairline of one device pixel; a negative one ends lines.
    void lineStyle(double thickness = -1, std::uint32_t color = 0, double alpha = 1);
    void beginFill(std::uint32_t color, double alpha = 1);
    void beginGradientFill(GradientFill gradient);
    // Fills with the image, repeated when `repeat`; `matrix` maps the image into the shape.
    void beginBitmapFill(std::shared_ptr<const BitmapData> bitmap, Matrix matrix = {},
                         bool repeat = true, bool smooth = false);
    void endFill();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void drawRect(double x, double y, double width, double height);
    // Corner ellipse of ellipseWidth x ellipseHeight (ellipseHeight < 0: same as width).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = -1);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    bool isEmpty() const { return commands_.empty(); }
    Rect bounds() const;
    bool hitTest(Point local, bool shapeFlag) const;
    // Replays the drawing on `cr` in its current user space, colours passed through `ct`.
    void render(cairo_t* cr, const ColorTransform& ct) const;

  private:
    struct LineStyle {
        double thickness;
        std::uint32_t color;
        double alpha;
    };
    struct SolidFill {
        std::uint32_t color;
        double alpha;
    };
    struct BitmapFill {
        std::shared_ptr<const BitmapData> bitmap;
        Matrix matrix;
        bool repeat;
        bool smooth;
    };
    struct EndFill {};
    struct MoveTo {
        double x, y;
    };
    struct LineTo {
        double x, y;
    };
    struct CurveTo {
        double cx, cy, x, y;
    };
    struct RectCmd {
        double x, y, w, h, ew, eh;
    };
    struct EllipseCmd {
        double x, y, w, h;
    };
    using Command = std::variant<LineStyle, SolidFill, GradientFill, BitmapFill, EndFill, MoveTo,
                                 LineTo, CurveTo, RectCmd, EllipseCmd>;
    void push(Command c);
    template <class Visitor>
    void replay(cairo_t* cr, Visitor&& onFlush) const;

    DisplayObject* owner_;
    std::vector<Command> commands_;
};

}  // namespace tw
