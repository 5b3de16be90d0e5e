/*
 * Draws the key binding panel and the button class it is made of, and turns clicks and key presses
 * into changes of GameInput's bindings. build creates the children once, and refresh later finds
 * them by name and rewrites their labels and tones from the current bindings. A click on a key
 * button sets capture_, the next key-down from the stage reaches handleKey, and the changed
 * bindings go through apply, which stores them and refreshes. attach and detach bracket the time
 * on stage: they hold the stage's key listeners and switch the game's own input off and back on.
 */
#include "ui/ControlsDB.h"

#include <algorithm>

#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/sdl/GamepadKeys.h"
#include "sound/SoundEngine.h"

namespace tw {

namespace {

// The settings dialog's palette.
constexpr std::uint32_t PANEL_FILL = 0x16204F;
constexpr std::uint32_t PANEL_EDGE = 0x1B1D3A;
constexpr std::uint32_t PANEL_LINE = 0x7F9CFF;
constexpr std::uint32_t TITLE_FILL = 0x3D7BFF;
constexpr std::uint32_t LABEL_COLOR = 0xC9D4FF;
constexpr std::uint32_t WARNING_COLOR = 0xFFB347;

// Face colours for the up, over and down states, with one shadow colour for the tone.
struct Colors {
    std::uint32_t fill, shadow, over, down;
};

Colors colorsOf(DialogButton::Tone tone) {
    switch (tone) {
        case DialogButton::Tone::Green:
            return {0x35B86B, 0x1A5C35, 0x67C990, 0x2D9C5A};
        case DialogButton::Tone::Grey:
            return {0x6B7594, 0x353A4A, 0x9097AE, 0x5A637D};
        case DialogButton::Tone::Orange:
            return {0xE8862A, 0x7A4210, 0xF0A55C, 0xC97020};
        case DialogButton::Tone::Yellow:
            return {0xC9A81A, 0x6E5C0C, 0xE0C24A, 0xB0921A};
        case DialogButton::Tone::Blue:
        // Blue shares the default, so a value outside the enum still gets a full set of colours.
        default:
            return {0x3D7BFF, 0x1E3D7F, 0x6A9BFF, 0x3169D9};
    }
}

// Callers centre the field from its measured size, which is why the text is set here, after format
// and auto-size. Mouse input is off so that a label doesn't take the click meant for the button
// under it.
std::shared_ptr<TextField> makeText(const std::string& text, double size, std::uint32_t color,
                                    bool bold, TextField::AutoSize anchor) {
    auto field = std::make_shared<TextField>();
    TextFormat format;
    format.size = size;
    format.color = color;
    format.bold = bold;
    format.align =
        anchor == TextField::AutoSize::Center ? TextFormat::Align::Center : TextFormat::Align::Left;
    field->setFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setAutoSize(anchor);
    field->setText(text);
    return field;
}

// One state of a dialog button, drawn around the button's centre.
std::shared_ptr<Sprite> buttonState(const std::string& label, double width, double height,
                                    double fontSize, std::uint32_t fill, std::uint32_t shadow,
                                    double drop) {
    auto state = std::make_shared<Sprite>();
    Graphics& g = state->graphics();
    // The corner grows with the height up to a height of 44: a key 18 high gives 5.4 * 2 = 10.8, a
    // bottom button 40 high gives 12 * 2 = 24, and anything taller than 44 stays at 26.4.
    const double radius = std::min(13.2, height * 0.3) * 2;
    // Only a raised button has a shadow. The pressed state passes a drop of 2, which moves face,
    // gloss and text down together towards where the shadow was.
    if (drop == 0) {
        g.beginFill(shadow);
        g.lineStyle(1.6, PANEL_EDGE);
        g.drawRoundRect(-width / 2, -height / 2 + 3, width, height, radius, radius);
        g.endFill();
    }
    g.beginFill(fill);
    g.lineStyle(1.6, PANEL_EDGE);
    g.drawRoundRect(-width / 2, -height / 2 + drop, width, height, radius, radius);
    g.endFill();
    // Clears the outline so that the gloss over the upper part has no border.
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.22);
    g.drawRoundRect(-width / 2 + 3, -height / 2 + 2 + drop, width - 6, height * 0.42, radius * 0.66,
                    radius * 0.66);
    g.endFill();
    auto text = makeText(label, fontSize, 0xFFFFFF, true, TextField::AutoSize::Center);
    text->setPosition(-text->fieldWidth() / 2, -text->fieldHeight() / 2 + drop);
    state->addChild(text);
    return state;
}

}  // namespace

DialogButton::DialogButton(std::string label, double width, double height, Tone tone,
                           double fontSize)
    : label_(std::move(label)), width_(width), height_(height), fontSize_(fontSize), tone_(tone) {
    rebuild();
}

// refresh calls this for every button after each change, so an equal label returns early and
// spares redrawing all the states.
void DialogButton::setLabel(std::string label) {
    if (label == label_) return;
    label_ = std::move(label);
    rebuild();
}

void DialogButton::setTone(Tone tone) {
    if (tone == tone_) return;
    tone_ = tone;
    rebuild();
}

// Label and colours are drawn into the state sprites, so a change of either needs all of them made
// anew. Size and hit area stay the same.
void DialogButton::rebuild() {
    const Colors c = colorsOf(tone_);
    setUpState(buttonState(label_, width_, height_, fontSize_, c.fill, c.shadow, 0));
    setOverState(buttonState(label_, width_, height_, fontSize_, c.over, c.shadow, 0));
    setDownState(buttonState(label_, width_, height_, fontSize_, c.down, c.shadow, 2));
    auto hit = std::make_shared<Sprite>();
    hit->graphics().beginFill(0, 0.05);
    // Three higher than the face, to take in the shadow below it; the pressed face, 2 lower, is
    // still inside.
    hit->graphics().drawRect(-width_ / 2, -height_ / 2, width_, height_ + 3);
    hit->graphics().endFill();
    setHitTestState(hit);
}

// ---------------------------------------------------------------------------------------

namespace {

// Fifteen rows of keys, the tap row, the warning line, the controller line and the bottom
// buttons share the panel's height, just below the title tab.
constexpr double ROW_TOP = -205;
// With fifteen actions the rows run from -205 to 117, the tap row is at 140, the warning at 158
// and the controller line starts at 178. The bottom buttons are centred at 218 and begin at 198,
// so another row would need these distances worked out again.
constexpr double ROW_HEIGHT = 23;
constexpr double KEY_WIDTH = 150;
constexpr double KEY_HEIGHT = 18;
constexpr double WARNING_GAP = 18;     // from the last row's centre to the warning line
constexpr double CONTROLLER_GAP = 38;  // ... to the controller line
constexpr double BOTTOM_BUTTON_INSET = 32;
constexpr double LABEL_X = -250;
// Centres of the two key columns. At 150 wide they cover -85 to 65 and 90 to 240, inside the
// panel's right edge at 280.
constexpr double SLOT_X[2] = {-10, 165};

}  // namespace

// build names the buttons with this and refresh looks them up with it, so both must keep using the
// same form.
std::string ControlsDB::keyButtonName(GameAction action, std::size_t slot) {
    return std::string(KeyBindings::info(action).id) + "_key" + std::to_string(slot) + "_btn";
}

ControlsDB::ControlsDB() {
    setName("controls_mc");
    // Must come before refresh, which writes to warningText_ without checking that it exists.
    build();
    refresh();
    focusRing_.setButtonSource([this] { return FocusRing::clickablesIn(*this); });
    // Only an event aimed at the panel itself counts, so one that comes from a child neither
    // attaches nor detaches it.
    addEventListener(Event::ADDED_TO_STAGE, [this](Event& e) {
        if (e.targetObject() == this) attach();
    });
    addEventListener(Event::REMOVED_FROM_STAGE, [this](Event& e) {
        if (e.targetObject() == this) detach();
    });
}

// The stage's listeners hold a bare this, so they have to be gone before the panel is.
ControlsDB::~ControlsDB() {
    detach();
}

// The constructor has already set up the stage events, so adding the panel to a parent on the
// stage is what attaches it. The caller can set onClose on the returned panel.
std::shared_ptr<ControlsDB> ControlsDB::open(Container& parent) {
    auto panel = std::make_shared<ControlsDB>();
    parent.addChild(panel);
    return panel;
}

void ControlsDB::close() {
    capture_.reset();
    auto self = shared_from_this();  // the parent may hold the last reference
    if (Container* holder = parent()) holder->removeChild(*this);
    // Does nothing if removal from the stage has already detached the panel; attached_ guards
    // against giving the input back twice.
    detach();
    if (onClose) {
        // Runs a copy, so the callback may replace or clear onClose while it is being called.
        auto callback = onClose;
        callback();
    }
}

void ControlsDB::attach() {
    if (attached_) return;
    Stage* stage = this->stage();
    // A parent that isn't on a stage leaves the panel unattached until ADDED_TO_STAGE arrives.
    if (!stage) return;
    attached_ = true;
    stage_ = stage->weak_from_this();
    keyListener_ = stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN,
                                            [this](KeyboardEvent& e) { handleKey(e.keyCode); });
    keyUpListener_ = stage->on<KeyboardEvent>(KeyboardEvent::KEY_UP, [this](KeyboardEvent& e) {
        if (!capture_) focusRing_.keyUp(e.keyCode);
    });
    // Remembered so that detach turns the game's input on again only if it was on before the panel
    // came up.
    inputWasEnabled_ = GameInput::enabled();
    GameInput::setEnabled(false);
}

void ControlsDB::detach() {
    if (!attached_) return;
    attached_ = false;
    if (auto stage = stage_.lock()) {
        // stage_ is kept as a DisplayObject but is only ever set from a Stage in attach, which is
        // what makes the cast valid.
        static_cast<Stage&>(*stage).removeEventListener(keyListener_);
        static_cast<Stage&>(*stage).removeEventListener(keyUpListener_);
    }
    keyListener_ = keyUpListener_ = 0;
    if (inputWasEnabled_) GameInput::setEnabled(true);
}

void ControlsDB::build() {
    Graphics& g = graphics();
    // Over the whole stage, so that nothing below takes a click while the panel is up.
    g.beginFill(0x000000, 0.45);
    // Matches a stage of 800 by 550 with the panel's origin at its centre. A larger stage would
    // leave edges that this doesn't cover.
    g.drawRect(-400, -275, 800, 550);
    g.endFill();
    const double w = WIDTH, h = HEIGHT;
    g.beginFill(0x000000, 0.35);
    g.drawRoundRect(-w / 2 + 2, -h / 2 + 4, w, h, 20, 20);
    g.endFill();
    g.beginFill(PANEL_FILL);
    g.lineStyle(2, PANEL_EDGE);
    g.drawRoundRect(-w / 2, -h / 2, w, h, 20, 20);
    g.endFill();
    g.lineStyle(1.2, PANEL_LINE, 0.6);
    g.drawRoundRect(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6, 16, 16);
    g.lineStyle();
    g.beginFill(TITLE_FILL);
    g.lineStyle(2, PANEL_EDGE);
    g.drawRoundRect(-120, -h / 2 - 20, 240, 44, 24, 24);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.2);
    g.drawRoundRect(-116, -h / 2 - 17, 232, 16, 16, 16);
    g.endFill();

    auto title = makeText("CONTROLS", 24, 0xFFFFFF, true, TextField::AutoSize::Center);
    title->setPosition(-title->fieldWidth() / 2, -h / 2 + 2 - title->fieldHeight() / 2);
    addChild(title);

    for (std::size_t row = 0; row < KeyBindings::ACTION_COUNT; ++row) {
        const auto& info = KeyBindings::actions()[row];
        const double y = ROW_TOP + static_cast<double>(row) * ROW_HEIGHT;
        auto label = makeText(info.label, 14, LABEL_COLOR, false, TextField::AutoSize::Left);
        label->setPosition(LABEL_X, y - label->fieldHeight() / 2);
        addChild(label);
        for (std::size_t slot = 0; slot < KeyBindings::MAX_KEYS; ++slot) {
            // Made without a label; refresh fills it in from the bindings.
            auto key = std::make_shared<DialogButton>("", KEY_WIDTH, KEY_HEIGHT,
                                                      DialogButton::Tone::Grey, 12);
            key->setName(keyButtonName(info.action, slot));
            key->setPosition(SLOT_X[slot], y);
            // Copied by value because the click handler runs long after this loop has ended.
            const GameAction action = info.action;
            key->addEventListener(MouseEvent::CLICK,
                                  [this, action, slot](Event&) { startCapture(action, slot); });
            addChild(key);
        }
    }

    // The row right after the last action: -205 + 15 * 23 = 140.
    const double tapRow = ROW_TOP + KeyBindings::ACTION_COUNT * ROW_HEIGHT;
    auto tapLabel = makeText("One step per tap", 14, LABEL_COLOR, false, TextField::AutoSize::Left);
    tapLabel->setPosition(LABEL_X, tapRow - tapLabel->fieldHeight() / 2);
    addChild(tapLabel);
    auto tap =
        std::make_shared<DialogButton>("", KEY_WIDTH, KEY_HEIGHT, DialogButton::Tone::Grey, 12);
    tap->setName(TAP_BUTTON);
    tap->setPosition(SLOT_X[0], tapRow);
    tap->addEventListener(MouseEvent::CLICK, [this](Event&) {
        SoundEngine::play("ButtonSnd", 0.2);
        toggleOneStepPerTap();
    });
    addChild(tap);

    const double lastRow = tapRow;
    warningText_ = makeText("", 13, WARNING_COLOR, true, TextField::AutoSize::Center);
    warningText_->setName(WARNING_TEXT);
    // The x is only a start; refresh centres the field each time its text changes.
    warningText_->setPosition(0, lastRow + WARNING_GAP);
    addChild(warningText_);

    auto pad = makeText(
        "Controller: d-pad or stick moves, A acts, B or Start pauses, Back resets, Y rewinds, "
        "LB/RB switch character",
        10.5, LABEL_COLOR, false, TextField::AutoSize::Center);
    pad->setAlpha(0.75);
    pad->setName(CONTROLLER_TEXT);
    pad->setPosition(-pad->fieldWidth() / 2, lastRow + CONTROLLER_GAP);
    addChild(pad);

    // Each bottom button gets a pointer to a member function, called on this panel after the click
    // sound. The layout button starts without a label because refresh writes the current layout on
    // it.
    auto addButton = [this](const char* name, const std::string& label, double x,
                            DialogButton::Tone tone, auto onClick) {
        auto button = std::make_shared<DialogButton>(label, 160, 40, tone, 15);
        button->setName(name);
        button->setPosition(x, HEIGHT / 2 - BOTTOM_BUTTON_INSET);
        button->addEventListener(MouseEvent::CLICK, [this, onClick](Event&) {
            SoundEngine::play("ButtonSnd", 0.2);
            (this->*onClick)();
        });
        addChild(button);
    };
    addButton(LAYOUT_BUTTON, "", -180, DialogButton::Tone::Green, &ControlsDB::toggleLayout);
    addButton(DEFAULTS_BUTTON, "DEFAULTS", 0, DialogButton::Tone::Grey,
              &ControlsDB::restoreDefaults);
    addButton(DONE_BUTTON, "DONE", 180, DialogButton::Tone::Blue, &ControlsDB::close);
}

// Clicking another key while one is waiting just moves the wait there; the first keeps its
// binding, since nothing is changed before a key arrives.
void ControlsDB::startCapture(GameAction action, std::size_t slot) {
    SoundEngine::play("ButtonSnd", 0.2);
    capture_ = Capture{action, slot};
    refresh();
}

void ControlsDB::handleKey(std::uint32_t code) {
    if (!capture_) {
        // The focus ring gets the key first, so Escape closes the panel only when the ring hasn't
        // used it.
        if (focusRing_.keyDown(code)) return;
        if (code == KeyCode::ESCAPE) close();
        return;
    }
    // A controller's own keys are fixed; its menu keys (arrows, space) bind like the keys.
    if (PadKey::isPadKey(code) || code == 0) return;
    // Copied before the reset, as the action and slot are still needed below. The reset comes
    // first so that the refresh that follows no longer draws the button as waiting.
    const Capture target = *capture_;
    capture_.reset();
    // Escape always cancels the wait, so it can't be bound from this panel.
    if (code == KeyCode::ESCAPE) {
        refresh();
        return;
    }
    // Edits a copy; GameInput sees the change only through apply. The alternative direction keys
    // go along because they affect which keys an action shows, as in refresh.
    KeyBindings bindings = GameInput::keyBindings();
    bindings.setKey(target.action, target.slot, code, GameInput::altDirKeys());
    apply(bindings);
}

void ControlsDB::toggleLayout() {
    const bool azerty = GameInput::keyboardLayout() == GameInput::AZERTY;
    GameInput::setKeyboardLayout(std::string(azerty ? GameInput::QWERTY : GameInput::AZERTY));
    KeyBindings bindings = GameInput::keyBindings();
    // Read back after the switch, so the bindings that get saved carry the same layout GameInput
    // now reports.
    bindings.layout = GameInput::keyboardLayout();
    apply(bindings);
}

void ControlsDB::toggleOneStepPerTap() {
    // A waiting key is dropped, so the next key press isn't taken as a binding.
    capture_.reset();
    KeyBindings bindings = GameInput::keyBindings();
    bindings.oneStepPerTap = !bindings.oneStepPerTap;
    apply(bindings);
}

void ControlsDB::restoreDefaults() {
    capture_.reset();
    KeyBindings bindings = GameInput::keyBindings();
    bindings.restoreDefaults();
    apply(bindings);
}

// The order matters: refresh reads from GameInput, so the new bindings must be set before it runs.
void ControlsDB::apply(const KeyBindings& bindings) {
    GameInput::setKeyBindings(bindings);
    GameInput::saveKeyBindings();
    refresh();
}

// Redraws everything that depends on bindings or on the wait, and rebuilds warning_ from nothing.
// It can be called at any time after build.
void ControlsDB::refresh() {
    const KeyBindings& bindings = GameInput::keyBindings();
    const auto alt = GameInput::altDirKeys();
    const auto clashing = bindings.clashingKeys(alt);
    warning_.clear();
    for (const auto& info : KeyBindings::actions()) {
        const auto keys = bindings.keys(info.action, alt);
        for (std::size_t slot = 0; slot < KeyBindings::MAX_KEYS; ++slot) {
            auto button = getChild<DialogButton>(keyButtonName(info.action, slot));
            if (!button) continue;
            // An action may have fewer keys than slots; 0 stands for an empty slot, shown as a
            // dash and never counted as a clash.
            const std::uint32_t code = slot < keys.size() ? keys[slot] : 0;
            const bool waiting =
                capture_ && capture_->action == info.action && capture_->slot == slot;
            const bool clash =
                code != 0 && std::find(clashing.begin(), clashing.end(), code) != clashing.end();
            if (waiting) {
                button->setLabel("Press a key...");
                button->setTone(DialogButton::Tone::Yellow);
            } else {
                button->setLabel(code ? KeyBindings::keyName(code) : "-");
                button->setTone(clash ? DialogButton::Tone::Orange : DialogButton::Tone::Grey);
            }
            // Only the first clash in row order is put into words, with the first other action
            // that shares the key. Further clashes still turn their buttons orange.
            if (clash && warning_.empty()) {
                const auto others = bindings.clashes(info.action, code, alt);
                if (!others.empty())
                    warning_ = KeyBindings::keyName(code) + " drives both " + info.label + " and " +
                               KeyBindings::info(others.front()).label;
            }
        }
    }
    // The prompt appears only if no clash has filled the line, so a clash warning stays up while a
    // key is awaited.
    if (capture_ && warning_.empty()) warning_ = "Press the new key, or Escape to keep the old one";
    // rfind from position 0 tests whether the text starts with that word, which tells the prompt
    // from a clash warning and gives it the calmer label colour.
    warningText_->setTextColor(capture_ && warning_.rfind("Press", 0) == 0 ? LABEL_COLOR
                                                                           : WARNING_COLOR);
    warningText_->setText(warning_);
    // Has to follow setText, since the width depends on the new text.
    warningText_->setX(-warningText_->fieldWidth() / 2);
    if (auto tap = getChild<DialogButton>(TAP_BUTTON)) {
        const bool on = bindings.oneStepPerTap;
        tap->setLabel(on ? "On" : "Off");
        tap->setTone(on ? DialogButton::Tone::Green : DialogButton::Tone::Grey);
    }
    if (auto layout = getChild<DialogButton>(LAYOUT_BUTTON)) {
        layout->setLabel(GameInput::keyboardLayout() == GameInput::AZERTY ? "LAYOUT: AZERTY"
                                                                          : "LAYOUT: QWERTY");
    }
}

}  // namespace tw
