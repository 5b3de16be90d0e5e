// Simple retained UI controls for tools such as the level editor: window, collapsible window
// stack, panel, vertical box, label, list, push button, text input, numeric stepper and
// drop-down list. Controls are made with std::make_shared, arranged in containers and handed
// to the UiLayer, which draws them with Dear ImGui above the stage every frame.
//
// Geometry is in stage units relative to the parent's content area (a window's area below
// its title bar); a width or height of 0 lets the control take its natural size. Text is
// 13 units high; buttons, fields and title bars are 20. Callbacks
// run on the program thread while the layer draws, after the control's own value changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw::ui {

class DrawState;

class Control : public std::enable_shared_from_this<Control> {
  public:
    Control() = default;
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setPosition(double x, double y) {
        x_ = x;
        y_ = y;
    }
    void setSize(double width, double height) {
        width_ = width;
        height_ = height;
    }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // The size the control takes when width or height is 0.
    virtual double naturalWidth() const { return width_; }
    virtual double naturalHeight() const { return height_ > 0 ? height_ : 20; }

    // Draws the control with its top-left corner at (left, top) of the drawing space its
    // container set up; called by the UiLayer while it builds a frame.
    virtual void draw(DrawState& state, double left, double top) = 0;

  protected:
    double x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
};

// A control that holds others.
class ContainerControl : public Control {
  public:
    void addChild(std::shared_ptr<Control> child);
    bool removeChild(const std::shared_ptr<Control>& child);
    void removeAllChildren() { children_.clear(); }
    const std::vector<std::shared_ptr<Control>>& children() const { return children_; }

  protected:
    void drawChildren(DrawState& state, double originX, double originY);
    std::vector<std::shared_ptr<Control>> children_;
};

// A rectangle with a background holding children at their own positions.
class Panel : public ContainerControl {
  public:
    bool shadow() const { return shadow_; }
    void setShadow(bool shadow) { shadow_ = shadow; }
    void draw(DrawState& state, double left, double top) override;

  private:
    bool shadow_ = true;
};

// Stacks its children top to bottom, `spacing` apart, ignoring their own y.
class VBox : public ContainerControl {
  public:
    double spacing() const { return spacing_; }
    void setSpacing(double spacing) { spacing_ = spacing; }
    double naturalWidth() const override;
    double naturalHeight() const override;
    void draw(DrawState& state, double left, double top) override;

  private:
    double spacing_ = 5;
};

class Label : public Control {
  public:
    explicit Label(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    double naturalWidth() const override;
    void draw(DrawState& state, double left, double top) override;

  private:
    std::string text_;
};

class PushButton : public Control {
  public:
    explicit PushButton(std::string label = {}, std::function<void()> onClick = {})
        : label_(std::move(label)), onClick_(std::move(onClick)) {}
    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Presses the button as a click would (when enabled).
    void click();
    double naturalWidth() const override { return width_ > 0 ? width_ : 100; }
    void draw(DrawState& state, double left, double top) override;

  private:
    std::string label_;
    std::function<void()> onClick_;
};

// One line of editable text; onChange runs on every edit with the whole text.
class TextInput : public Control {
  public:
    explicit TextInput(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    void setOnChange(std::function<void(const std::string&)> onChange) {
        onChange_ = std::move(onChange);
    }
    // 0 for no limit.
    void setMaxChars(std::size_t maxChars) { maxChars_ = maxChars; }
    double naturalWidth() const override { return width_ > 0 ? width_ : 100; }
    void draw(DrawState& state, double left, double top) override;

  private:
    friend class DrawState;
    std::string text_;
    std::size_t maxChars_ = 0;
    std::function<void(const std::string&)> onChange_;
};

// A number with minus and plus buttons `step` apart, kept within [minimum, maximum].
class NumericStepper : public Control {
  public:
    double value() const { return value_; }
    void setValue(double value);
    double step() const { return step_; }
    void setStep(double step) { step_ = step; }
    void setRange(double minimum, double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Digits shown after the decimal point; -1 shows as many as the value needs.
    void setDecimals(int decimals) { decimals_ = decimals; }
    void setOnChange(std::function<void(double)> onChange) { onChange_ = std::move(onChange); }
    // Moves by whole steps, as pressing the buttons would (when enabled).
    void stepBy(int steps);
    double naturalWidth() const override { return width_ > 0 ? width_ : 100; }
    void draw(DrawState& state, double left, double top) override;

  private:
    void change(double value);
    double value_ = 0;
    double step_ = 1;
    double minimum_ = -1e15;
    double maximum_ = 1e15;
    int decimals_ = -1;
    std::function<void(double)> onChange_;
};

// Shared by List and DropDown: items and the selected index (-1 for none).
class ItemControl : public Control {
  public:
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    int selectedIndex() const { return selectedIndex_; }
    // Selects without calling onSelect; an index out of range selects nothing.
    void setSelectedIndex(int index);
    const std::string* selectedItem() const;
    void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }
    // Selects as the user would (calls onSelect; when enabled).
    void choose(int index);

  protected:
    std::vector<std::string> items_;
    int selectedIndex_ = -1;
    std::function<void(int)> onSelect_;
};

class List : public ItemControl {
  public:
    // Height of one item row in stage units.
    static constexpr double ITEM_HEIGHT = 17;
    double naturalWidth() const override { return width_ > 0 ? width_ : 100; }
    double naturalHeight() const override { return height_ > 0 ? height_ : 100; }
    void draw(DrawState& state, double left, double top) override;
};

class DropDown : public ItemControl {
  public:
    double naturalWidth() const override { return width_ > 0 ? width_ : 100; }
    void draw(DrawState& state, double left, double top) override;
};

// A movable window with a title bar and an optional close button. Windows are top-level
// controls of a UiLayer. Dragging it by the title bar moves it (updates x and y).
class Window : public ContainerControl {
  public:
    explicit Window(std::string title = {}) : title_(std::move(title)) {}
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool draggable() const { return draggable_; }
    void setDraggable(bool draggable) { draggable_ = draggable; }
    bool hasCloseButton() const { return hasCloseButton_; }
    void setHasCloseButton(bool on) { hasCloseButton_ = on; }
    // Runs when the close button is pressed; the owner decides whether the window goes.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    void close();
    // Height of the title bar in stage units, the height of one row of text controls.
    static constexpr double TITLE_HEIGHT = 20;
    static double titleBarHeight();
    void draw(DrawState& state, double left, double top) override;

  private:
    std::string title_;
    double placedX_ = 0, placedY_ = 0;
    bool placed_ = false;
    bool draggable_ = true;
    bool hasCloseButton_ = false;
    std::function<void()> onClose_;
};

// Windows stacked in a column, each a title bar over its content; at most one is open and
// fills the height the closed title bars leave. Pressing a title bar opens that window
// (closing the one open before; the open one stays open) and calls onSelect with its index.
class WindowStack : public Control {
  public:
    static constexpr double TITLE_HEIGHT = 20;

    // A new window at the bottom of the stack; its content panel is returned.
    std::shared_ptr<Panel> addWindow(std::string title);
    std::size_t windowCount() const { return sections_.size(); }
    const std::string& windowTitle(std::size_t index) const { return sections_[index].title; }
    std::shared_ptr<Panel> windowContent(std::size_t index) const {
        return sections_[index].content;
    }
    // -1 when all are closed.
    int openIndex() const { return openIndex_; }
    void setOpenIndex(int index);
    void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }
    // Presses a title bar as the user would.
    void select(int index);
    // The size of the open window's content area.
    double contentWidth() const { return width_; }
    double contentHeight() const;
    void draw(DrawState& state, double left, double top) override;

  private:
    struct Section {
        std::string title;
        std::shared_ptr<Panel> content;
    };
    std::vector<Section> sections_;
    int openIndex_ = -1;
    std::function<void(int)> onSelect_;
};

}  // namespace tw::ui
