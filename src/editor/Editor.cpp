/*
 * Runs the level editor screen: a paused GameKernel holds the level being built, a camera view
 * shows it, and the HUD's callbacks and the pointer change it. init picks the starting level and
 * wires everything up, update then takes input, runs the kernel and draws the checks' overlay, and
 * destroy hands the undo history to the session. An edit calls beginChange first, which snapshots
 * the level as bytes, then alters the kernel, then calls changed, which marks the level dirty, its
 * checks stale and an autosave due. Loading, undo and redo build a new kernel through createLevel,
 * so tile pointers do not survive them. Callbacks that may run late hold a weak alive_ token and
 * test it first.
 */
#include "editor/Editor.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <system_error>
#include <utility>

#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "debug/DebugTracker.h"
#include "editor/EditorEntry.h"
#include "editor/EditorHud.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "level/ConfigDocuments.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"
#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/store/LocalStore.h"
#include "platform/ui/UiLayer.h"
#include "render/DisplayObjectCameraView.h"
#include "render/DisplayObjectRenderer.h"
#include "render/GameRenderers.h"
#include "render/GridRenderer.h"
#include "ui/DBManager.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Tile.h"

namespace tw {

namespace {

const std::vector<FileFilter> XML_FILTERS = {{"XML", {"*.lxl"}}, {"XML", {"*.xml"}}};
const std::vector<FileFilter> BINARY_FILTERS = {{"Binary", {"*.lvl"}}};

// What outlives one editor screen in this run: the level handed to the last test play
// (reopened when the shell comes back without level bytes) and the undo history, which
// goes on where it stopped when the editor comes back to that level.
struct Session {
    // A copy made by testLevel. init falls back on it when no bytes are passed, and compares the
    // starting level with it to decide whether the history below still applies.
    ByteBufferPtr tested;
    // Filled by destroy and emptied by init, which takes the history over only for the tested
    // level and drops it for another one.
    std::vector<ByteBufferPtr> undo;
    std::vector<ByteBufferPtr> redo;
};

Session& session() {
    // Built on first use, so nothing depends on the order in which static objects are initialised.
    static Session s;
    return s;
}

ByteBufferPtr& testedLevel() {
    return session().tested;
}

// A null on either side means not the same, so two absent levels do not match. Equal pointers
// spare the comparison of the contents.
bool sameBytes(const ByteBufferPtr& a, const ByteBufferPtr& b) {
    return a && b && (a == b || a->bytes() == b->bytes());
}

// "1 error", "2 errors".
std::string counted(int n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Existence alone is not enough: the destructor sets the flag to false before it tears down, while
// alive_ itself still exists, so a callback fired during the teardown is refused too.
bool live(const std::weak_ptr<bool>& alive) {
    auto token = alive.lock();
    return token && *token;
}

// Gives a separate buffer with its own read position, which a reader of the first buffer cannot
// move.
ByteBufferPtr copyOf(const ByteBuffer& bytes) {
    return std::make_shared<ByteBuffer>(bytes.bytes());
}

std::uint32_t cellOf(double pixels) {
    // Left of or above the level is off the grid, not its first column or row.
    const double cell = std::floor(pixels / Editor::TILE_SIZE);
    // Half a tile left of the level floors to -1 and becomes 4294967295. Truncation would have
    // made it 0, and converting a negative double straight to an unsigned type is undefined.
    return cell < 0 ? static_cast<std::uint32_t>(-1) : static_cast<std::uint32_t>(cell);
}

// The wiring's colours: switch links, key links, freeing links, names without a partner.
constexpr std::uint32_t SWITCH_COLOR = 0x66CCFF;
constexpr std::uint32_t KEY_COLOR = 0xFFD040;
constexpr std::uint32_t FREE_COLOR = 0x66FF66;
constexpr std::uint32_t UNMATCHED_COLOR = 0xFF4040;

// Draws a line from the first point towards the second and a filled triangle as its head. The unit
// vector (ux, uy) gives the direction, and (-uy, ux) is the perpendicular that spreads the head.
void drawArrow(Graphics& g, double x1, double y1, double x2, double y2, std::uint32_t color) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    // Points this close have no usable direction, and a length of zero would divide by zero below.
    if (length < 1) return;
    const double ux = dx / length, uy = dy / length;
    // Stop short of the target's centre so the head stays visible on the tile.
    const double tipX = x2 - ux * 8, tipY = y2 - uy * 8;
    g.lineStyle(2, color, 0.9);
    g.moveTo(x1, y1);
    g.lineTo(tipX, tipY);
    g.lineStyle(0, color, 0);
    g.beginFill(color, 0.9);
    g.moveTo(tipX, tipY);
    // The head is 8 long and 8 wide. From (0,0) to (100,0) the tip is (92,0) and the two back
    // corners are (84,4) and (84,-4).
    g.lineTo(tipX - ux * 8 - uy * 4, tipY - uy * 8 + ux * 4);
    g.lineTo(tipX - ux * 8 + uy * 4, tipY - uy * 8 - ux * 4);
    g.lineTo(tipX, tipY);
    g.endFill();
}

}  // namespace

Editor::Editor() = default;

Editor::~Editor() {
    *alive_ = false;
    // destroy returns at once unless init finished, so a level built without that is released by
    // destroyLevel directly.
    if (initialised_) {
        destroy();
    } else {
        destroyLevel();
    }
}

Grid* Editor::grid() const {
    return dynamic_cast<Grid*>(grid_.get());
}

Tile* Editor::previewTile() const {
    return dynamic_cast<Tile*>(previewTile_.get());
}

// The selection is a weak handle. A tile that was destroyed or has left its kernel counts as no
// selection, even if something else still keeps the object alive.
Tile* Editor::selectedTile() const {
    auto model = selectedTile_.lock();
    if (!model || model->isDestroyed() || !model->kernel()) return nullptr;
    return dynamic_cast<Tile*>(model.get());
}

// Returns a reference, so an empty static string stands in while there is no HUD to own one.
const std::string& Editor::status() const {
    static const std::string none;
    return hud_ ? hud_->status() : none;
}

std::filesystem::path Editor::autosavePath() {
    return localStoreRoot() / AUTOSAVE_FILE;
}

void Editor::resetSession() {
    session() = Session{};
}

// ---- Building the screen ----

void Editor::init(ByteBufferPtr levelBytes) {
    // A second call is ignored until destroy has run.
    if (initialised_) return;
    registerGameRenderers();
    createLevel();

    // The starting level is chosen in this order: the bytes passed in, the last tested level, then
    // the autosave on disk. If none can be had, the empty level from createLevel stays.
    ByteBufferPtr start = levelBytes ? levelBytes : testedLevel();
    bool recovered = false;
    if (!start) {
        std::error_code ec;
        if (std::filesystem::exists(autosavePath(), ec)) {
            std::ifstream in(autosavePath(), std::ios::binary);
            std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
            // The autosave's byte arrays draw on the budget again when it is restored.
            const InflateBudget budget;
            if (auto raw = zlibUncompress(data)) {
                start = std::make_shared<ByteBuffer>(std::move(*raw));
                recovered = true;
            }
        }
    }
    // A failed restore may leave part of a level behind, so a new empty one replaces it. recovered
    // is cleared as well, or that empty level would be marked as unsaved work.
    if (start && !restoreBytes(*start)) {
        Debug::error("Failed to load default level.", kernel_->lastError());
        createLevel();
        recovered = false;
    }
    // The history fits only the level it was recorded on. Bytes equal to the tested level bring it
    // back; a different level starts with no undo steps.
    if (!recovered && sameBytes(start, testedLevel())) {
        undo_ = std::move(session().undo);
        redo_ = std::move(session().redo);
    }
    // Cleared in both cases: the vectors were either moved from or belong to another level.
    session().undo.clear();
    session().redo.clear();

    hud_ = std::make_shared<EditorHud>();
    Container::addChild(hud_);
    std::weak_ptr<bool> alive = alive_;
    // Turns a member function into a HUD callback that does nothing once the editor has gone. The
    // closure keeps a plain this pointer, so the token must be tested before the call.
    const auto guarded = [this, alive](void (Editor::*action)()) {
        return [this, alive, action] {
            if (live(alive)) (this->*action)();
        };
    };
    hud_->onNew = guarded(&Editor::newLevel);
    hud_->onLoadXML = guarded(&Editor::loadXML);
    hud_->onLoadBinary = guarded(&Editor::loadBinary);
    hud_->onSaveXML = guarded(&Editor::saveXML);
    hud_->onSaveBinary = guarded(&Editor::saveBinary);
    hud_->onTest = guarded(&Editor::testLevel);
    hud_->onBack = guarded(&Editor::leave);
    hud_->init(*this);

    if (Stage* stage = this->stage()) {
        GameInput::init(*stage, true);
    } else {
        Debug::warn("The editor is not on the stage: no keyboard or pointer input.");
    }
    installDeveloperHooks();
    initialised_ = true;

    if (recovered) {
        // Still unsaved: keep it in the autosave until the designer saves it.
        dirty_ = true;
        setStatus("Recovered the unsaved level from " + autosavePath().string() + ".");
    } else {
        setStatus("Choose a tile in the LIBRARY and click the level to place it.");
    }
    // updateChecks passes its summary on only when there is a HUD, so the first run comes after
    // the HUD has been made.
    updateChecks();
}

void Editor::destroy() {
    if (!initialised_) return;
    // Must come before destroyLevel, because the autosave is written from the live kernel.
    if (dirty_) autosave();
    // Moved out so the history outlives this screen; init takes it back if the same level is
    // opened again.
    session().undo = std::move(undo_);
    session().redo = std::move(redo_);
    undo_.clear();
    redo_.clear();
    removeDeveloperHooks();
    GameInput::destroy();
    if (hud_) {
        hud_->destroy();
        Container::removeChild(*hud_);
        hud_.reset();
    }
    destroyLevel();
    initialised_ = false;
}

// Can be called with nothing built, since each part is tested before it is released. Handles to
// tiles go first, then the view is taken off both the kernel and the display list, and the kernel
// goes last.
void Editor::destroyLevel() {
    selectedTile_.reset();
    if (previewTile_) {
        // A preview waiting off the grid is not in the kernel: destroy it here.
        if (!previewOnGrid_) previewTile_->destroy();
        previewTile_.reset();
    }
    previewOnGrid_ = false;
    grid_.reset();
    if (view_) {
        if (kernel_ && !kernel_->isDestroyed()) kernel_->removeView(view_.get());
        Container::removeChild(*view_);
        view_.reset();
    }
    if (kernel_) {
        if (!kernel_->isDestroyed()) kernel_->destroy();
        kernel_.reset();
    }
    // The overlay draws from the report, so a report that was kept would show the links of a level
    // that is gone. drawOverlay does nothing until a new one is made.
    report_.reset();
    checksStale_ = true;
}

// Replaces the current level with an empty one: new kernel, grid and view. The undo history, dirty
// flag and autosave are left to the callers, which is why they call beginChange before this and
// changed after it.
void Editor::createLevel() {
    // The properties window must not keep showing a tile of the level that goes.
    if (hud_ && hud_->propertiesPopup()) hud_->propertiesPopup()->removeAllProperties();
    destroyLevel();
    kernel_ = std::make_unique<GameKernel>(KERNEL_FPS);
    pugi::xml_document config;
    std::string error;
    // The second half runs only if the document loaded. An empty error therefore means that the
    // kernel's own init failed, and its message is reported instead.
    if (!loadConfigDocument(EDITOR_CONFIG, config, &error) || !kernel_->init(config)) {
        Debug::error("The editor configuration cannot be read:",
                     error.empty() ? kernel_->lastError() : error);
    }
    kernel_->pause();
    grid_ = kernel_->create("grid");
    // The level being built keeps its floor; the void outside the rooms is the game's.
    if (auto* floor = dynamic_cast<GridRenderer*>(grid()->renderer())) floor->keepFloor();
    view_ = std::make_shared<DisplayObjectCameraView>(VIEW_WIDTH, VIEW_HEIGHT);
    view_->setTo(VIEW_X, VIEW_Y);
    view_->setCameraBounds(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    // The view is registered with the kernel and is also a display child; destroyLevel has to undo
    // both.
    kernel_->addView(view_);
    Container::addChild(view_);
    if (hud_) Container::addChild(hud_);  // back on top
    checksStale_ = true;
}

// Reads through a copy, so a buffer shared with the session or the undo history keeps its read
// position. On false the kernel's lastError tells why.
bool Editor::restoreBytes(const ByteBuffer& bytes) {
    ByteBuffer copy(bytes.bytes());
    return kernel_->restoreFromByteArray(copy);
}

void Editor::setStatus(const std::string& text, bool isError) {
    if (hud_) hud_->setStatus(isError ? "ERROR: " + text : text);
}

// ---- Frame ----

void Editor::update() {
    if (!initialised_ || !kernel_) return;
    handleInput();
    // handleInput may call leave, and a listener to that event can destroy the editor, so the
    // kernel is tested again.
    if (!kernel_) return;
    kernel_->update();
    if (Tile* tile = selectedTile()) {
        if (IRenderer* renderer = tile->renderer()) {
            view_->renderBounds(*renderer);
            // Set every frame while the tile is selected; deselectTile switches it off again.
            if (auto* drawn = dynamic_cast<DisplayObjectRenderer*>(renderer)) {
                drawn->showDebug = true;
            }
        }
    }
    // Several edits in one frame cost a single validation here. It comes before drawOverlay so
    // that the links match the tiles as they are now.
    if (checksStale_) updateChecks();
    drawOverlay();
    // applyProperties only sets the flag when it rejects a value; the window is refreshed here,
    // after that call has ended, and shows the restored values.
    if (refreshProperties_ && hud_ && hud_->propertiesPopup()) hud_->propertiesPopup()->refresh();
    refreshProperties_ = false;
    if (hud_) hud_->update();
    // The delay counts from the last autosave, not from the edit. An edit after a long quiet spell
    // is written in the same frame, while further edits wait until the delay has passed again.
    if (autosavePending_ && getTimer() - lastAutosave_ >= AUTOSAVE_DELAY_MS) autosave();
}

// The cell under the pointer in the view's coordinates. Without a view both parts hold the same
// off-grid value that cellOf gives for negative positions.
Editor::Cell Editor::pointerCell() const {
    if (!view_) return {static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    return {cellOf(view_->mouseX()), cellOf(view_->mouseY())};
}

void Editor::handleInput() {
    if (!kernel_ || !hud_) return;
    // Keys typed into the open console must not undo, leave or place anything.
    if (DebugTools::initialized() && DebugTools::console().isOpen()) return;

    // Escape, or F2 that opened the editor, leaves it; a dialog over it takes them first.
    if (!ui::uiLayer().wantsKeyboard() && !fileDialogs().isOpen() && !DBManager::hasDialogBox()) {
        // Both keys are queried before either result is used; a direct || would skip the second
        // query whenever the first is true.
        const bool escape = GameInput::isKeyDownOnce(KeyCode::ESCAPE);
        const bool editorKey = GameInput::isKeyDownOnce(EDITOR_KEY);
        if (escape || editorKey) {
            leave();
            return;
        }
    }

    if (!ui::uiLayer().wantsKeyboard() && GameInput::ctrlKey()) {
        // Letter codes follow one another from A, so Z is A + 25 and Y is A + 24.
        const bool z = GameInput::isKeyDownOnce(KeyCode::A + ('Z' - 'A'));
        const bool y = GameInput::isKeyDownOnce(KeyCode::A + ('Y' - 'A'));
        // Shift is tested before plain Z, otherwise Ctrl+Shift+Z would undo instead of redo.
        if (z && GameInput::shiftKey()) {
            redo();
        } else if (z) {
            undo();
        } else if (y) {
            redo();
        }
        // Undo and redo may have replaced the kernel, the view and the preview, so the pointer is
        // left for the next frame.
        if (z || y) return;
    }

    const bool pressed = GameInput::mouseDownOnce();
    // A click meant for a control (the side panel, the properties window, a file dialog
    // drawn in the game) neither places nor selects.
    const Stage* onStage = stage();
    const double pointerX = onStage ? onStage->pointerX() : GameInput::mouseX();
    const double pointerY = onStage ? onStage->pointerY() : GameInput::mouseY();
    const bool overControls = hud_->containsXY(pointerX, pointerY) ||
                              ui::uiLayer().wantsPointer() || fileDialogs().isOpen();
    const Cell cell = pointerCell();

    if (Tile* preview = previewTile()) {
        // A preview waiting off the grid is tried again every frame; one on the grid is moved only
        // when the pointer's cell differs from its own.
        if (!previewOnGrid_ || preview->column() != cell.column || preview->row() != cell.row) {
            movePreviewTo(cell.column, cell.row);
            view_->sortList = true;
        }
        // Comes after the move, so the tile is placed where the preview was just shown.
        if (pressed && !overControls && previewOnGrid_ && preview->renderer()) placePreviewTile();
        // While a preview exists a click can only place it, not select a tile.
        return;
    }
    if (pressed && !overControls) {
        // Clears the old selection first, so a click on an empty cell simply deselects.
        deselectTile();
        selectTileAt(cell.column, cell.row);
    }
}

// Moves the preview to a cell if the grid accepts it there. A preview on the grid that is refused
// stays in its last accepted cell; one off the grid keeps waiting.
void Editor::movePreviewTo(std::uint32_t column, std::uint32_t row) {
    Tile* preview = previewTile();
    Grid* level = grid();
    if (!preview || !level) return;
    if (previewOnGrid_) {
        if (preview->column() == column && preview->row() == row) return;
        const std::uint32_t oldColumn = preview->column(), oldRow = preview->row();
        // Taken out first, so the grid tests the new cell without the preview in it. The last
        // argument is false because the same model is added again below; tiles that are not coming
        // back are removed with true.
        kernel_->remove(preview, true, false);
        preview->setToGridPos(column, row);
        if (!level->canAddTile(*preview)) preview->setToGridPos(oldColumn, oldRow);
        kernel_->add(previewTile_);
        return;
    }
    // Waiting off the grid: come on as soon as the pointer is over a cell it can take.
    preview->setToGridPos(column, row);
    if (level->canAddTile(*preview)) previewOnGrid_ = kernel_->add(previewTile_);
}

// ---- Placing and selecting ----

void Editor::createPreviewTile(const std::string& classname) {
    // The old preview and the selection are both dropped, so there is not a preview and a selected
    // tile at once.
    killPreviewTile();
    deselectTile();
    if (!kernel_) return;
    ModelPtr model;
    // If creation throws, model stays null and the cast below gives null, so this case ends in the
    // same refusal as a class that is not a tile.
    try {
        model = kernel_->create(classname, std::nullopt, nullptr, false);
    } catch (const std::exception& e) {
        Debug::error("Cannot create a tile of class", classname, ":", e.what());
    }
    auto* tile = dynamic_cast<Tile*>(model.get());
    if (!tile) {
        // A model of another class was not added to the kernel, so it has to be destroyed here.
        if (model) model->destroy();
        setStatus("\"" + classname + "\" cannot be placed.", true);
        return;
    }
    // Never written while it is a preview: saves, snapshots and checks leave it out.
    tile->setSavable(false);
    previewTile_ = model;
    previewOnGrid_ = false;
    // The first cell is the pointer's, and only if the grid accepts it there; otherwise the
    // preview waits off the grid rather than share a cell with a placed tile.
    const Cell cell = pointerCell();
    movePreviewTo(cell.column, cell.row);
    if (view_) view_->sortList = true;
}

void Editor::killPreviewTile() {
    if (!previewTile_) return;
    // Moved to a local first, so previewTile_ is already empty while the removal runs.
    ModelPtr preview = std::move(previewTile_);
    if (previewOnGrid_ && kernel_) {
        kernel_->remove(preview.get(), true, true);
    } else {
        preview->destroy();
    }
    previewOnGrid_ = false;
}

bool Editor::placePreviewTile() {
    Tile* preview = previewTile();
    Grid* level = grid();
    if (!preview || !level || !previewOnGrid_) return false;
    // Read now because the tile is handed over to the level below, and the next preview is made of
    // the same class.
    const std::string classname = preview->classname();
    const std::uint32_t oldColumn = preview->column(), oldRow = preview->row();
    const Cell cell = pointerCell();

    // Out of the kernel for the test of the cell and for the snapshot. If the cell is refused, the
    // preview goes back to its old place and nothing is recorded.
    kernel_->remove(preview, true, false);
    preview->setToGridPos(cell.column, cell.row);
    if (!level->canAddTile(*preview)) {
        preview->setToGridPos(oldColumn, oldRow);
        kernel_->add(previewTile_);
        view_->sortList = true;
        return false;
    }
    // The snapshot is taken with the preview out of the kernel, so the level before the
    // placement is exactly what undo brings back.
    beginChange();
    preview->setSavable(true);
    kernel_->add(previewTile_);
    // The tile now belongs to the level. The handle must be dropped before createPreviewTile runs,
    // because that destroys whatever preview is still held.
    previewTile_.reset();
    previewOnGrid_ = false;
    changed();
    // The pointer is still over the cell just filled, so the new preview waits off the grid if
    // that cell is refused.
    createPreviewTile(classname);
    view_->sortList = true;
    return true;
}

void Editor::deselectTile() {
    if (Tile* tile = selectedTile()) {
        if (auto* drawn = dynamic_cast<DisplayObjectRenderer*>(tile->renderer())) {
            drawn->showDebug = false;
        }
    }
    selectedTile_.reset();
}

void Editor::selectTileAt(std::uint32_t column, std::uint32_t row) {
    Grid* level = grid();
    if (!level) return;
    // A static tile wins over a dynamic one in the same cell. If there is neither, the selection
    // is left as it was.
    Tile* tile = level->getStaticTileAt(column, row);
    if (!tile) tile = level->getDynamicTileAt(column, row);
    if (tile) selectedTile_ = tile->handle();
}

void Editor::killSelectedTile() {
    Tile* tile = selectedTile();
    if (!tile || !kernel_) return;
    // Deselected before removal, while the tile's renderer can still be reached; the snapshot is
    // then taken with the tile still in the level, so undo brings it back.
    deselectTile();
    beginChange();
    kernel_->remove(tile, true, true);
    changed();
}

// Applies new values to a tile as one step that either holds or is rolled back. Returns false,
// with the old values restored, when restoring throws or the grid refuses the new position.
bool Editor::applyProperties(Tile& tile, const Bundle& values, const std::string& property) {
    Grid* level = grid();
    // The tile may come from a level that has since been replaced, so it must belong to the
    // current kernel.
    if (!kernel_ || !level || tile.isDestroyed() || tile.kernel() != kernel_.get()) return false;
    Bundle before;
    tile.save(before);
    // The key names tile and property, such as "property:12:name". pushed is false when this edit
    // joins the undo step of the one before it.
    const bool pushed = beginChange("property:" + std::to_string(tile.id()) + ":" + property);
    // Off the grid while the values change, so a new position is tested like a placement
    // and a switch or door restored while inactive only takes its flag. The tile keeps its
    // place in the kernel's list, and so in the level file.
    tile.deactivate();
    kernel_->deindexModel(&tile);
    bool accepted = true;
    try {
        tile.restore(values);
    } catch (const std::exception& e) {
        Debug::error("Cannot apply the property", property, ":", e.what());
        accepted = false;
    }
    if (accepted && !level->canAddTile(tile)) accepted = false;
    if (!accepted) {
        // Brings back every saved value, including the position, and asks for the window to show
        // them again.
        tile.restore(before);
        refreshProperties_ = true;
        setStatus("The tile cannot stand there: that cell is taken or outside the level.", true);
    }
    // Runs for accepted and refused values alike: the tile is indexed at the position it ended up
    // with before it becomes active again.
    kernel_->indexModel(&tile);
    tile.activate();
    // If a refused edit pushed no snapshot, the top of the history belongs to earlier edits that
    // did succeed and must stay.
    if (accepted) {
        changed();
    } else if (pushed) {
        // Nothing changed: drop the snapshot taken for it.
        undo_.pop_back();
        // If the key stayed, the next edit of this property would be taken for a continuation and
        // get no snapshot of its own.
        coalesceKey_.clear();
    }
    if (view_) view_->sortList = true;
    return accepted;
}

// ---- File operations ----

void Editor::newLevel() {
    // Recorded before the old level is replaced, so undo can bring it back.
    beginChange();
    createLevel();
    changed();
    // Must follow changed, which sets the dirty and autosave flags that this clears. What remains
    // of changed is the stale checks and the withdrawn test confirmation.
    markClean();
    setStatus("New level.");
}

void Editor::loadXML() {
    std::weak_ptr<bool> alive = alive_;
    fileDialogs().openAndLoad(
        "Load level (XML)", XML_FILTERS,
        [this, alive](const FileLoadResult& result) {
            // The dialog may answer after the editor has closed. A cancelled dialog is neither
            // failed nor ok, so the level stays untouched.
            if (!live(alive)) return;
            if (result.outcome == DialogOutcome::Failed) {
                setStatus("Cannot open " + result.path.string() + ": " + result.error, true);
                return;
            }
            if (result.ok()) loadXMLData(result.data, result.path.string());
        },
        LEVEL_MAX_FILE_BYTES);
}

void Editor::loadBinary() {
    std::weak_ptr<bool> alive = alive_;
    fileDialogs().openAndLoad(
        "Load level (binary)", BINARY_FILTERS,
        [this, alive](const FileLoadResult& result) {
            if (!live(alive)) return;
            if (result.outcome == DialogOutcome::Failed) {
                setStatus("Cannot open " + result.path.string() + ": " + result.error, true);
                return;
            }
            if (result.ok()) {
                loadBinaryData(result.data, result.path.string());
            }
        },
        LEVEL_MAX_FILE_BYTES);
}

bool Editor::loadXMLData(const std::vector<std::uint8_t>& data, const std::string& fileName) {
    // Taken before anything is parsed, so the previous level can be undone back to even when the
    // load fails.
    beginChange();
    createLevel();
    pugi::xml_document doc;
    std::string reason;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    bool ok = LevelXml::parse(text, doc, &reason);
    // After a parse error the parser's reason is kept; otherwise the kernel's last error takes its
    // place.
    if (ok) {
        ok = kernel_->restoreFromXML(doc);
        reason = kernel_->lastError();
    }
    return finishLoad(ok, "Failed to load level from xml.", fileName, reason);
}

bool Editor::loadBinaryData(const std::vector<std::uint8_t>& data, const std::string& fileName) {
    beginChange();
    createLevel();
    // Declared outside the if so that one budget covers both the decompression and the restore.
    const InflateBudget budget;
    std::string reason;
    bool ok = false;
    if (auto raw = zlibUncompress(data, &reason)) {
        ByteBuffer buffer(std::move(*raw));
        ok = kernel_->restoreFromByteArray(buffer);
        reason = kernel_->lastError();
    }
    return finishLoad(ok, "Failed to load level from binary.", fileName, reason);
}

// Common end of both loads. A failure also ends with a clean, empty level, and the level from
// before is one undo away.
bool Editor::finishLoad(bool ok, const char* failure, const std::string& fileName,
                        const std::string& reason) {
    if (!ok) {
        Debug::error(failure, fileName, reason);
        // What a half-restored level left behind is dropped: the editor holds an empty one.
        createLevel();
        setStatus("Cannot load " + fileName + ": " + reason, true);
    } else {
        setStatus("Loaded " + fileName + ".");
    }
    changed();
    markClean();
    return ok;
}

// The level without the preview, which is not savable, rewound so a reader starts at the
// beginning. Null means there is nothing to save.
ByteBufferPtr Editor::levelBytes() {
    if (!kernel_) return nullptr;
    ByteBufferPtr bytes = kernel_->saveAsByteArray();
    if (bytes) bytes->setPosition(0);
    return bytes;
}

// Both forms are saved the same way: the designer picks the file, and the status line says
// where it went or why it could not be written.
void Editor::saveThroughDialog(const std::string& title, std::vector<std::uint8_t> data,
                               const std::string& defaultName,
                               const std::vector<FileFilter>& filters) {
    std::weak_ptr<bool> alive = alive_;
    fileDialogs().saveData(
        title, std::move(data), defaultName, filters, [this, alive](const DialogResult& result) {
            if (!live(alive)) return;
            // A cancelled dialog matches neither branch, so the level keeps its unsaved mark and
            // its autosave.
            if (result.chosen()) {
                markClean();
                setStatus("Saved " + result.path.string() + ".");
            } else if (result.outcome == DialogOutcome::Failed) {
                setStatus("Cannot save " + result.path.string() + ": " + result.error, true);
            }
        });
}

void Editor::saveXML() {
    if (!kernel_) return;
    auto doc = kernel_->saveAsXML();
    if (!doc) {
        setStatus("Nothing to save: the level is empty.", true);
        return;
    }
    const std::string text = LevelXml::toText(*doc);
    saveThroughDialog("Save level (XML)", std::vector<std::uint8_t>(text.begin(), text.end()),
                      "level.lxl", XML_FILTERS);
}

void Editor::saveBinary() {
    ByteBufferPtr bytes = levelBytes();
    if (!bytes) {
        setStatus("Nothing to save: the level is empty.", true);
        return;
    }
    // Compressed in the same way as the autosave; loadBinaryData expects this form.
    saveThroughDialog("Save level (binary)", zlibCompress(bytes->bytes()), "level.lvl",
                      BINARY_FILTERS);
}

void Editor::testLevel() {
    ByteBufferPtr bytes = levelBytes();
    if (!bytes) {
        setStatus("Nothing to test: the level is empty.", true);
        return;
    }
    const LevelReport& checks = report();
    const bool noCharacter =
        std::any_of(checks.findings.begin(), checks.findings.end(),
                    [](const LevelFinding& f) { return f.check == "no-character"; });
    if (noCharacter) {
        // A play without a character cannot start, and so could not come back here.
        hud_->showChecksWindow();
        setStatus("Cannot test: the level has no character.", true);
        return;
    }
    // The first press only warns and sets the flag, the second plays. changed clears the flag, so
    // an edit in between brings the warning back.
    if (checks.hasErrors() && !testConfirmed_) {
        testConfirmed_ = true;
        hud_->showChecksWindow();
        setStatus("The level has " + counted(checks.errorCount(), "error") +
                      ". Press TEST LEVEL again to play it anyway.",
                  true);
        return;
    }
    testConfirmed_ = false;
    // Kept for the way back, and on disk in case the play never returns.
    testedLevel() = copyOf(*bytes);
    if (dirty_) autosave();
    auto params = std::make_shared<EventParams>();
    // The listener gets the original buffer, while the session holds its own copy, so reading this
    // one does not disturb the way back.
    params->set("levelBytes", bytes);
    GameEvent event{std::string(GameEvent::TEST), params};
    dispatchEvent(event);
}

void Editor::leave() {
    // Shared by the direct exits and the dialog's answer; only the latter can come late, so only
    // there is the token tested.
    auto reportBack = [this] {
        GameEvent event{std::string(GameEvent::BACK)};
        dispatchEvent(event);
    };
    if (!dirty_) {
        reportBack();
        return;
    }
    // Kept now, whatever the answer: leaving loses nothing.
    autosave();
    std::weak_ptr<bool> alive = alive_;
    auto asked = DBManager::showYesNo(
        LEAVE_TITLE, LEAVE_TEXT,
        [this, alive, reportBack] {
            if (live(alive)) reportBack();
        },
        [] {});
    // With no dialog to answer, the editor leaves at once; the autosave has already been
    // attempted.
    if (!asked) reportBack();
}

// ---- Undo, autosave, checks ----

bool Editor::beginChange(const std::string& coalesceKey) {
    // Records the level as it is before an edit and tells whether a snapshot was pushed, which
    // applyProperties needs for its rollback.
    if (!kernel_) return false;
    // Edits of one property of one tile in a row (typing a name) make one undo step.
    if (!coalesceKey.empty() && coalesceKey == coalesceKey_ && !undo_.empty()) return false;
    // Typing three letters into a name gives the same key three times: the first call pushes, the
    // next two return above. A change without a key overwrites it and so ends the run.
    coalesceKey_ = coalesceKey;
    // May push null when the level is empty; restoreSnapshot takes null to mean an empty level.
    undo_.push_back(levelBytes());
    if (undo_.size() > MAX_UNDO) undo_.erase(undo_.begin());
    // A new edit starts another branch, so the undone steps no longer lead anywhere.
    redo_.clear();
    return true;
}

void Editor::changed() {
    dirty_ = true;
    autosavePending_ = true;
    checksStale_ = true;
    testConfirmed_ = false;
}

void Editor::markClean() {
    dirty_ = false;
    autosavePending_ = false;
    std::error_code ec;
    // Without this, the next start with no other level would recover work that was already saved
    // or dropped. A missing file is no error here.
    std::filesystem::remove(autosavePath(), ec);
}

void Editor::restoreSnapshot(const ByteBufferPtr& snapshot) {
    // Read before createLevel, which destroys the preview; a new one of the same class is made
    // once the level is back.
    const std::string previewClass = previewTile() ? previewTile()->classname() : "";
    createLevel();
    if (snapshot && !restoreBytes(*snapshot)) {
        Debug::error("Failed to restore the level from the undo history.", kernel_->lastError());
    }
    if (!previewClass.empty()) createPreviewTile(previewClass);
    // The next property edit must take a snapshot of its own rather than join a step from before
    // the undo.
    coalesceKey_.clear();
    changed();
}

bool Editor::undo() {
    if (undo_.empty() || !kernel_) return false;
    // The current level goes to the redo list before it is replaced. restoreSnapshot touches
    // neither list.
    redo_.push_back(levelBytes());
    ByteBufferPtr snapshot = undo_.back();
    undo_.pop_back();
    restoreSnapshot(snapshot);
    setStatus("Undone.");
    return true;
}

bool Editor::redo() {
    if (redo_.empty() || !kernel_) return false;
    // Pushed directly, because beginChange would clear the redo list being walked.
    undo_.push_back(levelBytes());
    ByteBufferPtr snapshot = redo_.back();
    redo_.pop_back();
    restoreSnapshot(snapshot);
    setStatus("Redone.");
    return true;
}

void Editor::autosave() {
    // Flag and time are set before writing, so a write that fails is not repeated every frame but
    // waits for the next change. dirty_ stays set: an autosave does not count as saving.
    autosavePending_ = false;
    lastAutosave_ = getTimer();
    std::error_code ec;
    ByteBufferPtr bytes = levelBytes();
    if (!bytes) {
        // An empty level leaves no file, or an older autosave would be recovered in its place.
        std::filesystem::remove(autosavePath(), ec);
        return;
    }
    std::filesystem::create_directories(autosavePath().parent_path(), ec);
    const std::string error = writeFileAtomically(autosavePath(), zlibCompress(bytes->bytes()));
    if (!error.empty()) Debug::warn("The level cannot be autosaved:", error);
}

// Brings the checks up to date first if needed. The reference holds only until the report is next
// rebuilt or the level is destroyed.
const LevelReport& Editor::report() {
    if (checksStale_ || !report_) updateChecks();
    return *report_;
}

void Editor::updateChecks() {
    checksStale_ = false;
    if (!kernel_) {
        // An empty report rather than none, so report() can always dereference it.
        report_ = LevelReport{};
        return;
    }
    report_ = LevelValidator::validateKernel(*kernel_);
    if (!hud_) return;
    std::string summary;
    if (report_->tiles.empty()) {
        summary = "CHECKS: the level is empty";
    } else if (report_->findings.empty()) {
        summary = "CHECKS: no problems found";
    } else {
        const auto lines = report_->lines();
        // One error and two warnings read "CHECKS: 1 error, 2 warnings. " followed by the first
        // line of the report.
        summary = "CHECKS: " + counted(report_->errorCount(), "error") + ", " +
                  counted(report_->warningCount(), "warning") + ". " + lines.front();
    }
    hud_->setChecks(summary, report_->lines());
}

void Editor::drawOverlay() {
    if (!view_ || !report_) return;
    Graphics& g = view_->graphics();
    const auto& tiles = report_->tiles;
    // Links and unpartnered names hold indices into the tiles of the same report, so the two must
    // not be mixed between reports.
    const auto centre = [&](int index, double& x, double& y) {
        const LevelTileInfo& t = tiles[static_cast<std::size_t>(index)];
        // A tile two cells wide in column 3 has its centre at 4 tile sizes; one cell wide, at 3.5.
        // Dividing by 2.0 keeps that half.
        x = (t.column + t.width / 2.0) * TILE_SIZE;
        y = (t.row + t.height / 2.0) * TILE_SIZE;
    };
    for (const LevelLink& link : report_->links) {
        double x1, y1, x2, y2;
        centre(link.from, x1, y1);
        centre(link.to, x2, y2);
        const std::uint32_t color = link.kind == LinkKind::SwitchToTriggerable ? SWITCH_COLOR
                                    : link.kind == LinkKind::KeyToLockedDoor   ? KEY_COLOR
                                                                               : FREE_COLOR;
        drawArrow(g, x1, y1, x2, y2, color);
    }
    for (int index : report_->unpartnered) {
        double x, y;
        centre(index, x, y);
        g.lineStyle(2, UNMATCHED_COLOR, 0.9);
        // Half a tile less 2 pixels, so the 2 pixel wide line stays inside the cell.
        g.drawCircle(x, y, TILE_SIZE / 2.0 - 2);
        g.moveTo(x - 5, y - 5);
        g.lineTo(x + 5, y + 5);
        g.moveTo(x + 5, y - 5);
        g.lineTo(x - 5, y + 5);
    }
}

// ---- Developer hooks ----

void Editor::installDeveloperHooks() {
    // Leaves tracked_ null, by which removeDeveloperHooks knows there is nothing to undo.
    if (!DebugTools::initialized()) return;
    // The tracker holds only weak references, so this member keeps the watched values alive.
    tracked_ = std::make_shared<TrackableValues>("[object Editor]");
    GameKernel* kernel = kernel_.get();
    std::weak_ptr<bool> alive = alive_;
    tracked_
        ->add("totalOutputs",
              [this, alive] {
                  // kernel_ is looked up at each reading because createLevel replaces it. Without
                  // an editor or a kernel the value reads 0.
                  const bool ok = live(alive) && kernel_;
                  return ConsoleValue(ok ? double(kernel_->ioManager()->totalOutputs()) : 0.0);
              })
        .add("totalRenderers", [this, alive] {
            const bool ok = live(alive) && kernel_;
            return ConsoleValue(ok ? double(kernel_->renderManager()->totalRenderers()) : 0.0);
        });
    (void)kernel;
    auto& tracker = DebugTools::tracker();
    // Must follow the add calls: tracking a property the object does not have throws.
    tracker.track(tracked_, "totalOutputs");
    tracker.track(tracked_, "totalRenderers");
    DebugTools::console().addCommand("td",
                                     [this, alive] {
                                         if (live(alive) && view_) view_->toggleDebugDrawing();
                                     },
                                     {.autoClose = true});
}

void Editor::removeDeveloperHooks() {
    if (!tracked_) return;
    if (DebugTools::initialized()) {
        // Entries are found by the object's address, so they are removed before tracked_ is
        // released.
        DebugTools::tracker().stopTracking(tracked_.get(), "totalOutputs");
        DebugTools::tracker().stopTracking(tracked_.get(), "totalRenderers");
        DebugTools::console().removeCommand("td");
    }
    tracked_.reset();
}

}  // namespace tw
