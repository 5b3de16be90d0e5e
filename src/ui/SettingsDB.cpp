#include "ui/SettingsDB.h"

#include <cmath>
#include <memory>

#include "game/GameSettings.h"
#include "platform/KeyCodes.h"
#include "platform/assets/Assets.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "sound/SoundEngine.h"
#include "ui/ControlsDB.h"

namespace tw {

SettingsDB::SettingsDB() {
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
    stage_ = stage->weak_from_this();
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    escapeListener_ =
        stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [weakSelf](KeyboardEvent& e) {
            if (e.keyCode != KeyCode::ESCAPE) return;
            if (auto self = std::static_pointer_cast<SettingsDB>(weakSelf.lock())) self->escape();
        });
}

void SettingsDB::stopListening() {
    if (auto stage = stage_.lock(); stage && escapeListener_)
        static_cast<Stage&>(*stage).removeEventListener(escapeListener_);
    escapeListener_ = 0;
    stage_.reset();
}

void SettingsDB::escape() {
    // The open controls panel hears the same key and closes itself.
    if (controls()) return;
    if (auto done = getChildByName("done_btn")) {
        MouseEvent click(MouseEvent::CLICK, 0, 0);
        done->dispatchEvent(click);
    }
}

void SettingsDB::addExtraRow() {
    // A strip of its own under the dialog's art, in the same colours, so that the art is
    // left as it is.
    auto row = std::make_shared<Sprite>();
    row->setName("extras_mc");
    Graphics& g = row->graphics();
    g.beginFill(0x000000, 0.35);
    g.drawRoundRect(-178, 146, 360, 70, 20, 20);
    g.endFill();
    g.beginFill(0x16204F);
    g.lineStyle(2, 0x1B1D3A);
    g.drawRoundRect(-180, 142, 360, 70, 20, 20);
    g.endFill();
    g.lineStyle(1.2, 0x7F9CFF, 0.6);
    g.drawRoundRect(-177, 145, 354, 64, 16, 16);
    addChild(row);

    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    auto add = [&](const char* name, const char* label, double x, DialogButton::Tone tone,
                   void (SettingsDB::*act)()) {
        auto button = std::make_shared<DialogButton>(label, 110, 36, tone, 11.5);
        button->setName(name);
        button->setPosition(x, 175);
        button->addEventListener(MouseEvent::CLICK, [weakSelf, act](Event&) {
            if (auto self = std::static_pointer_cast<SettingsDB>(weakSelf.lock())) {
                SoundEngine::play("ButtonSnd", 0.2);
                ((*self).*act)();
            }
        });
        addChild(button);
    };
    add(CAPTIONS_BUTTON, "", -116, DialogButton::Tone::Grey, &SettingsDB::toggleCaptions);
    add(SPEED_BUTTON, "", 0, DialogButton::Tone::Grey, &SettingsDB::cycleSpeed);
    add(CONTROLS_BUTTON, "CONTROLS", 116, DialogButton::Tone::Blue, &SettingsDB::openControls);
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
    if (auto speed = getChild<DialogButton>(SPEED_BUTTON)) {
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
