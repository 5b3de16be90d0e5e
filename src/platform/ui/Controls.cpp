/*
 * Draws the retained controls by issuing ImGui calls each frame and turns what the user does into
 * callbacks. A container walks its children and hands each one a position in the current ImGui
 * window, and a control reports a press or edit by queuing an action on the shared DrawState
 * rather than calling its callback at once. The queued actions run after the frame is built and go
 * through the same methods that program code uses, such as click() or choose(), which test state
 * again because an earlier action may have changed it. Each queued action holds a shared_ptr to
 * its control, so controls that can be operated must be owned by a shared_ptr.
 */
#include "platform/ui/Controls.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/DrawState.h"

namespace tw::ui {

namespace {

ImVec2 vec(double x, double y) {
    return ImVec2(static_cast<float>(x), static_cast<float>(y));
}

// Keeps whole UTF-8 sequences when cutting a text to a number of code points.
void truncateUtf8(std::string& text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) {
                text.resize(i);
                return;
            }
            ++chars;
        }
    }
}

// ImGui calls this when the edited text needs another length. Resizing may move the string's
// storage, so Buf has to be pointed at the new data before ImGui writes on.
int resizeCallback(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

}  // namespace

void ContainerControl::addChild(std::shared_ptr<Control> child) {
    // Refusing itself as a child prevents endless recursion in drawChildren(). Only this direct
    // case is tested, not a cycle through several containers.
    if (!child || child.get() == this) return;
    // Adding a child again moves it to the end instead of listing it twice, so it is then drawn
    // last.
    removeChild(child);
    children_.push_back(std::move(child));
}

bool ContainerControl::removeChild(const std::shared_ptr<Control>& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    children_.erase(it);
    return true;
}

void ContainerControl::drawChildren(DrawState& state, double originX, double originY) {
    // A copy, so that a child removed by a callback of this frame stays alive until the end.
    auto children = children_;
    for (const auto& child : children) {
        if (child->visible()) child->draw(state, originX + child->x(), originY + child->y());
    }
}

void Panel::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    // Children are placed in window coordinates, but the draw list takes screen coordinates.
    // Adding the window position and subtracting the scroll keeps the background under the
    // children when the window scrolls.
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 scroll(ImGui::GetScrollX(), ImGui::GetScrollY());
    const ImVec2 min(origin.x - scroll.x + static_cast<float>(left),
                     origin.y - scroll.y + static_cast<float>(top));
    const ImVec2 max(min.x + static_cast<float>(width_), min.y + static_cast<float>(height_));
    auto* drawList = ImGui::GetWindowDrawList();
    // The draw list paints in call order, so the shadow must come before the background that
    // covers all but its 2-unit edge.
    if (shadow_) {
        drawList->AddRectFilled(ImVec2(min.x + 2, min.y + 2), ImVec2(max.x + 2, max.y + 2),
                                IM_COL32(0, 0, 0, 90));
    }
    drawList->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_ChildBg, 1.0f));
    drawList->AddRectFilled(min, max, IM_COL32(255, 255, 255, 10));
    drawChildren(state, left, top);
}

// An explicit width wins; otherwise the widest visible child decides. The children's own x offsets
// are not added.
double VBox::naturalWidth() const {
    if (width_ > 0) return width_;
    double widest = 0;
    for (const auto& child : children_) {
        if (child->visible()) widest = std::max(widest, child->naturalWidth());
    }
    return widest;
}

double VBox::naturalHeight() const {
    if (height_ > 0) return height_;
    double total = 0;
    int shown = 0;
    for (const auto& child : children_) {
        if (!child->visible()) continue;
        total += child->naturalHeight();
        ++shown;
    }
    // Spacing goes only between visible children: three of height 20 with spacing 5 give 60 + 5 *
    // 2 = 70. With none visible the result is 0, not a negative gap.
    return shown ? total + spacing_ * (shown - 1) : 0;
}

void VBox::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    // Copied for the same reason as in drawChildren(): the loop's children stay alive and the list
    // stays stable.
    auto children = children_;
    double y = top;
    for (const auto& child : children) {
        if (!child->visible()) continue;
        child->draw(state, left + child->x(), y);
        // Advances by the same heights and spacing that naturalHeight() sums, so the two must be
        // changed together.
        y += child->naturalHeight() + spacing_;
    }
}

// Without a font the width is estimated at 7 units per byte, so "Name" gives 28; a multi-byte
// character counts once for each of its bytes.
double Label::naturalWidth() const {
    if (width_ > 0) return width_;
    // Measuring needs a font, which a context has only once it has drawn a frame.
    if (!ImGui::GetCurrentContext() || !ImGui::GetFont()) return 7.0 * text_.size();
    return ImGui::CalcTextSize(text_.c_str()).x;
}

void Label::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    // Centred on the row height, the way the other controls centre their text.
    const double textTop = top + std::max(0.0, (naturalHeight() - ImGui::GetFontSize()) / 2);
    // With the default height of 20 and a 13-unit font the text starts 3.5 units down. A height
    // smaller than the font gives an offset of 0, so the text never starts above the row.
    state.place(left, textTop);
    if (width_ > 0) {
        const ImVec2 pos = ImGui::GetCursorScreenPos();
        // Cuts the text at the label's width. The 1000 units of height leave the vertical limit to
        // the enclosing clip rectangle, with which this one is intersected.
        ImGui::PushClipRect(pos, ImVec2(pos.x + static_cast<float>(width_), pos.y + 1000), true);
        ImGui::TextUnformatted(text_.c_str());
        ImGui::PopClipRect();
    } else {
        ImGui::TextUnformatted(text_.c_str());
    }
}

void PushButton::click() {
    if (enabled_ && onClick_) onClick_();
}

void PushButton::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    state.place(left, top);
    if (ImGui::Button(label_.empty() ? "##button" : label_.c_str(),
                      vec(naturalWidth(), naturalHeight()))) {
        state.defer(
            [self = std::static_pointer_cast<PushButton>(shared_from_this())] { self->click(); });
    }
}

void TextInput::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    state.place(left, top);
    // The width has to be set before the field, as it applies to the next item only.
    ImGui::SetNextItemWidth(static_cast<float>(naturalWidth()));
    // ImGui writes into the string's buffer and asks it to grow through the callback.
    if (text_.capacity() < 16) text_.reserve(16);
    // The size passed is the capacity plus one for the terminating null, which is the room the
    // string really has.
    if (ImGui::InputText("##text", text_.data(), text_.capacity() + 1,
                         ImGuiInputTextFlags_CallbackResize, resizeCallback, &text_)) {
        // The limit is applied before the text is copied for the callback, so onChange receives
        // the shortened text.
        if (maxChars_ > 0) truncateUtf8(text_, maxChars_);
        if (onChange_) {
            state.defer(
                [self = std::static_pointer_cast<TextInput>(shared_from_this()), text = text_] {
                    // Tested again because an action queued earlier may have cleared the callback
                    // in the meantime.
                    if (self->onChange_) self->onChange_(text);
                });
        }
    }
}

void NumericStepper::setValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
}

// Bounds given in reverse are swapped, since std::clamp requires the lower one first: setRange(10,
// 0) gives 0 to 10. The current value is pulled into the new range without calling onChange.
void NumericStepper::setRange(double minimum, double maximum) {
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    setValue(value_);
}

void NumericStepper::change(double value) {
    const double before = value_;
    setValue(value);
    // Compared after clamping, so at a maximum of 10 a request for 12 leaves the value at 10 and
    // calls nothing.
    if (value_ != before && onChange_) onChange_(value_);
}

void NumericStepper::stepBy(int steps) {
    if (enabled_) change(value_ + step_ * steps);
}

void NumericStepper::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    state.place(left, top);
    ImGui::SetNextItemWidth(static_cast<float>(naturalWidth()));
    char format[16] = "%g";
    // Builds a printf format: 2 decimals give "%.2f". The cap of 12 keeps the result within the
    // 16-byte buffer; a negative count leaves "%g".
    if (decimals_ >= 0) std::snprintf(format, sizeof format, "%%.%df", std::min(decimals_, 12));
    double edited = value_;
    // ImGui edits a local copy, so value_ changes only when change() has clamped the number.
    // Passing step_ twice makes the fast step, taken with Ctrl held, equal to the normal one.
    if (ImGui::InputDouble("##value", &edited, step_, step_, format)) {
        state.defer([self = std::static_pointer_cast<NumericStepper>(shared_from_this()), edited] {
            self->change(edited);
        });
    }
}

void ItemControl::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selection is kept by position, not by text. Index 2 survives a new list of three items
    // but becomes -1 with two, and onSelect is not called.
    if (selectedIndex_ >= static_cast<int>(items_.size())) selectedIndex_ = -1;
}

void ItemControl::setSelectedIndex(int index) {
    selectedIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

// The pointer refers into items_, so it is valid only until the items are replaced.
const std::string* ItemControl::selectedItem() const {
    return selectedIndex_ >= 0 ? &items_[static_cast<std::size_t>(selectedIndex_)] : nullptr;
}

void ItemControl::choose(int index) {
    // The range is tested here as well because a queued choice may run after an earlier callback
    // has shortened the list.
    if (!enabled_ || index < 0 || index >= static_cast<int>(items_.size())) return;
    selectedIndex_ = index;
    // Choosing the item that is already selected calls onSelect again.
    if (onSelect_) onSelect_(index);
}

void List::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    state.place(left, top);
    // EndListBox() may be called only when BeginListBox() returned true. On the early return
    // ControlScope still restores the ID and disabled state.
    if (!ImGui::BeginListBox("##list", vec(naturalWidth(), naturalHeight()))) return;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        // The row number becomes part of the ID, so items with the same text can be told apart.
        ImGui::PushID(i);
        if (ImGui::Selectable(items_[static_cast<std::size_t>(i)].c_str(), i == selectedIndex_)) {
            state.defer([self = std::static_pointer_cast<List>(shared_from_this()), i] {
                self->choose(i);
            });
        }
        ImGui::PopID();
    }
    ImGui::EndListBox();
}

void DropDown::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    state.place(left, top);
    ImGui::SetNextItemWidth(static_cast<float>(naturalWidth()));
    const std::string* selected = selectedItem();
    // Rows are submitted only while the list is open, and as with the list box, EndCombo() belongs
    // only to a successful begin.
    if (!ImGui::BeginCombo("##dropdown", selected ? selected->c_str() : "")) return;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        ImGui::PushID(i);
        if (ImGui::Selectable(items_[static_cast<std::size_t>(i)].c_str(), i == selectedIndex_)) {
            state.defer([self = std::static_pointer_cast<DropDown>(shared_from_this()), i] {
                self->choose(i);
            });
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// Only notifies the owner; the window stays until the owner removes or hides it.
void Window::close() {
    if (onClose_) onClose_();
}

double Window::titleBarHeight() {
    return TITLE_HEIGHT;
}

void WindowStack::setOpenIndex(int index) {
    openIndex_ = index >= 0 && index < static_cast<int>(sections_.size()) ? index : -1;
}

std::shared_ptr<Panel> WindowStack::addWindow(std::string title) {
    auto content = std::make_shared<Panel>();
    // The content fills the area under its title bar, so it is drawn flat.
    content->setShadow(false);
    sections_.push_back({std::move(title), content});
    return content;
}

void WindowStack::select(int index) {
    if (!enabled_ || index < 0 || index >= static_cast<int>(sections_.size())) return;
    openIndex_ = index;
    if (onSelect_) onSelect_(index);
}

double WindowStack::contentHeight() const {
    if (openIndex_ < 0) return 0;
    // Every section keeps its title bar, the open one too: height 300 with four sections leaves
    // 300 - 80 = 220. The floor of 0 covers a stack too low for its bars.
    return std::max(0.0, height_ - TITLE_HEIGHT * static_cast<double>(sections_.size()));
}

void WindowStack::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    double y = top;
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        // The reference stays valid through the loop because presses are deferred, so no onSelect
        // can add a section while drawing.
        const auto& section = sections_[static_cast<std::size_t>(i)];
        ImGui::PushID(i);
        state.place(left, y);
        const bool open = i == openIndex_;
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(open ? ImGuiCol_HeaderActive
                                                                             : ImGuiCol_Header));
        ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
        const std::string label = std::string(open ? "v " : "> ") + section.title;
        if (ImGui::Button(label.c_str(), vec(width_, TITLE_HEIGHT))) {
            state.defer([self = std::static_pointer_cast<WindowStack>(shared_from_this()), i] {
                self->select(i);
            });
        }
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        ImGui::PopID();
        y += TITLE_HEIGHT;
        if (open) {
            // The content's size is set anew on each draw, so it follows changes to the stack's
            // size or number of sections.
            section.content->setSize(width_, contentHeight());
            section.content->draw(state, left, y);
            y += contentHeight();
        }
    }
}

}  // namespace tw::ui

namespace tw::ui {

void Window::draw(DrawState& state, double left, double top) {
    ControlScope scope(this, enabled_);
    const ImVec2 outer = state.origin();
    const ImVec2 stagePos(outer.x + static_cast<float>(left), outer.y + static_cast<float>(top));
    // The window is placed where the code says, except that a drag by the user moves it
    // and the new place is kept.
    if (!draggable_ || !placed_ || x_ != placedX_ || y_ != placedY_) {
        ImGui::SetNextWindowPos(stagePos, ImGuiCond_Always);
    }
    ImGui::SetNextWindowSize(vec(width_ > 0 ? width_ : 200, height_ > 0 ? height_ : 150),
                             ImGuiCond_Always);
    ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!draggable_) flags |= ImGuiWindowFlags_NoMove;
    bool open = true;
    // Window names are global in ImGui; the address keeps two windows of one title apart.
    char suffix[32];
    // ImGui takes the ID only from "###" onward, so changing the title does not make it a new
    // window.
    std::snprintf(suffix, sizeof suffix, "###window%p", static_cast<const void*>(this));
    const std::string id = title_ + suffix;
    if (ImGui::Begin(id.c_str(), hasCloseButton_ ? &open : nullptr, flags)) {
        const ImVec2 pos = ImGui::GetWindowPos();
        // Adds the distance ImGui moved the window: placed at 100 and dragged to 130, x becomes
        // 130. placedX_ then takes the same value, so the next frame does not mistake the drag for
        // a move by code.
        x_ += pos.x - stagePos.x;
        y_ += pos.y - stagePos.y;
        state.setOrigin(ImVec2(pos.x - ImGui::GetScrollX(), pos.y - ImGui::GetScrollY()));
        drawChildren(state, 0, titleBarHeight());
        // Room for the last child, so the window scrolls when its rows overflow.
        ImGui::Dummy(ImVec2(0, 0));
    }
    // Unlike the list box and combo, End() is required whatever Begin() returned.
    ImGui::End();
    // Restores the container's origin, since siblings drawn later would otherwise be placed
    // relative to this window.
    state.setOrigin(outer);
    placedX_ = x_;
    placedY_ = y_;
    placed_ = true;
    if (!open) {
        state.defer(
            [self = std::static_pointer_cast<Window>(shared_from_this())] { self->close(); });
    }
}

}  // namespace tw::ui
