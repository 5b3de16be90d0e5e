// The game's entry point: reads the command line, opens the window and hands control to
// the application shell, which starts on the main menu and runs until the window is closed.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "debug/DebugConsole.h"
#include "editor/EditorEntry.h"
#include "game/GameInput.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "platform/store/LocalStore.h"
#include "play/ReplayStore.h"
#include "shell/CommandLine.h"
#include "shell/LevelFileOpen.h"
#include "shell/Main.h"
#include "shell/screens/ScreenControls.h"
#include "ui/CaptionOverlay.h"
#include "ui/DBManager.h"

namespace {

// Points every local store at DIR/stores; false, with the reason, when DIR cannot be made.
bool useDataFolder(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir / "stores", ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    tw::setLocalStoreRoot(std::filesystem::absolute(dir, ec) / "stores");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const tw::CommandLine line =
        tw::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case tw::CommandLine::Action::Help:
            std::fputs(tw::commandLineHelp().c_str(), stdout);
            return 0;
        case tw::CommandLine::Action::Version:
            std::fputs(tw::commandLineVersion().c_str(), stdout);
            return 0;
        case tw::CommandLine::Action::Error:
            std::fprintf(stderr, "tarrowind: %s\n", line.error.c_str());
            return 2;
        case tw::CommandLine::Action::Run:
            break;
    }

    std::string error;
    if (line.dataDir && !useDataFolder(*line.dataDir, &error)) {
        std::fprintf(stderr, "tarrowind: %s: %s\n", line.dataDir->c_str(), error.c_str());
        return 2;
    }

    // A level named on a terminal that cannot be played is said there; one opened from the
    // desktop is said in the game, over the main menu.
    tw::OpenedLevel level;
    if (line.levelFile) {
        level = tw::openLevelFile(*line.levelFile);
        if (!level.ok() && !line.fromDesktop) {
            std::fprintf(stderr, "tarrowind: %s\n", level.error.c_str());
            return 2;
        }
    }

    auto app = tw::Application::create({}, &error);
    if (!app) {
        std::fprintf(stderr, "Tarrowind cannot start: %s\n", error.c_str());
        return 1;
    }
    if (line.fullscreen) app->setFullscreen(*line.fullscreen);

    tw::MainOptions options;
    options.createEditor = tw::createEditorScreen;
    options.startLevel = level.bytes;
    options.startMessage = level.error;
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
    shell->close();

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
