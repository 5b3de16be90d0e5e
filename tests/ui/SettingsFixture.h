// The settings dialog open on a headless stage, with the game's input listening to the
// stage as in a level, and the stores in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/GameInput.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "ui/CaptionOverlay.h"
#include "ui/ControlsDB.h"
#include "ui/DBManager.h"
#include "ui/SettingsDB.h"
#include "ui/UiTestSupport.h"

namespace tw::testing {

class SettingsFixture : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        folder.install();
        GameInput::reset();
        GameInput::init(*stage, true);
        dialog = DBManager::showSettings();
        ASSERT_TRUE(dialog);
        runFor(300);
        settings = std::dynamic_pointer_cast<SettingsDB>(dialog->graphic());
        ASSERT_TRUE(settings);
    }
    void TearDown() override {
        panel.reset();
        CaptionOverlay::uninstall();
        GameInput::reset();
        UiTest::TearDown();
    }
    std::shared_ptr<ControlsDB> openControls() {
        clickChild(*settings, SettingsDB::CONTROLS_BUTTON);
        auto opened = settings->controls();
        EXPECT_TRUE(opened);
        return opened;
    }
    // A key pressed and let go at once, as a stage sees it.
    void press(std::uint32_t code) {
        stage->keyDown(code);
        stage->keyUp(code);
    }

    // Made fresh (mkdtemp), not named after the process: test processes in other sandboxes
    // sharing the temporary directory can have the same process id, and then one cleared
    // the other's key bindings between their write and their check.
    TemporaryStoreFolder folder;
    std::shared_ptr<DialogBox> dialog;
    std::shared_ptr<SettingsDB> settings;
    std::shared_ptr<ControlsDB> panel;
};

}  // namespace tw::testing
