// The game's entry point: opens the window and hands control to the application shell,
// which starts on the main menu and runs until the window is closed.
#include <cstdio>
#include <memory>
#include <string>

#include "debug/DebugConsole.h"
#include "editor/EditorEntry.h"
#include "game/GameInput.h"
#include "play/ReplayStore.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "shell/Main.h"
#include "shell/screens/ScreenControls.h"
#include "ui/CaptionOverlay.h"
#include "ui/DBManager.h"

int main() {
    std::string error;
    auto app = tw::Application::create({}, &error);
    if (!app) {
        std::fprintf(stderr, "Tarrowind cannot start: %s\n", error.c_str());
        return 1;
    }

    tw::MainOptions options;
    options.createEditor = tw::createEditorScreen;
    auto shell = std::make_shared<tw::Main>(std::move(options));
    app->stage().addChild(shell);
    // Level designers open the editor with a key on the menu and the level select, in the
    // shipped build too; the developer console's "cs editor" needs developer mode.
    std::unique_ptr<tw::StageKeyUp> editorKey = tw::installEditorKey(*shell);
    // The player's own key bindings, and the sound captions drawn above every screen (they
    // show only when the player has switched captions on).
    tw::GameInput::loadKeyBindings();
    // Best runs and lost counts, for the level select's replays and "Watch solution".
    tw::ReplayStore::open();
    tw::CaptionOverlay::install(app->stage());
    app->run();

    // The shell, the dialogs and the console go before the window, the stage and the
    // sound player they use.
    editorKey.reset();
    tw::CaptionOverlay::uninstall();
    app->stage().removeChild(*shell);
    shell.reset();
    tw::DBManager::reset();
    tw::DebugTools::reset();
    return 0;
}
