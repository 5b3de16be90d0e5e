/*
 * Wires up a settings dialog once it reaches the stage, builds a strip of extra buttons beneath it
 * and keeps the button faces in step with the settings behind them. A click on a setting changes
 * it first; the labels or visibility are then read back from GameSettings or from the toggle's own
 * callback, so the dialog keeps no on/off state itself. Button listeners hold the dialog weakly,
 * while the key listener placed on the stage has to be taken off by its id. The list of added
 * toggles is shared by all dialogs and is read when the strip is built and at each label refresh.
 */
#include "ui/SettingsDB.h"

#include <cmath>
#include <memory>
#include <utility>

#include "game/GameInput.h"
#include "game/GameSettings.h"
#include "platform/KeyCodes.h"
#include "platform/assets/Assets.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "sound/SoundEngine.h"
#include "ui/ControlsDB.h"

namespace tw {

SettingsDB::SettingsDB() {
    // Hooking has to wait for this event: the listeners rely on weak_from_this, which is empty
    // until a shared_ptr owns the object, and that is not yet so inside the constructor.
    addedListener_ = addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
        if (event.targetObject() == this) hookButtons();
    });
}

SettingsDB::~SettingsDB() {
    stopListening();
}

void SettingsDB::registerClass() {
    Assets::registerClass<SettingsDB>(CLASS_NAME);
}

void SettingsDB::hookButtons() {
    if (hooked_) return;
    hooked_ = true;
    removeEventListener(addedListener_);
    // A strong pointer in these listeners would close a cycle from dialog to button to listener
    // and back, and the dialog would not be freed.
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    for (const char* name : {SOUND_ON_BUTTON, SOUND_OFF_BUTTON}) {
        auto button = getChildByName(name);
        if (!button) continue;
        button->addEventListener(MouseEvent::CLICK, [weakSelf](Event&) {
            if (auto self = std::static_pointer_cast<SettingsDB>(weakSelf.lock()))
                self->toggleSound();
        });
    }
    showSoundButtons();
    addExtraRow();
    listenForEscape();
    addEventListener(Event::REMOVED_FROM_STAGE, [this](Event& event) {
        if (event.targetObject() == this) stopListening();
    });
}

void SettingsDB::listenForEscape() {
    Stage* stage = this->stage();
    if (!stage || escapeListener_) return;
    // Remembered so that stopListening reaches the stage it registered with even when the dialog
    // has already left it.
    stage_ = stage->weak_from_this();
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    escapeListener_ =
        stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [weakSelf](KeyboardEvent& e) {
            if (e.keyCode != KeyCode::ESCAPE) return;
            if (auto self = std::static_pointer_cast<SettingsDB>(weakSelf.lock())) self->escape();
        });
}

// Called on removal from the stage and again by the destructor; clearing the id and the stage
// makes the second call do nothing.
void SettingsDB::stopListening() {
    if (auto stage = stage_.lock(); stage && escapeListener_)
        static_cast<Stage&>(*stage).removeEventListener(escapeListener_);
    escapeListener_ = 0;
    stage_.reset();
}

void SettingsDB::escape() {
    // The open controls panel hears the same key and closes itself.
    if (controls()) return;
    // The press that closes the dialog is spent: a paused level behind it, whose pause key
    // Escape (or the pad's B) also is, must not take it as a resume.
    GameInput::actionKeyOnce(GameAction::Pause);
    // Closing goes through a made-up click, so Escape runs the same listeners as a real press of
    // the button.
    if (auto done = getChildByName("done_btn")) {
        MouseEvent click(MouseEvent::CLICK, 0, 0);
        done->dispatchEvent(click);
    }
}

std::vector<SettingsDB::Toggle>& SettingsDB::toggles() {
    // Built at the first call, so a static initialiser elsewhere can add a toggle without
    // depending on initialisation order.
    static std::vector<Toggle> list;
    return list;
}

void SettingsDB::addToggle(std::string name, std::string caption, std::function<bool()> isOn,
                           std::function<void(bool)> setOn) {
    auto& list = toggles();
    // Erasing and then appending moves a replaced toggle to the end of the list, so later dialogs
    // show it just before CONTROLS.
    std::erase_if(list, [&](const Toggle& t) { return t.name == name; });
    list.push_back({std::move(name), std::move(caption), std::move(isOn), std::move(setOn)});
}

void SettingsDB::removeToggle(const std::string& name) {
    std::erase_if(toggles(), [&](const Toggle& t) { return t.name == name; });
}

void SettingsDB::addExtraRow() {
    // Three buttons keep the row's first look; added toggles make the strip wider and the
    // buttons narrower, so everything still fits under the dialog.
    const std::size_t count = 3 + toggles().size();
    // Three buttons of 110 with gaps of 6 take 342 of the 360 strip. With one added toggle, four
    // of 94 with gaps of 6 take 394 of 410.
    const double width = count <= 3 ? 110 : 94;
    const double pitch = count <= 3 ? 116 : 100;
    const double stripWidth = count <= 3 ? 360 : pitch * static_cast<double>(count) + 10;
    const double fontSize = count <= 3 ? 11.5 : 10;

    // A strip of its own under the dialog's art, in the same colours, so that the art is
    // left as it is.
    auto row = std::make_shared<Sprite>();
    row->setName("extras_mc");
    Graphics& g = row->graphics();
    const double left = -stripWidth / 2;
    g.beginFill(0x000000, 0.35);
    g.drawRoundRect(left + 2, 146, stripWidth, 70, 20, 20);
    g.endFill();
    g.beginFill(0x16204F);
    g.lineStyle(2, 0x1B1D3A);
    g.drawRoundRect(left, 142, stripWidth, 70, 20, 20);
    g.endFill();
    g.lineStyle(1.2, 0x7F9CFF, 0.6);
    g.drawRoundRect(left + 3, 145, stripWidth - 6, 64, 16, 16);
    addChild(row);

    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    std::size_t slot = 0;
    // The slot counter advances with each call, so the order of the place calls is the order of
    // the row.
    auto place = [&](const std::string& name, const std::string& label, DialogButton::Tone tone,
                     std::function<void(SettingsDB&)> act) {
        auto button = std::make_shared<DialogButton>(label, width, 36, tone, fontSize);
        button->setName(name);
        // The cast comes before the division to keep the half: three buttons go to -116, 0 and
        // 116, four to -150, -50, 50 and 150.
        const double x = (static_cast<double>(slot++) - static_cast<double>(count - 1) / 2) * pitch;
        button->setPosition(x, 175);
        button->addEventListener(MouseEvent::CLICK, [weakSelf, act = std::move(act)](Event&) {
            if (auto self = std::static_pointer_cast<SettingsDB>(weakSelf.lock())) {
                SoundEngine::play("ButtonSnd", 0.2);
                act(*self);
            }
        });
        // Added to the dialog rather than to the strip, because showExtraLabels looks the buttons
        // up by name on the dialog.
        addChild(button);
    };
    place(CAPTIONS_BUTTON, "", DialogButton::Tone::Grey, [](SettingsDB& s) { s.toggleCaptions(); });
    place(SPEED_BUTTON, "", DialogButton::Tone::Grey, [](SettingsDB& s) { s.cycleSpeed(); });
    for (const Toggle& toggle : toggles()) {
        // A copy: the list may change while this dialog is open.
        place(toggle.name, "", DialogButton::Tone::Grey, [toggle](SettingsDB& s) {
            // Calling an empty std::function throws, so a toggle lacking either callback is left
            // unchanged.
            if (toggle.isOn && toggle.setOn) toggle.setOn(!toggle.isOn());
            s.showExtraLabels();
        });
    }
    place(CONTROLS_BUTTON, "CONTROLS", DialogButton::Tone::Blue,
          [](SettingsDB& s) { s.openControls(); });
    showExtraLabels();
}

void SettingsDB::toggleCaptions() {
    SoundEngine::setCaptionsEnabled(GameSettings::toggleCaptions());
    showExtraLabels();
}

void SettingsDB::cycleSpeed() {
    GameSettings::cycleGameSpeed();
    showExtraLabels();
}

std::shared_ptr<ControlsDB> SettingsDB::controls() const {
    auto panel = controls_.lock();
    // A panel taken off the dialog may still be alive through another owner; the parent test makes
    // it count as closed.
    return panel && panel->parent() == this ? panel : nullptr;
}

void SettingsDB::openControls() {
    if (controls()) return;
    auto panel = ControlsDB::open(*this);
    controls_ = panel;
}

void SettingsDB::showExtraLabels() {
    if (auto captions = getChild<DialogButton>(CAPTIONS_BUTTON)) {
        const bool on = GameSettings::captions();
        captions->setLabel(on ? "CAPTIONS: ON" : "CAPTIONS: OFF");
        captions->setTone(on ? DialogButton::Tone::Green : DialogButton::Tone::Grey);
    }
    for (const Toggle& toggle : toggles()) {
        auto button = getChild<DialogButton>(toggle.name);
        // A toggle added after this dialog was built has no button here.
        if (!button) continue;
        const bool on = toggle.isOn && toggle.isOn();
        button->setLabel(toggle.caption + (on ? ": ON" : ": OFF"));
        button->setTone(on ? DialogButton::Tone::Green : DialogButton::Tone::Grey);
    }
    if (auto speed = getChild<DialogButton>(SPEED_BUTTON)) {
        // The cast below cuts off decimals, so rounding comes first: 0.29 * 100 is just under 29
        // in floating point and would show as 28.
        const double percent = std::round(GameSettings::gameSpeed() * 100);
        speed->setLabel("SPEED: " + std::to_string(static_cast<int>(percent)) + "%");
        speed->setTone(percent < 100 ? DialogButton::Tone::Green : DialogButton::Tone::Grey);
    }
}

void SettingsDB::toggleSound() {
    SoundEngine::play("ButtonSnd", 0.2);
    GameSettings::toggleSound();
    showSoundButtons();
}

void SettingsDB::showSoundButtons() {
    const bool muted = GameSettings::muted();
    if (auto on = getChildByName(SOUND_ON_BUTTON)) on->setVisible(muted);
    if (auto off = getChildByName(SOUND_OFF_BUTTON)) off->setVisible(!muted);
}

}  // namespace tw
