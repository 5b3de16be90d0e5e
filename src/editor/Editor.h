// Editor: the level editor screen. It holds the level being built in a paused game kernel
// (the same classes and prototypes as a play, a grid and a camera view, so tiles draw but
// never move), turns pointer input into stamping and selecting tiles, edits the selected
// tile's saved properties, runs the file operations (new, load and save in the XML and the
// zlib-compressed binary form) and hands the level to the shell for a test play by
// dispatching a GameEvent TEST with the uncompressed level bytes.
//
// Placing mode: a library choice creates a preview tile, an ordinary model of the kernel
// that follows the pointer. It only ever stands on cells the grid accepts, so it never
// shares a cell with a placed tile; while the pointer is over a cell it cannot take, the
// preview waits off the grid. A click on a free cell places it and a new preview of the same
// class follows, so one choice stamps any number of tiles. Selecting mode: a click selects
// the tile in the cell, the static one first.
//
// Beyond that the editor keeps an undo history of whole-level snapshots (placing, deleting,
// property edits, new and load; Ctrl+Z and Ctrl+Y), draws the name-based wiring over the
// level and checks the level as it changes (LevelValidator), keeps the level tested last
// for the return from the test play, and writes an unsaved level to an autosave file in the
// user's data folder, from which a later editor session recovers it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "engine/Model.h"
#include "platform/ByteBuffer.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/display/Container.h"
#include "world/LevelValidator.h"
#include "world/PlayField.h"

namespace tw {

class DisplayObjectCameraView;
class EditorHud;
class GameKernel;
class Grid;
class Tile;
class TrackableValues;

class Editor : public Sprite {
  public:
    static constexpr unsigned KERNEL_FPS = 10;
    // The camera view's rectangle, in stage pixels, and one cell, in view pixels.
    static constexpr double VIEW_X = PlayField::VIEW_STAGE_X;
    static constexpr double VIEW_Y = PlayField::VIEW_STAGE_Y;
    static constexpr double VIEW_WIDTH = PlayField::VIEW_WIDTH;
    static constexpr double VIEW_HEIGHT = PlayField::VIEW_HEIGHT;
    static constexpr double TILE_SIZE = PlayField::CELL_PIXELS;
    static constexpr std::size_t MAX_UNDO = 200;
    // An unsaved change is written to the autosave file at most this often.
    static constexpr std::uint64_t AUTOSAVE_DELAY_MS = 1000;
    static constexpr const char* AUTOSAVE_FILE = "editor-autosave.lvl";

    Editor();
    ~Editor() override;

    // Builds the screen once, with the level bytes the shell holds (uncompressed binary),
    // if any. Without them the editor reopens the level it last handed to a test play in
    // this run, else the autosave of an unsaved level, else an empty level. Put the editor on
    // the stage first: keyboard and pointer input listen there.
    void init(ByteBufferPtr levelBytes = nullptr);
    // Once per displayed frame.
    void update();
    void destroy();
    bool initialised() const { return initialised_; }

    void createPreviewTile(const std::string& classname);
    void killPreviewTile();
    // True when the preview was placed (and a new one follows).
    bool placePreviewTile();
    void deselectTile();
    void killSelectedTile();
    void handleInput();
    // Selects the tile in a cell, the static one first; an empty cell selects nothing.
    void selectTileAt(std::uint32_t column, std::uint32_t row);

    Tile* previewTile() const;
    Tile* selectedTile() const;
    // Whether the preview stands on the grid (it waits off it over a cell it cannot take).
    bool previewOnGrid() const { return previewOnGrid_; }

    // The side panel's actions.
    void newLevel();
    void loadXML();
    void loadBinary();
    void saveXML();
    void saveBinary();
    void testLevel();
    // Back to the main menu (BACK TO MENU, Escape, F2): at once for a saved level; with
    // unsaved changes, after a question, the changes kept in the autosave for next time.
    void leave();
    static constexpr const char* LEAVE_TITLE = "LEAVE THE EDITOR?";
    static constexpr const char* LEAVE_TEXT =
        "This level has unsaved changes. The editor keeps them for next time.";
    // What the dialogs hand over once a file is read; false when it failed (the reason is
    // logged and shown in the status line, and the editor holds an empty level).
    bool loadXMLData(const std::vector<std::uint8_t>& data, const std::string& fileName = {});
    bool loadBinaryData(const std::vector<std::uint8_t>& data, const std::string& fileName = {});
    // Restores the edited values into the tile; a position the grid refuses is undone.
    bool applyProperties(Tile& tile, const Bundle& values, const std::string& property = {});

    bool undo();
    bool redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    // The level's uncompressed binary form without the preview; null for an empty level.
    ByteBufferPtr levelBytes();
    // The checks of the level as it stands (updated after every change).
    const LevelReport& report();
    // Unsaved changes since the last new, load or save.
    bool dirty() const { return dirty_; }
    const std::string& status() const;

    GameKernel* kernel() const { return kernel_.get(); }
    Grid* grid() const;
    DisplayObjectCameraView* view() const { return view_.get(); }
    EditorHud* hud() const { return hud_.get(); }

    // The cell under the pointer; absent when the pointer is left of or above the level.
    struct Cell {
        std::uint32_t column = 0;
        std::uint32_t row = 0;
    };
    Cell pointerCell() const;

    // The autosave file in the user's data folder.
    static std::filesystem::path autosavePath();
    // Forgets the level kept for the return from a test play (tests start clean).
    static void resetSession();

    std::string className() const override { return "Editor"; }

  private:
    void saveThroughDialog(const std::string& title, std::vector<std::uint8_t> data,
                           const std::string& defaultName, const std::vector<FileFilter>& filters);
    void createLevel();
    void destroyLevel();
    bool restoreBytes(const ByteBuffer& bytes);
    // The end of either load: an empty level and the reason when it failed, the file's
    // name when it worked, and nothing for undo or the autosave to keep either way.
    bool finishLoad(bool ok, const char* failure, const std::string& fileName,
                    const std::string& reason);
    void setStatus(const std::string& text, bool isError = false);
    // Takes the preview off the grid, moves it, and puts it back where the grid accepts it.
    void movePreviewTo(std::uint32_t column, std::uint32_t row);
    // Undo bookkeeping: the level as it was before a change; false when the change joins
    // the step before it.
    bool beginChange(const std::string& coalesceKey = {});
    void changed();
    // Saved, new or just loaded: nothing for the autosave to keep.
    void markClean();
    void restoreSnapshot(const ByteBufferPtr& snapshot);
    void autosave();
    void drawOverlay();
    void updateChecks();
    void installDeveloperHooks();
    void removeDeveloperHooks();

    std::unique_ptr<GameKernel> kernel_;
    ModelPtr grid_;
    std::shared_ptr<DisplayObjectCameraView> view_;
    std::shared_ptr<EditorHud> hud_;
    ModelPtr previewTile_;
    bool previewOnGrid_ = false;
    ModelRef selectedTile_;
    bool initialised_ = false;

    std::vector<ByteBufferPtr> undo_;
    std::vector<ByteBufferPtr> redo_;
    std::string coalesceKey_;
    bool dirty_ = false;
    bool autosavePending_ = false;
    std::uint64_t lastAutosave_ = 0;
    bool checksStale_ = true;
    std::optional<LevelReport> report_;
    bool refreshProperties_ = false;
    bool testConfirmed_ = false;
    std::shared_ptr<TrackableValues> tracked_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
