#include "ui/SettingsDB.h"

#include <memory>

#include "game/GameSettings.h"
#include "platform/assets/Assets.h"
#include "platform/display/Event.h"
#include "sound/SoundEngine.h"

namespace tw {

SettingsDB::SettingsDB() {
    addedListener_ = addEventListener(Event::ADDED_TO_STAGE, [this](Event& event) {
        if (event.targetObject() == this) hookButtons();
    });
}

SettingsDB::~SettingsDB() = default;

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
