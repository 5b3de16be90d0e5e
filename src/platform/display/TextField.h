// Text fields laid out by pango and drawn by cairo. The box (width x height) is the field;
// text is inset by a 2-unit gutter. Sizes are in content units (one point = one unit).
// Input fields take typed text while they hold the stage's keyboard focus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"

namespace tw {

struct TextFormat {
    enum class Align { Left, Center, Right };
    std::string font = "DejaVu Sans";
    double size = 12;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
    double leading = 0;  // extra space between lines
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

class TextField : public InteractiveObject {
  public:
    enum class Type { Dynamic, Input };
    enum class AutoSize { None, Left, Center, Right };

    TextField();
    ~TextField() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void appendText(const std::string& text);
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);
    std::uint32_t textColor() const { return format_.color; }
    void setTextColor(std::uint32_t rgb);

    double fieldWidth() const { return width_; }
    double fieldHeight() const { return height_; }
    void setSize(double width, double height);

    bool multiline() const { return multiline_; }
    void setMultiline(bool on);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // With auto-size the box follows the text, anchored at the left, centre or right.
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize mode);
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    // 0: no limit.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n; }

    bool background() const { return background_; }
    void setBackground(bool on, std::uint32_t rgb = 0xFFFFFF);
    bool border() const { return border_; }
    void setBorder(bool on, std::uint32_t rgb = 0x000000);

    // Size of the laid-out text, without the gutter.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;

    // Editing of input fields (the stage calls these for the focused field).
    void insertTyped(const std::string& utf8);
    void deleteBackward();

    Rect contentBounds() const override { return Rect{0, 0, width_, height_}; }
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "TextField"; }

    // The laid-out text for the compositor.
    struct Layout;
    const Layout& layout() const;

  private:
    void relayout();
    std::string text_;
    TextFormat format_;
    double width_ = 100, height_ = 100;
    bool multiline_ = false, wordWrap_ = false;
    AutoSize autoSize_ = AutoSize::None;
    Type type_ = Type::Dynamic;
    bool selectable_ = true;
    int maxChars_ = 0;
    bool background_ = false, border_ = false;
    std::uint32_t backgroundColor_ = 0xFFFFFF, borderColor_ = 0;
    mutable std::unique_ptr<Layout> layout_;
};

}  // namespace tw
