/*
 * Binds the Editor to the shell's screen template, and turns a key press into a fade after
 * checking the shell's state at that moment.
 */
#include "editor/EditorEntry.h"

#include "editor/Editor.h"
#include "shell/EditorScreen.h"
#include "shell/Main.h"
#include "shell/screens/ScreenControls.h"

namespace tw {

std::shared_ptr<EditorScreen> createEditorScreen() {
    return std::make_shared<EditorScreenFor<Editor>>();
}

std::unique_ptr<StageKeyUp> installEditorKey(Main& shell) {
    return std::make_unique<StageKeyUp>(shell, [&shell](std::uint32_t keyCode) {
        if (keyCode != EDITOR_KEY || shell.fadingToState()) return;
        const auto& state = shell.fsm().curState();
        // The state may be empty, so it is tested before it is read.
        if (state && (*state == Main::MENU || *state == Main::LEVELS)) {
            shell.fadeToState(Main::EDITOR);
        }
    });
}

}  // namespace tw
