/*
 * Keeps a tree of display objects in step with DebugConsole and turns stage input into calls on
 * it. A change in the console only marks the panel dirty; the next frame while it is shown then
 * lays out the parts, matches the text fields to the messages, limits the scroll offsets and
 * draws, in that order because the limits need the measured content. Wheel and bar drags take a
 * shorter path that redraws just the list and its bars. Messages are matched to fields by a
 * running serial number, so fields already made are kept.
 */
#include "debug/ConsolePanel.h"

#include <algorithm>
#include <cmath>

#include "debug/DebugConsole.h"
#include "platform/KeyCodes.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {

constexpr std::uint32_t TITLE_COLOR = 0x333333;
constexpr std::uint32_t BUTTON_COLOR = 0x666666;
constexpr std::uint32_t GLYPH_COLOR = 0xFFFFFF;
constexpr std::uint32_t BAR_COLOR = 0x888888;
// The console's font first, then monospaced fonts that are installed, so columns line up.
constexpr const char* FALLBACK_FONTS = ",DejaVu Sans Mono,monospace";

std::shared_ptr<Sprite> makeButton(void (*glyph)(Graphics&, double)) {
    auto button = std::make_shared<Sprite>();
    button->setButtonMode(true);
    Graphics& g = button->graphics();
    g.beginFill(BUTTON_COLOR);
    g.drawRect(0, 0, ConsolePanel::BUTTON_SIZE, ConsolePanel::BUTTON_SIZE);
    g.endFill();
    g.lineStyle(1, GLYPH_COLOR);
    glyph(g, ConsolePanel::BUTTON_SIZE);
    return button;
}

void closeGlyph(Graphics& g, double s) {
    g.moveTo(3, 3);
    g.lineTo(s - 3, s - 3);
    g.moveTo(s - 3, 3);
    g.lineTo(3, s - 3);
}

void maximizeGlyph(Graphics& g, double s) {
    g.endFill();
    g.drawRect(3, 3, s - 6, s - 6);
}

void copyGlyph(Graphics& g, double s) {
    g.drawRect(2, 2, s - 6, s - 6);
    g.drawRect(4, 4, s - 6, s - 6);
}

}  // namespace

// weak_from_this is empty for a stage that no shared_ptr owns, so stageShared_ tells a stage whose
// end can be noticed from one that has to outlive the panel. It is computed from stageOwned_,
// which must therefore stay declared before it.
ConsolePanel::ConsolePanel(DebugConsole& console, Stage& stage)
    : console_(console),
      stage_(stage),
      stageOwned_(stage.weak_from_this()),
      stageShared_(!stageOwned_.expired()) {
    build();

    stageListeners_.push_back(stage_.on<KeyboardEvent>(KeyboardEvent::KEY_UP, [this](auto& e) {
        console_.keyUp(e.keyCode, KeyModifiers{e.shiftKey, e.ctrlKey, e.altKey});
    }));
    stageListeners_.push_back(stage_.on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [this](auto& e) {
        // The panel goes on listening while closed, so without this test keys meant for the
        // application would edit a hidden input line.
        if (!console_.isOpen() || !console_.developerMode()) return;
        switch (e.keyCode) {
            case KeyCode::BACKSPACE:
                console_.backspace();
                break;
            case KeyCode::DELETE_KEY:
                console_.deleteForward();
                break;
            case KeyCode::LEFT:
                console_.caretLeft();
                update();
                break;
            case KeyCode::RIGHT:
                console_.caretRight();
                update();
                break;
            case KeyCode::HOME:
                console_.setCaret(0);
                update();
                break;
            case KeyCode::END:
                console_.setCaret(console_.input().size());
                update();
                break;
            default:
                break;
        }
    }));
    stageListeners_.push_back(stage_.on<TextEvent>(TextEvent::TEXT_INPUT, [this](auto& e) {
        if (!console_.isOpen() || !console_.developerMode()) return;
        console_.typeText(e.text);
    }));
    stageListeners_.push_back(
        stage_.addEventListener(Event::ADDED, [this](Event& e) { onStageAdded(e); }));
    stageListeners_.push_back(
        stage_.addEventListener(Event::RESIZE, [this](Event&) { console_.stageResized(); }));
    // Moves and releases are taken from the stage, not from the bars, so a drag continues when the
    // pointer slips off the narrow bar and ends wherever on the stage the button is let go.
    stageListeners_.push_back(stage_.on<MouseEvent>(MouseEvent::MOUSE_MOVE, [this](auto& e) {
        if (drag_) dragTo(e.stageX, e.stageY);
    }));
    stageListeners_.push_back(
        stage_.on<MouseEvent>(MouseEvent::MOUSE_UP, [this](auto&) { drag_.reset(); }));

    // The callback holds a bare this, so the subscription must end with the panel. Clearing dirty_
    // is left to render, which makes many updates within a frame cost one redraw.
    frameId_ = enterFrame().subscribe([this] {
        if (shown_ && dirty_) render();
    });
}

ConsolePanel::~ConsolePanel() {
    // Comes before the early return below: the frame signal does not belong to the stage and would
    // go on calling into the destroyed panel.
    if (frameId_) enterFrame().unsubscribe(frameId_);
    // A stage shared by the application may be gone already at shutdown; its listeners and
    // children went with it.
    if (stageShared_ && stageOwned_.expired()) return;
    for (auto id : stageListeners_) stage_.removeEventListener(id);
    if (root_->parent()) root_->parent()->removeChild(*root_);
}

void ConsolePanel::build() {
    root_ = std::make_shared<Sprite>();
    root_->setName("debugConsole_mc");
    background_ = std::make_shared<Shape>();
    titleBar_ = std::make_shared<Shape>();
    title_ = std::make_shared<TextField>();
    title_->setSelectable(false);
    title_->setMouseEnabled(false);
    closeButton_ = makeButton(closeGlyph);
    maximizeButton_ = makeButton(maximizeGlyph);
    copyButton_ = makeButton(copyGlyph);
    messageView_ = std::make_shared<Bitmap>();
    verticalBar_ = std::make_shared<Sprite>();
    horizontalBar_ = std::make_shared<Sprite>();
    inputBackground_ = std::make_shared<Shape>();
    inputField_ = std::make_shared<TextField>();
    caret_ = std::make_shared<Shape>();
    measure_ = std::make_shared<TextField>();
    measure_->setAutoSize(TextField::AutoSize::Left);
    list_ = std::make_shared<Container>();

    // Added from back to front, starting with the background. measure_ and list_ are left out on
    // purpose: the first only measures text, and the second reaches the screen through
    // messageView_.
    for (const auto& part : std::initializer_list<Container::Ptr>{
             background_, titleBar_, title_, messageView_, verticalBar_, horizontalBar_,
             inputBackground_, inputField_, caret_, copyButton_, maximizeButton_, closeButton_})
        root_->addChild(part);

    closeButton_->addEventListener(MouseEvent::CLICK, [this](Event&) { console_.close(); });
    maximizeButton_->addEventListener(MouseEvent::CLICK, [this](Event&) {
        console_.maximized() ? console_.minimize() : console_.maximize();
    });
    copyButton_->addEventListener(MouseEvent::CLICK,
                                  [this](Event&) { console_.copyToClipboard(); });
    root_->on<MouseEvent>(MouseEvent::MOUSE_WHEEL, [this](auto& e) { wheel(e.delta); });
    verticalBar_->on<MouseEvent>(MouseEvent::MOUSE_DOWN,
                                 [this](auto& e) { startDrag(true, e.stageX, e.stageY); });
    horizontalBar_->on<MouseEvent>(MouseEvent::MOUSE_DOWN,
                                   [this](auto& e) { startDrag(false, e.stageX, e.stageY); });
}

void ConsolePanel::show() {
    // Set first, since render returns without drawing while it is false.
    shown_ = true;
    stage_.addChild(root_);
    render();
    // Has to follow render, because the end of the list is known only once the fields are
    // measured. Each opening thus starts at the newest line and keeps the sideways offset.
    setScroll(scrollX_, maxScrollY());
    if (console_.developerMode()) stage_.setFocus(inputField_.get());
}

void ConsolePanel::hide() {
    shown_ = false;
    // Ends a drag in progress, so that later pointer moves do not scroll a closed list.
    drag_.reset();
    if (root_->parent()) root_->parent()->removeChild(*root_);
    stage_.setFocus(nullptr);
}

// Anything else put on the stage goes under the console.
void ConsolePanel::onStageAdded(Event& event) {
    DisplayObject* added = event.targetObject();
    // The test for root_ keeps the panel's own addition from setting off another one. Objects
    // added deeper in the tree are ignored, as they do not change the order of the stage's direct
    // children.
    if (!shown_ || !added || added == root_.get() || added->parent() != &stage_) return;
    stage_.addChild(root_);
}

// Built afresh from the console's current font and size, so a change of either shows at the next
// render.
TextFormat ConsolePanel::textFormat(std::uint32_t color) const {
    TextFormat format;
    format.font = console_.fontName() + FALLBACK_FONTS;
    format.size = console_.fontSize();
    format.color = color;
    return format;
}

void ConsolePanel::render() {
    dirty_ = false;
    if (!shown_) return;
    // Read before syncMessages measures the content again. With 300 of content in an area 100
    // high, offset 200 is the end; if a larger font makes the content 330, the list moves on to
    // 230 instead of stopping short. The half pixel allows for rounding.
    bool atEnd = scrollY_ >= maxScrollY() - 0.5;
    std::uint64_t before = shownSerial_;
    layoutParts();
    syncMessages();
    // New lines scroll the list to its end, as does a list that was at its end already.
    if (shownSerial_ != before || atEnd) scrollY_ = maxScrollY();
    // The content may have shrunk or the area grown since the last draw, so old offsets can lie
    // past the new limits.
    scrollX_ = std::clamp(scrollX_, 0.0, maxScrollX());
    scrollY_ = std::clamp(scrollY_, 0.0, maxScrollY());
    drawMessages();
    drawScrollBars();
    drawInput();
}

void ConsolePanel::layoutParts() {
    const DebugConsole::Layout layout = console_.layout();
    const double width = console_.width();
    const double height = console_.height();
    root_->setPosition(0, layout.y);

    Graphics& bg = background_->graphics();
    bg.clear();
    bg.beginFill(console_.backgroundColor(), console_.backgroundAlpha());
    bg.drawRect(0, 0, width, height);
    bg.endFill();

    const Rect& bar = layout.titleBar;
    Graphics& title = titleBar_->graphics();
    title.clear();
    title.beginFill(TITLE_COLOR, 1);
    title.drawRect(bar.x, bar.y, bar.width, bar.height);
    title.endFill();
    TextFormat titleFormat = textFormat(0xCCCCCC);
    titleFormat.size = 9;
    title_->setFormat(titleFormat);
    title_->setText("Console");
    title_->setPosition(bar.x, bar.y - 3);
    // Leaves 3 * (12 + 3) = 45 for the buttons; on a bar narrower than that the title gets width
    // 0, not a negative one.
    title_->setSize(std::max(0.0, bar.width - 3 * (BUTTON_SIZE + BUTTON_GAP)), bar.height + 4);

    // Buttons are placed leftwards from the right end: close starts 12 from it, maximise 27 and
    // copy 42.
    double x = bar.right() - BUTTON_SIZE;
    for (const auto& button : {closeButton_, maximizeButton_, copyButton_}) {
        button->setPosition(x, bar.y);
        x -= BUTTON_SIZE + BUTTON_GAP;
    }

    // The layout has an input line only in developer mode. drawInput goes by the visibility set
    // here, so this must run before it.
    const bool developer = layout.inputLine.has_value();
    inputBackground_->setVisible(developer);
    inputField_->setVisible(developer);
    caret_->setVisible(developer);
    if (developer) {
        const Rect& line = *layout.inputLine;
        Graphics& g = inputBackground_->graphics();
        g.clear();
        g.beginFill(console_.backgroundColor(), 1);
        g.drawRect(line.x, line.y, line.width, line.height);
        g.endFill();
        inputField_->setPosition(line.x, line.y);
        inputField_->setSize(line.width, line.height);
    }
}

void ConsolePanel::syncMessages() {
    const auto& messages = console_.messages();
    const std::uint64_t total = console_.totalMessages();
    // Serials count from 1 and the console holds the latest messages.size() of them. With 120 in
    // all and 100 held, first is 20 and serials 21 to 120 remain. With none held, first equals
    // total, so every field is dropped and none is made.
    const std::uint64_t first = total - messages.size();
    while (!fields_.empty() && fields_.front().first < first + 1) {
        list_->removeChild(*fields_.front().second);
        fields_.pop_front();
    }
    // Continues after the newest field, or at the oldest held message when no field is left. In
    // the example above serial 21 reads messages[0].
    std::uint64_t next = fields_.empty() ? first + 1 : fields_.back().first + 1;
    for (; next <= total; ++next) {
        const DebugConsole::Message& message = messages[next - first - 1];
        auto field = std::make_shared<TextField>();
        field->setMultiline(true);
        field->setAutoSize(TextField::AutoSize::Left);
        field->setFormat(textFormat(message.color));
        field->setText(message.text);
        list_->addChild(field);
        fields_.emplace_back(next, std::move(field));
    }
    shownSerial_ = total;

    // Restack: the font may have changed, and dropped lines leave a gap at the top.
    double y = 0;
    contentWidth_ = 0;
    for (auto& [serial, field] : fields_) {
        // Each message has its own colour, so it is read back from the field while font and size
        // are renewed. This comes before the height and width are read, as both depend on the
        // format.
        field->setFormat(textFormat(field->textColor()));
        field->setPosition(0, y);
        y += field->fieldHeight();
        contentWidth_ = std::max(contentWidth_, field->fieldWidth());
    }
    contentHeight_ = y;
}

// Content that fits gives 0, not a negative limit; std::clamp needs its upper bound to be no less
// than its lower one. The vertical limit works the same way.
double ConsolePanel::maxScrollX() const {
    return std::max(0.0, contentWidth_ - console_.layout().messageArea.width);
}

double ConsolePanel::maxScrollY() const {
    return std::max(0.0, contentHeight_ - console_.layout().messageArea.height);
}

void ConsolePanel::drawMessages() {
    const Rect area = console_.layout().messageArea;
    // Whole pixels, and at least one each way, so that an area with no room still yields a valid
    // bitmap.
    int w = std::max(1, static_cast<int>(std::floor(area.width)));
    int h = std::max(1, static_cast<int>(std::floor(area.height)));
    auto data = messageView_->bitmapData();
    // The bitmap is replaced only when the size changes; otherwise it is wiped to transparent, or
    // the previous lines would show through the new ones.
    if (!data || data->width() != w || data->height() != h) {
        data = std::make_shared<BitmapData>(w, h, true, 0x00000000);
        messageView_->setBitmapData(data);
    } else {
        data->fillRect(data->rect(), 0x00000000);
    }
    // Shifting the list by the negative offsets brings the scrolled-to part to the bitmap's
    // corner: at scrollY_ 40, the content at 40 lands on row 0.
    data->draw(*list_, Matrix::translation(-scrollX_, -scrollY_));
    messageView_->setPosition(area.x, area.y);
}

void ConsolePanel::drawScrollBars() {
    const Rect area = console_.layout().messageArea;
    const double t = DebugConsole::SCROLL_BAR;

    Graphics& v = verticalBar_->graphics();
    v.clear();
    // Shown only when the content is longer than a non-empty area, which also keeps the divisions
    // below from having a zero divisor.
    verticalBar_->setVisible(contentHeight_ > area.height && area.height > 0);
    if (verticalBar_->visible()) {
        // With an area of 100 and content of 400 the bar is 25 long; at the last offset, 300, it
        // starts at 75 and so ends exactly at the area's end.
        double length = area.height * area.height / contentHeight_;
        double offset = scrollY_ / contentHeight_ * area.height;
        v.beginFill(BAR_COLOR, 1);
        v.drawRect(0, 0, t, length);
        v.endFill();
        verticalBar_->setPosition(area.right(), area.y + offset);
    }

    Graphics& hz = horizontalBar_->graphics();
    hz.clear();
    horizontalBar_->setVisible(contentWidth_ > area.width && area.width > 0);
    if (horizontalBar_->visible()) {
        double length = area.width * area.width / contentWidth_;
        double offset = scrollX_ / contentWidth_ * area.width;
        hz.beginFill(BAR_COLOR, 1);
        hz.drawRect(0, 0, length, t);
        hz.endFill();
        horizontalBar_->setPosition(area.x + offset, area.bottom());
    }
}

void ConsolePanel::drawInput() {
    if (!inputField_->visible()) return;
    TextFormat format = textFormat(console_.defaultTextColor());
    inputField_->setFormat(format);
    inputField_->setText(console_.input());
    measure_->setFormat(format);
    // Only the text before the caret is measured, in the input's own format, so its width is the
    // caret's distance from the start of the text. The caret must not lie past the input's length,
    // or substr throws.
    measure_->setText(console_.input().substr(0, console_.caret()));
    double caretX = inputField_->x() + 2 + (console_.caret() == 0 ? 0 : measure_->textWidth());
    Graphics& g = caret_->graphics();
    g.clear();
    g.lineStyle(1, console_.defaultTextColor());
    g.moveTo(caretX, inputField_->y() + 3);
    g.lineTo(caretX, inputField_->y() + DebugConsole::INPUT_HEIGHT - 3);
}

void ConsolePanel::wheel(int delta) {
    // A positive delta moves towards the top: delta 3 takes 12 pixels off the offset.
    setScroll(scrollX_, scrollY_ - delta * WHEEL_STEP);
}

// Takes any offsets and limits them by the content size of the last render. While hidden it only
// stores them. It leaves dirty_ alone, so a full redraw that is due still happens.
void ConsolePanel::setScroll(double x, double y) {
    scrollX_ = std::clamp(x, 0.0, maxScrollX());
    scrollY_ = std::clamp(y, 0.0, maxScrollY());
    if (!shown_) return;
    drawMessages();
    drawScrollBars();
}

void ConsolePanel::startDrag(bool vertical, double stageX, double stageY) {
    // Keeps where the pointer and the list were at the press. dragTo works from these and not from
    // the last move, so rounding and limits do not add up, and a pointer that overshoots the end
    // and returns finds the bar in step again.
    drag_ = Drag{vertical, vertical ? stageY : stageX, vertical ? scrollY_ : scrollX_};
}

// The bar stands for the visible part of the list, so the list moves by the content's
// length per length of the area.
void ConsolePanel::dragTo(double stageX, double stageY) {
    const Rect area = console_.layout().messageArea;
    // drag_ must be set here; the stage's move listener checks that before calling.
    if (drag_->vertical) {
        if (area.height <= 0) return;
        // With content of 400 in an area of 100, moving the pointer by 10 moves the list by 40,
        // which shifts the bar by the same 10.
        double moved = (stageY - drag_->startPointer) * contentHeight_ / area.height;
        setScroll(scrollX_, drag_->startScroll + moved);
    } else {
        if (area.width <= 0) return;
        double moved = (stageX - drag_->startPointer) * contentWidth_ / area.width;
        setScroll(drag_->startScroll + moved, scrollY_);
    }
}

}  // namespace tw
