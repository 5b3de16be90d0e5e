// An editor on a stage, on a manual clock, with scripted file dialogs and the user's data
// folder in a temporary folder. Pointer helpers work in cells of the level.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/EditorHud.h"
#include "engine/Caller.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/dialogs/ScriptedFileDialogs.h"
#include "platform/display/Stage.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiLayer.h"
#include "render/DisplayObjectRenderer.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/RendererFactory.h"
#include "world/Tile.h"
#include "world/WorldSound.h"
#include "ScratchStores.h"

namespace tw::test {

// Process-wide state that the editor reads (clock, UI layer, file dialogs, sound listener, input,
// tweens) is installed in SetUp and put back in TearDown, so one test leaves nothing for the next.
// Tests then drive the editor through the pointer and key helpers, which run frames themselves.
class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        Caller::reset();
        Tween::killAll();
        GameInput::reset();
        WorldSound::setListener([](const std::string&, double) {});
        ui::setUiLayer(&layer);
        folder.install();
        setFileDialogs(&dialogs);
        // The session outlives an editor: one made without bytes can reopen the previous level.
        // Clearing it before makeEditor gives the test an empty level.
        Editor::resetSession();
        editor = makeEditor();
    }

    void TearDown() override {
        if (editor) {
            editor->destroy();
            stage->removeChild(*editor);
            editor.reset();
        }
        // The dialogs, layer and clock are members of this fixture and die with it, so the global
        // pointers to them are cleared here, after the editor that used them has gone.
        setFileDialogs(nullptr);
        ui::setUiLayer(nullptr);
        Editor::resetSession();
        Tween::killAll();
        Caller::reset();
        RendererFactory::reset();
        GameInput::reset();
        WorldSound::setListener({});
        DisplayObjectRenderer::showDebugInfo = false;
        setProcessClock(nullptr);
    }

    // Puts the editor on the stage and attaches the TEST listener before init runs, so nothing
    // sent from init on is missed. The listener captures this fixture.
    std::shared_ptr<Editor> makeEditor(ByteBufferPtr bytes = nullptr) {
        auto made = std::make_shared<Editor>();
        stage->addChild(made);
        made->addEventListener(std::string(GameEvent::TEST), [this](Event& event) {
            if (auto* report = event.as<GameEvent>())
                tested = report->params().getBytes("levelBytes");
        });
        made->init(std::move(bytes));
        return made;
    }

    // Needs a live editor. Listeners a test added to the old one are not carried over; the new one
    // has just the TEST listener from makeEditor.
    void replaceEditor(ByteBufferPtr bytes = nullptr) {
        editor->destroy();
        stage->removeChild(*editor);
        editor = makeEditor(std::move(bytes));
    }

    // One displayed frame.
    void frame(std::uint64_t ms = 20) {
        // Time moves first, so both the frame listeners and the editor's update see the new time.
        clock.advance(ms);
        enterFrame().dispatch();
        editor->update();
    }

    // The centre of a 30-pixel cell: column 4 gives VIEW_X + 135.
    static double stageX(std::uint32_t column) { return Editor::VIEW_X + column * 30.0 + 15; }
    static double stageY(std::uint32_t row) { return Editor::VIEW_Y + row * 30.0 + 15; }

    void pointAtStage(double x, double y) {
        stage->pointerMove(x, y);
        frame();
    }
    void pointAt(std::uint32_t column, std::uint32_t row) {
        pointAtStage(stageX(column), stageY(row));
    }
    // A frame runs with the button down and another after its release, so one click takes 40 ms of
    // clock time.
    void clickAtStage(double x, double y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        frame();
        stage->pointerUp(x, y);
        frame();
    }
    void click(std::uint32_t column, std::uint32_t row) {
        clickAtStage(stageX(column), stageY(row));
    }

    void pressKey(std::uint32_t code) {
        GameInput::handleKeyDown(code);
        frame();
        GameInput::handleKeyUp(code);
    }
    // Takes a capital letter: 'Z' is 25 past 'A', so the code is KeyCode::A + 25. Control stays
    // down through the frame in which the letter is read.
    void pressCtrl(char letter) {
        GameInput::handleKeyDown(KeyCode::CONTROL);
        pressKey(KeyCode::A + static_cast<std::uint32_t>(letter - 'A'));
        GameInput::handleKeyUp(KeyCode::CONTROL);
    }

    // The saved tiles of the level (the preview is never among them).
    BundleList records() {
        // Saves the kernel first so the records match the tiles as they are now. A missing list
        // comes back as an empty one.
        BundleList out;
        editor->kernel()->save();
        if (const auto* saves = editor->kernel()->saveManager()->saves()) out = *saves;
        return out;
    }
    int countTiles(const std::string& classname) {
        int n = 0;
        for (const auto& record : records()) {
            n += record->getUtfString("classname").value_or("") == classname;
        }
        return n;
    }
    // Also returns the preview when it stands on the grid in that cell, so compare with
    // previewTile() to tell a stamped tile from it.
    Tile* staticAt(std::uint32_t c, std::uint32_t r) {
        return editor->grid()->getStaticTileAt(c, r);
    }

    std::filesystem::path file(const std::string& name) const { return folder.path() / name; }
    static std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // Answers the open dialog request, then lets the answer arrive.
    void answer(const std::filesystem::path& path) {
        dialogs.respond({DialogOutcome::Chosen, path, {}});
        frame();
    }

    ManualClock clock{10000};
    ui::UiLayer layer;
    TemporaryStoreFolder folder;
    ScriptedFileDialogs dialogs;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<Editor> editor;
    ByteBufferPtr tested;
};

}  // namespace tw::test
