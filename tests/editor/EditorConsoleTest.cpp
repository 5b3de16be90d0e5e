// The editor's "td" console command, typed into the developer console: it shows the
// bounds of what the editor draws and the renderers' debug details, and it lives only as
// long as the editor does. In the shell, the level play's own "td" takes over for a test
// play and hands back to the next editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "debug/DebugConsole.h"
#include "debug/DebugTracker.h"
#include "editor/EditorEntry.h"
#include "render/DisplayObjectCameraView.h"
#include "render/DisplayObjectRenderer.h"
#include "shell/EditorScreen.h"
#include "shell/ShellTestSupport.h"
#include "world/Levels.h"

namespace tw::test {
namespace {

bool tracked(const std::string& name) {
    const auto& entries = DebugTools::tracker().entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& entry) { return entry.name == name; });
}

bool consoleSaid(const std::string& text) {
    const auto& messages = DebugTools::console().messages();
    return std::any_of(messages.begin(), messages.end(), [&](const DebugConsole::Message& m) {
        return m.text.find(text) != std::string::npos;
    });
}

// The editor made after the developer tools are on the stage, as the shell does it.
class EditorConsoleTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        DisplayObjectRenderer::showDebugInfo = false;
        DebugTools::init(*stage, true);
        replaceEditor();
    }
    void TearDown() override {
        EditorFixture::TearDown();
        DebugTools::reset();
    }
    // What a developer types, with the console open as it is for typing.
    void type(const std::string& line) {
        DebugTools::console().open();
        DebugTools::console().enterLine(line);
    }
};

TEST_F(EditorConsoleTest, TdTurnsTheBoundsAndTheDebugDetailsOnThenOffAndClosesTheConsole) {
    ASSERT_TRUE(DebugTools::console().hasCommand("td"));
    ASSERT_NE(editor->view(), nullptr);
    ASSERT_FALSE(editor->view()->showBounds);

    type("td");
    EXPECT_TRUE(editor->view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);
    EXPECT_FALSE(DebugTools::console().isOpen()) << "td closes the console after it runs";
    EXPECT_FALSE(consoleSaid("not a recognized command"));

    frame();  // drawing a frame keeps what td chose
    EXPECT_TRUE(editor->view()->showBounds);

    type("TD");  // command names are not case-sensitive
    EXPECT_FALSE(editor->view()->showBounds);
    EXPECT_FALSE(DisplayObjectRenderer::showDebugInfo);
    EXPECT_FALSE(DebugTools::console().isOpen());
}

TEST_F(EditorConsoleTest, TdActsOnTheViewOfTheLevelNowShownAfterANewLevel) {
    type("td");
    // A new level brings a view of its own; td must reach that one, not the one it left.
    editor->newLevel();
    ASSERT_NE(editor->view(), nullptr);
    const bool shown = editor->view()->showBounds;
    type("td");
    EXPECT_NE(editor->view()->showBounds, shown);
    EXPECT_EQ(DisplayObjectRenderer::showDebugInfo, editor->view()->showBounds)
        << "the bounds and the debug details stay in step";
}

TEST_F(EditorConsoleTest, TdAndTheTrackedCountsGoWithTheEditorAndComeBackWithTheNext) {
    EXPECT_TRUE(tracked("totalOutputs"));
    EXPECT_TRUE(tracked("totalRenderers"));

    editor->destroy();
    EXPECT_FALSE(DebugTools::console().hasCommand("td"));
    EXPECT_FALSE(tracked("totalOutputs"));
    EXPECT_FALSE(tracked("totalRenderers"));
    type("td");
    EXPECT_TRUE(consoleSaid("'td' is not a recognized command"));
    EXPECT_FALSE(DisplayObjectRenderer::showDebugInfo);

    // The next editor registers it again, for its own view.
    replaceEditor();
    ASSERT_TRUE(DebugTools::console().hasCommand("td"));
    type("td");
    EXPECT_TRUE(editor->view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);
}

// The real editor in the shell, the console taking typed commands.
class EditorInShellTest : public tw::testing::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        Editor::resetSession();
        ui::setUiLayer(&layer);
        setFileDialogs(&dialogs);
        DisplayObjectRenderer::showDebugInfo = false;
        developerMode = true;
        realEditor = [this] {
            auto screen = createEditorScreen();
            screens.push_back(std::dynamic_pointer_cast<EditorScreenFor<Editor>>(screen));
            return screen;
        };
    }
    void TearDown() override {
        ShellTest::TearDown();
        screens.clear();
        setFileDialogs(nullptr);
        ui::setUiLayer(nullptr);
        Editor::resetSession();
        RendererFactory::reset();
        DisplayObjectRenderer::showDebugInfo = false;
    }
    Editor* shownEditor() const {
        if (screens.empty() || !screens.back()) return nullptr;
        if (shell->currentScreen() != screens.back()) return nullptr;
        return &screens.back()->editor();
    }
    static void type(const std::string& line) { DebugTools::console().enterLine(line); }

    ui::UiLayer layer;
    ScriptedFileDialogs dialogs;
    std::vector<std::shared_ptr<EditorScreenFor<Editor>>> screens;
};

TEST_F(EditorInShellTest, TheEditorsTdGivesWayToThePlaysForATestPlayAndComesBack) {
    start(tw::testing::progressRecord({Player::LEVEL_COMPLETED, Player::LEVEL_NEW}));
    settle();
    EXPECT_FALSE(DebugTools::console().hasCommand("td")) << "the menu has no td";
    shell->fadeToState(Main::EDITOR);
    settle();
    ASSERT_EQ(state(), Main::EDITOR);
    Editor* editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(DebugTools::console().developerMode());
    ASSERT_TRUE(DebugTools::console().hasCommand("td"));
    type("td");
    EXPECT_TRUE(editor->view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);
    type("td");
    EXPECT_FALSE(editor->view()->showBounds);

    // A test play: the play's own td, on the play's view.
    auto level = Levels::getLevel(0);
    ASSERT_TRUE(level);
    ASSERT_TRUE(editor->loadBinaryData(level->bytes(), "level0.lvl")) << editor->status();
    editor->testLevel();
    settle();
    ASSERT_EQ(state(), Main::GAME) << editor->status();
    ASSERT_NE(shell->game(), nullptr);
    ASSERT_NE(shell->game()->view(), nullptr);
    ASSERT_TRUE(DebugTools::console().hasCommand("td")) << "the play registers its own";
    EXPECT_FALSE(consoleSaid("'td' is already a predefined command"));
    type("td");
    EXPECT_TRUE(shell->game()->view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);
    type("td");
    EXPECT_FALSE(shell->game()->view()->showBounds);
    EXPECT_FALSE(DisplayObjectRenderer::showDebugInfo);

    // Back in a new editor, td is the editor's again.
    report(GameEvent::QUIT);
    settle();
    ASSERT_EQ(state(), Main::EDITOR);
    ASSERT_EQ(screens.size(), 2u);
    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(DebugTools::console().hasCommand("td"));
    type("td");
    EXPECT_TRUE(editor->view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);

    // Leaving the editor takes td with it.
    shell->fadeToState(Main::MENU);
    settle();
    ASSERT_EQ(state(), Main::MENU);
    EXPECT_FALSE(DebugTools::console().hasCommand("td"));
    EXPECT_FALSE(tracked("totalOutputs"));
}

}  // namespace
}  // namespace tw::test
