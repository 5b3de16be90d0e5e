/*
 * Drives a whole editor through clicks, keys and scripted file dialogs, and checks what comes out:
 * tiles on the grid, saved records, status text, files and events. Many tests start from one small
 * level given as XML, others stamp tiles by choosing a class for the preview and clicking cells.
 * Input and dialog answers take effect when a frame runs, so a frame stands between an action and
 * its check wherever a helper has not already run one. Parameterised suites repeat the same steps
 * for both file forms and for several unreadable files, and a derived fixture adds the dialog
 * manager for leaving the editor.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "EditorFixture.h"
#include "editor/EditorEntry.h"
#include "editor/EditorPropertiesWindow.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"
#include "platform/system/Random.h"
#include "platform/ui/UiLayer.h"
#include "render/DisplayObjectCameraView.h"
#include "render/GridRenderer.h"
#include "ui/DBManager.h"
#include "world/FixedTiles.h"
#include "world/Levels.h"
#include "world/Switches.h"

#include <algorithm>
#include <set>

namespace tw::test {
namespace {

using EditorTest = EditorFixture;

// The plate and the dog share cell (4, 4), one as a static and one as a dynamic tile, and the
// plate and the door share the name "gate", which links them. The tests rely on these cells, on
// the door starting with rotation 1 and isAnd false, and on the order of the records: the door is
// index 2.
const char* PLATE_UNDER_DOG = R"(<models>
  <model><utfString name="classname">pressurePlate</utfString><utfString name="targetname">gate</utfString>
    <double name="x">4</double><double name="y">4</double></model>
  <model><utfString name="classname">dog</utfString><utfString name="targetname">start</utfString>
    <double name="x">4</double><double name="y">4</double></model>
  <model><utfString name="classname">door</utfString><utfString name="targetname">gate</utfString>
    <double name="x">6</double><double name="y">4</double><double name="rotation">1</double>
    <bool name="isAnd">false</bool></model>
  <model><utfString name="classname">collectible</utfString><double name="x">8</double>
    <double name="y">2</double><int name="frame">3</int></model>
</models>)";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The list is compared whole and in alphabetical order, so a class added to the library needs its
// entry here at the right place.
TEST_F(EditorTest, LibraryOffersTheConcreteTileClassesInOrder) {
    const std::vector<std::string> expected = {
        "bars",        "bigKid",     "brokenWire",    "bullMonster",  "collectible",
        "dog",         "door",       "floorSpikes",   "genieMonster", "ghostMonster",
        "girlKid",     "heavyKid",   "hole",          "key",          "lockedDoor",
        "monsterWall", "nerdKid",    "patrolMonster", "powerSource",  "pressurePlate",
        "pushBlock",   "soundAlarm", "soundTrigger",  "spikes",       "tunnel",
        "tutorial",    "wall",       "wire"};
    EXPECT_EQ(editor->hud()->library()->items(), expected);
}

TEST_F(EditorTest, OneChoiceStampsAnyNumberOfTilesAndThePreviewFollows) {
    pointAt(0, 0);
    editor->createPreviewTile("wall");
    const std::vector<std::pair<int, int>> cells = {{1, 1}, {2, 1}, {5, 7}, {21, 16}, {0, 16}};
    for (const auto& [c, r] : cells) click(c, r);
    EXPECT_EQ(countTiles("wall"), 5);
    for (const auto& [c, r] : cells) {
        ASSERT_NE(staticAt(c, r), nullptr);
        // The grid holds the preview as well as placed tiles. Finding something other than the
        // preview in the cell shows that the click left a tile of its own there and did not just
        // park the preview.
        EXPECT_NE(staticAt(c, r), editor->previewTile()) << c << "," << r;
    }
    ASSERT_NE(editor->previewTile(), nullptr);
    pointAt(9, 3);
    EXPECT_EQ(editor->previewTile()->column(), 9u);
    EXPECT_EQ(editor->previewTile()->row(), 3u);
    EXPECT_EQ(editor->hud()->classText(), "C: wall");
    EXPECT_EQ(editor->hud()->columnText(), "X: 9");
    EXPECT_EQ(editor->hud()->rowText(), "Y: 3");
}

TEST_F(EditorTest, ALevelWithMoreTilesThanTheGridHoldsIsRefusedAtOnceWithWhy) {
    // Every wall in one cell: a file of this kind once took the editor 38 s and stalled it.
    std::string xml = "<models>";
    for (int i = 0; i < 20000; ++i) {
        xml +=
            "<model><utfString name=\"classname\">wall</utfString>"
            "<double name=\"x\">3</double><double name=\"y\">3</double></model>";
    }
    xml += "</models>";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(editor->loadXMLData(bytesOf(xml), "walls.lxl"));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Real time, not the manual clock, because the point is how long the refusal takes on the
    // machine.
    EXPECT_LT(seconds, 2.0);
    EXPECT_NE(editor->status().find("walls.lxl"), std::string::npos) << editor->status();
    EXPECT_NE(editor->status().find("20000 records"), std::string::npos) << editor->status();
    // The file is refused whole: not even the one wall that would fit in the cell is left behind.
    EXPECT_TRUE(editor->kernel()->find("wall").empty());
}

TEST_F(EditorTest, ALoadedLevelKeepsItsFloorOutsideTheRooms) {
    // Level 6 writes only the walls round its rooms: the game shows a void outside them,
    // the editor the floor a designer builds on.
    auto level = Levels::getLevel(5);
    ASSERT_TRUE(level);
    ASSERT_TRUE(editor->loadBinaryData(level->bytes(), "level05.lvl")) << editor->status();
    frame();
    auto* floor = dynamic_cast<GridRenderer*>(editor->grid()->renderer());
    ASSERT_NE(floor, nullptr);
    // The mask says something about the drawn floor only once the floor has been painted, which is
    // why a frame runs before this.
    ASSERT_TRUE(floor->painted());
    const auto& drawn = floor->voidMask();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 0);
    // Computes the void from the grid itself, apart from what was drawn. Without a count above
    // zero here, the zero above would hold for a level that has no void at all and would prove
    // nothing.
    const auto outside = GridRenderer::findVoid(*editor->grid());
    EXPECT_GT(std::count(outside.begin(), outside.end(), true), 0)
        << "the level has cells a play would show as void";
}

TEST_F(EditorTest, TheKernelIsPausedSoNothingMoves) {
    for (const auto& [classname, column] : std::vector<std::pair<std::string, int>>{
             {"patrolMonster", 5}, {"bullMonster", 9}, {"dog", 7}}) {
        pointAt(column, 5);
        editor->createPreviewTile(classname);
        click(column, 5);
    }
    editor->killPreviewTile();
    // 150 frames of 20 ms are 3 seconds of game time. The preview is removed first, so the tiles
    // found afterwards are the stamped ones.
    for (int i = 0; i < 150; ++i) frame();
    for (int column : {5, 7, 9}) {
        Tile* tile = editor->grid()->getDynamicTileAt(column, 5);
        ASSERT_NE(tile, nullptr) << column;
        EXPECT_EQ(tile->column(), static_cast<std::uint32_t>(column));
    }
}

TEST_F(EditorTest, AnOccupiedCellRefusesThePreviewAndKeepsItsTile) {
    pointAt(3, 3);
    editor->createPreviewTile("wall");
    click(3, 3);
    Tile* placed = staticAt(3, 3);
    ASSERT_NE(placed, nullptr);
    // Gives the preview a free cell to stand on before the click goes back to the wall. When (3,
    // 3) refuses it, it stays on (4, 3), which the last checks look for.
    pointAt(4, 3);
    click(3, 3);  // back onto the placed wall
    EXPECT_EQ(countTiles("wall"), 1);
    // The same pointer, not just the same class: the wall was neither replaced nor made anew.
    EXPECT_EQ(staticAt(3, 3), placed);
    ASSERT_NE(editor->previewTile(), nullptr) << "still placing";
    EXPECT_EQ(editor->previewTile()->column(), 4u);
    EXPECT_EQ(staticAt(4, 3), editor->previewTile());
}

// The block is a dynamic tile and the wall a static one, yet the block still keeps the wall out of
// its cell. A preview with no earlier cell to stay on is held off the grid until the pointer
// reaches a free one.
TEST_F(EditorTest, ANewPreviewOverAnOccupiedCellWaitsOffTheGrid) {
    pointAt(0, 0);
    editor->createPreviewTile("pushBlock");
    click(0, 0);
    Tile* placed = editor->grid()->getDynamicTileAt(0, 0);
    ASSERT_NE(placed, nullptr);
    // The next preview starts over the placed block and a chosen class starts at the pointer.
    editor->createPreviewTile("wall");
    EXPECT_FALSE(editor->previewOnGrid());
    EXPECT_EQ(editor->grid()->getDynamicTileAt(0, 0), placed);
    EXPECT_EQ(staticAt(0, 0), nullptr);
    click(0, 0);
    EXPECT_EQ(countTiles("wall"), 0) << "nothing placed where the block stands";
    pointAt(1, 0);
    EXPECT_TRUE(editor->previewOnGrid());
    EXPECT_EQ(editor->grid()->getDynamicTileAt(0, 0), placed);
}

TEST_F(EditorTest, ThePointerOffTheLevelLeavesThePreviewOnItsLastCell) {
    pointAt(2, 5);
    editor->createPreviewTile("key");
    // One point beyond each side of the level: left, above, right and below. The other coordinate
    // stays in line with cell (2, 5), so just one axis is out of range at a time.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{Editor::VIEW_X - 10, stageY(5)},
                                                              {stageX(2), Editor::VIEW_Y - 5},
                                                              {Editor::VIEW_X + 700, stageY(5)},
                                                              {stageX(2), Editor::VIEW_Y + 520}}) {
        pointAtStage(x, y);
        EXPECT_EQ(editor->previewTile()->column(), 2u) << x << "," << y;
        EXPECT_EQ(editor->previewTile()->row(), 5u) << x << "," << y;
    }
    EXPECT_EQ(staticAt(2, 5), editor->previewTile());
}

// Both uses of a click are tried: without a preview a click on the level selects, with one it
// stamps. Neither may happen when the pointer is over the panel or the window.
TEST_F(EditorTest, ClicksOnThePanelOrThePropertiesWindowNeitherPlaceNorSelect) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    editor->hud()->edit();
    auto window = editor->hud()->propertiesPopup();
    ASSERT_NE(window, nullptr);
    // The window covers the middle of the stage, over cell (8, 5) among others.
    click(8, 5);
    clickAtStage(50, 300);
    EXPECT_EQ(editor->selectedTile(), nullptr);
    pointAt(10, 10);
    editor->createPreviewTile("wall");
    clickAtStage(50, 300);
    clickAtStage(window->x() + 20, window->y() + 100);
    EXPECT_EQ(countTiles("wall"), 0);
}

// Cell (4, 4) holds both the plate and the dog, so the click has to choose. A click on an empty
// cell is a choice too: it drops the selection and sets the three labels back to dashes.
TEST_F(EditorTest, SelectionPrefersTheStaticTileAndAnEmptyCellClearsIt) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    click(4, 4);
    ASSERT_NE(editor->selectedTile(), nullptr);
    EXPECT_EQ(editor->selectedTile()->classname(), "pressurePlate");
    EXPECT_EQ(editor->hud()->classText(), "C: pressurePlate");
    click(12, 12);
    EXPECT_EQ(editor->selectedTile(), nullptr);
    EXPECT_EQ(editor->hud()->classText(), "C: --");
    EXPECT_EQ(editor->hud()->columnText(), "X: --");
    EXPECT_EQ(editor->hud()->rowText(), "Y: --");
}

TEST_F(EditorTest, DeleteRemovesTheSelectedTileAndOpeningAWindowEndsPlacing) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    click(6, 4);
    ASSERT_NE(editor->selectedTile(), nullptr);
    pressKey(KeyCode::DELETE_KEY);
    EXPECT_EQ(countTiles("door"), 0);
    EXPECT_EQ(staticAt(6, 4), nullptr);
    EXPECT_EQ(editor->selectedTile(), nullptr);

    // The preview is not a record of the level, so ending the placing must leave no wall in the
    // save.
    editor->createPreviewTile("wall");
    editor->hud()->windows()->select(EditorHud::FILE_WINDOW);
    EXPECT_EQ(editor->previewTile(), nullptr);
    EXPECT_EQ(countTiles("wall"), 0);
}

TEST_F(EditorTest, PropertiesListSavedPropertiesByDisplayNameAndEditTheTileAtOnce) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    click(6, 4);
    pressKey(KeyCode::SPACE);
    auto window = editor->hud()->propertiesPopup();
    ASSERT_NE(window, nullptr);
    frame();
    std::vector<std::string> names;
    for (const auto& row : window->rows()) {
        EXPECT_TRUE(row->definition().save) << row->definition().name;
        // The rows are ordered by the name on display, not by the property's own name, so the
        // check collects display names.
        names.push_back(EditorProperty::displayName(row->definition()));
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* name : {"classname", "targetname", "x", "y", "rotation", "isAnd", "isOn"}) {
        EXPECT_NE(window->row(name), nullptr) << name;
    }
    EXPECT_FALSE(window->row("classname")->enabled());
    EXPECT_TRUE(window->row("targetname")->enabled());

    auto* door = dynamic_cast<Door*>(editor->selectedTile());
    ASSERT_NE(door, nullptr);
    auto* rotation =
        dynamic_cast<ui::NumericStepper*>(window->row("rotation")->valueControl().get());
    ASSERT_NE(rotation, nullptr);
    // The stepper takes the rotation from 1 to 2 and the door has it straight away, with no button
    // to apply the change.
    rotation->stepBy(1);
    EXPECT_EQ(door->rotation(), 2);
    auto* logic = dynamic_cast<ui::DropDown*>(window->row("isAnd")->valueControl().get());
    ASSERT_NE(logic, nullptr);
    // The first entry of the list stands for true. The door was loaded with isAnd false, so the
    // check below sees a real change.
    logic->choose(0);
    EXPECT_TRUE(door->isAnd);
    EXPECT_EQ(window->row("column"), nullptr) << "read-only spellings of x and y";
    EXPECT_EQ(window->row("targetname")->label()->text(), "Targetname");

    // Typing a name into the field renames the door with every key.
    ui::UiLayer& layer = ui::uiLayer();
    // The top of the fourth row: below the title bar and a 5-pixel margin, three row heights down.
    // The 10 added in the pointer move lands inside the row. The next line makes sure that row 3
    // is still the targetname, so a changed row order fails there and not in the typing.
    const double rowY = window->y() + ui::Window::TITLE_HEIGHT + 5 + 3 * EditorProperty::HEIGHT;
    ASSERT_EQ(window->rows()[3]->definition().name, "targetname");
    layer.pointerMove(window->x() + 5 + EditorProperty::WIDTH * 0.5, rowY + 10);
    layer.frame();
    layer.pointerButton(true);
    layer.pointerButton(false);
    for (int i = 0; i < 3; ++i) layer.frame();
    layer.textInput("exit");
    layer.frame();
    layer.frame();
    // The text is added after the old name, "gate", and does not replace it. The lookup by the new
    // name must find this same door, so the kernel's index has to follow the edit.
    EXPECT_EQ(door->targetname().value_or(""), "gateexit");
    EXPECT_EQ(editor->kernel()->findFirstByTargetname("gateexit").get(), door) << "indexed";
}

TEST_F(EditorTest, APositionEditOntoATakenCellIsRefused) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    click(6, 4);
    Tile* door = editor->selectedTile();
    ASSERT_NE(door, nullptr);
    Bundle values;
    // applyProperties takes a full set of values and the name of the one that was edited, so the
    // bundle starts as the door's own values and just x is changed.
    door->save(values);
    values.putDouble("x", 4);  // the plate's cell
    EXPECT_FALSE(editor->applyProperties(*door, values, "x"));
    EXPECT_EQ(door->column(), 6u);
    EXPECT_EQ(staticAt(6, 4), door);
    EXPECT_EQ(staticAt(4, 4)->classname(), "pressurePlate");
    values.putDouble("x", 10);
    EXPECT_TRUE(editor->applyProperties(*door, values, "x"));
    EXPECT_EQ(staticAt(10, 4), door);
    EXPECT_EQ(staticAt(6, 4), nullptr);
    // The door was the third model loaded. Moving it must not take it out and append it, or it
    // would now come after the collectible.
    EXPECT_EQ(records()[2]->getUtfString("classname"), "door") << "keeps its place in the file";
}

TEST_F(EditorTest, SpaceOpensOnePropertiesWindowEvenWithNothingSelected) {
    pressKey(KeyCode::SPACE);
    auto window = editor->hud()->propertiesPopup();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->rows().empty());
    pressKey(KeyCode::SPACE);
    EXPECT_EQ(editor->hud()->propertiesPopup(), window);
    int windows = 0;
    // Counts over the layer's controls, because the HUD's own pointer would not show a second
    // window left open beside the first.
    for (const auto& control : ui::uiLayer().controls()) {
        windows += dynamic_cast<EditorPropertiesWindow*>(control.get()) != nullptr;
    }
    EXPECT_EQ(windows, 1);
}

// Both file forms give back the same tiles with the same values.
class EditorRoundTrip : public EditorFixture, public ::testing::WithParamInterface<bool> {};

// Writes four loaded tiles and one stamped by hand, clears the level and reads the file back. The
// file dialog is answered in advance by scriptChoice, and the choice reaches the editor in the
// frame that follows.
TEST_P(EditorRoundTrip, SavedAndLoadedLevelHasTheSameTilesAndValues) {
    const bool xml = GetParam();
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    pointAt(15, 15);
    editor->createPreviewTile("patrolMonster");
    click(15, 15);
    editor->killPreviewTile();
    const BundleList before = records();
    ASSERT_EQ(before.size(), 5u);

    const auto path = file(xml ? "saved.lxl" : "saved.lvl");
    dialogs.scriptChoice(path);
    xml ? editor->saveXML() : editor->saveBinary();
    frame();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].proposedName, xml ? "level.lxl" : "level.lvl");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(editor->dirty());

    // Empties the level, so the records compared later can come from nowhere but the file.
    editor->newLevel();
    EXPECT_TRUE(records().empty());
    dialogs.scriptChoice(path);
    xml ? editor->loadXML() : editor->loadBinary();
    frame();
    const BundleList after = records();
    ASSERT_EQ(after.size(), before.size());
    // Compares by position, so the order of the tiles must survive the file as well as their
    // values.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(*after[i], *before[i]) << before[i]->toString() << "\n" << after[i]->toString();
    }
    const auto& request = dialogs.requests().back();
    ASSERT_FALSE(request.save);
    if (xml) {
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].patterns, std::vector<std::string>{"*.lxl"});
        EXPECT_EQ(request.filters[1].patterns, std::vector<std::string>{"*.xml"});
        const auto bytes = readFile(path);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("\n    <model>"), std::string::npos) << "indented by 4 spaces";
    } else {
        // The binary form must be a zlib stream that unpacks; the tile values were already
        // compared above.
        EXPECT_TRUE(zlibUncompress(readFile(path)).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EditorRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xml" : "Binary"; });

// One unreadable file: the contents are written under the name, xml picks the loader, and
// reasonPart is a piece of text the status must contain next to the path.
struct BadFile {
    const char* name;
    const char* contents;
    bool xml;
    const char* reasonPart;
};

class EditorBadFile : public EditorFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(EditorBadFile, LeavesAnEmptyUsableLevelAndSaysWhichFileFailed) {
    const BadFile& bad = GetParam();
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    const auto path = file(bad.name);
    writeFile(path, bad.contents);
    dialogs.scriptChoice(path);
    bad.xml ? editor->loadXML() : editor->loadBinary();
    frame();
    EXPECT_TRUE(records().empty());
    EXPECT_NE(editor->status().find(path.string()), std::string::npos) << editor->status();
    EXPECT_NE(editor->status().find(bad.reasonPart), std::string::npos) << editor->status();
    // Still usable: a tile can be placed, and undo brings the level before the load back.
    pointAt(1, 1);
    editor->createPreviewTile("wall");
    click(1, 1);
    EXPECT_EQ(countTiles("wall"), 1);
    editor->killPreviewTile();
    // The first undo takes back the stamped wall and the second the failed load. The dog's return
    // shows that a load that fails is still one step of the history.
    EXPECT_TRUE(editor->undo());
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(countTiles("dog"), 1);
}

// Three ways to fail: XML that is cut off, well-formed XML that names a class the game does not
// have, and a binary file that is not compressed data.
INSTANTIATE_TEST_SUITE_P(
    Files, EditorBadFile,
    ::testing::Values(BadFile{"broken.lxl", "<models><model>", true, "Cannot load"},
                      BadFile{"unknown.lxl",
                              "<models><model><utfString name=\"classname\">dragon</utfString>"
                              "</model></models>",
                              true, "dragon"},
                      BadFile{"plain.lvl", "this is not zlib data", false, "not zlib"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // A test name may hold only letters, digits and underscores, so the name is cut at the
        // dot: broken.lxl becomes brokenXml and plain.lvl becomes plainBinary.
        return name.substr(0, name.find('.')) + (info.param.xml ? "Xml" : "Binary");
    });

// Both saves and the test play are tried on a level with no tiles. The frame gives a dialog
// request or a handover the chance to arrive before the checks.
TEST_F(EditorTest, SavingAnEmptyLevelSaysSoAndOpensNoDialog) {
    editor->saveBinary();
    editor->saveXML();
    editor->testLevel();
    frame();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(tested, nullptr);
    EXPECT_NE(editor->status().find("empty"), std::string::npos) << editor->status();
}

// Builds four steps: wall at (2, 2), wall at (3, 2), the rotation of the second, and the deletion
// of the first. The two rotation edits, 0 to 3 and 3 to 2, join into one step, so a single undo
// goes from 2 to 0 without stopping at 3. Three undos leave the first wall alone, and three redos
// lead back to the end of the history.
TEST_F(EditorTest, UndoAndRedoPlacingDeletingAndPropertyEdits) {
    pointAt(2, 2);
    editor->createPreviewTile("wall");
    click(2, 2);
    click(3, 2);
    editor->killPreviewTile();
    EXPECT_EQ(countTiles("wall"), 2);
    click(3, 2);
    ASSERT_NE(editor->selectedTile(), nullptr);
    Bundle values;
    editor->selectedTile()->save(values);
    values.putDouble("rotation", 3);
    ASSERT_TRUE(editor->applyProperties(*editor->selectedTile(), values, "rotation"));
    values.putDouble("rotation", 2);  // the same property again: one step
    ASSERT_TRUE(editor->applyProperties(*editor->selectedTile(), values, "rotation"));
    click(2, 2);
    pressKey(KeyCode::DELETE_KEY);
    EXPECT_EQ(countTiles("wall"), 1);

    pressCtrl('Z');
    EXPECT_EQ(countTiles("wall"), 2);
    EXPECT_EQ(staticAt(3, 2)->rotation(), 2);
    pressCtrl('Z');
    EXPECT_EQ(staticAt(3, 2)->rotation(), 0);
    pressCtrl('Z');
    EXPECT_EQ(countTiles("wall"), 1);
    EXPECT_EQ(staticAt(3, 2), nullptr);
    pressCtrl('Y');
    EXPECT_EQ(countTiles("wall"), 2);
    pressCtrl('Y');
    EXPECT_EQ(staticAt(3, 2)->rotation(), 2);
    pressCtrl('Y');
    EXPECT_EQ(countTiles("wall"), 1);
    EXPECT_FALSE(editor->canRedo());
}

TEST_F(EditorTest, TestPlayHandsOverTheLevelAndTheEditorComesBackToIt) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    const BundleList before = records();
    editor->testLevel();
    ASSERT_NE(tested, nullptr);

    // The level play reads the bytes as they are handed over.
    GameKernel check(10);
    // The kernel reads from a copy because the buffer in tested is given to an editor further
    // down.
    ByteBuffer copy(tested->bytes());
    ASSERT_TRUE(check.restoreFromByteArray(copy)) << check.lastError();
    EXPECT_EQ(check.find("dog").size(), 1u);
    check.destroy();

    // The editor returns in two ways: with the bytes it handed over, and with none, when it must
    // find the level by itself. Both have to give the same records.
    for (ByteBufferPtr handed : {tested, ByteBufferPtr()}) {
        replaceEditor(handed);
        const BundleList after = records();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(*after[i], *before[i]);
    }
    // The history goes on: undoing the load gives the empty level before it.
    ASSERT_TRUE(editor->undo());
    EXPECT_TRUE(records().empty());
    // Another level from the shell starts a history of its own.
    editor->redo();
    // Bytes that differ from the level the session knows are taken as another level, so none of
    // the earlier steps may be undone into it.
    replaceEditor(std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{0, 0}));
    EXPECT_FALSE(editor->canUndo());
}

// Two different refusals. Without a character, asking again does not help and the checks window
// opens instead. With the dog placed the level still has errors, but a second request counts as
// confirmation and the level is handed over.
TEST_F(EditorTest, ATestWithErrorsAsksTwiceAndOneWithoutACharacterNever) {
    pointAt(1, 1);
    editor->createPreviewTile("wall");
    click(1, 1);
    editor->killPreviewTile();
    editor->testLevel();
    editor->testLevel();
    EXPECT_EQ(tested, nullptr) << "no character: the play could not start";
    EXPECT_TRUE(editor->hud()->checksWindowOpen());

    pointAt(2, 2);
    editor->createPreviewTile("dog");
    click(2, 2);
    editor->killPreviewTile();
    ASSERT_TRUE(editor->report().hasErrors()) << "never winnable";
    editor->testLevel();
    EXPECT_EQ(tested, nullptr);
    editor->testLevel();
    EXPECT_NE(tested, nullptr);
}

// The way out to the main menu: BACK TO MENU in the FILE window, Escape, or F2 that opened
// the editor.
class EditorLeave : public EditorTest {
  protected:
    // The dialog manager needs the stage and the listener needs the editor, so both follow the
    // base SetUp. The listener sits on this editor alone: after replaceEditor, backs no longer
    // counts.
    void SetUp() override {
        EditorTest::SetUp();
        DBManager::init(*stage);
        editor->addEventListener(std::string(GameEvent::BACK), [this](Event&) { ++backs; });
    }
    void TearDown() override {
        DBManager::reset();
        EditorTest::TearDown();
    }
    // A name other than "button" or "escape" presses EDITOR_KEY. A failed ASSERT in here ends this
    // helper, not the test that called it.
    void leaveBy(const std::string& how) {
        if (how == "button") {
            ui::PushButton* button = editor->hud()->fileButton("BACK TO MENU");
            ASSERT_NE(button, nullptr);
            button->click();
        } else {
            pressKey(how == "escape" ? KeyCode::ESCAPE : EDITOR_KEY);
        }
    }
    // Finds the button by name and sends it the click event directly, so the dialog's position on
    // the stage does not matter. A dialog that is not a container fails the same check as a
    // missing button.
    static void press(DisplayObject& dialog, const char* name) {
        auto* holder = dynamic_cast<Container*>(&dialog);
        auto button = holder ? holder->getChildByName(name) : nullptr;
        ASSERT_NE(button, nullptr) << name;
        MouseEvent click(MouseEvent::CLICK, 0, 0);
        button->dispatchEvent(click);
    }
    // The graphic of the first open dialog, or null when there is no manager or no dialog; the
    // tests read null as "nothing was asked".
    std::shared_ptr<DisplayObject> question() {
        auto* manager = DBManager::manager();
        if (!manager || manager->dialogs().empty()) return nullptr;
        return manager->dialogs().front()->graphic();
    }
    int backs = 0;
};

TEST_F(EditorLeave, ASavedLevelIsLeftAtOnce) {
    for (const char* how : {"button", "escape", "f2"}) {
        SCOPED_TRACE(how);
        // The same editor serves all three ways, since it just reports BACK and stays where it is.
        // The count starts again so that each way must give exactly one event.
        backs = 0;
        leaveBy(how);
        EXPECT_EQ(backs, 1);
        EXPECT_EQ(question(), nullptr);
    }
}

TEST_F(EditorLeave, UnsavedChangesAskFirstAndStayInTheAutosave) {
    pointAt(5, 5);
    editor->createPreviewTile("wall");
    click(5, 5);
    editor->killPreviewTile();
    ASSERT_TRUE(editor->dirty());
    for (const char* how : {"button", "escape", "f2"}) {
        SCOPED_TRACE(how);
        leaveBy(how);
        auto asked = question();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(backs, 0) << "not before the answer";
        EXPECT_TRUE(std::filesystem::exists(Editor::autosavePath())) << "the draft is kept";
        // While the question is up, Escape is the dialog's, not a second leave.
        frame(300);
        press(*asked, "no_btn");
        EXPECT_EQ(backs, 0);
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(countTiles("wall"), 1) << "no: the editor and its level stay";
    }
    leaveBy("escape");
    auto asked = question();
    ASSERT_NE(asked, nullptr);
    frame(300);
    press(*asked, "yes_btn");
    // One event in total, after three refusals and one yes: the refusals sent nothing late.
    EXPECT_EQ(backs, 1);
    // The next visit finds the level again.
    replaceEditor();
    EXPECT_EQ(countTiles("wall"), 1);
    EXPECT_TRUE(editor->dirty());
}

TEST_F(EditorTest, OneErrorIsCountedInTheSingular) {
    pointAt(2, 2);
    editor->createPreviewTile("dog");
    click(2, 2);
    editor->killPreviewTile();
    frame();
    ASSERT_EQ(editor->report().errorCount(), 1);
    editor->testLevel();
    // The full stop here and the comma in the summary below are part of the check: "1 errors."
    // would not match.
    EXPECT_NE(editor->status().find("The level has 1 error."), std::string::npos)
        << editor->status();
    EXPECT_NE(editor->hud()->checksSummary().find("CHECKS: 1 error, "), std::string::npos)
        << editor->hud()->checksSummary();
}

TEST_F(EditorTest, AnUnsavedLevelIsAutosavedAndRecovered) {
    pointAt(5, 5);
    editor->createPreviewTile("wall");
    click(5, 5);
    // A single frame carries the clock over the whole delay. The file is checked before the editor
    // is replaced, so it was the delay that wrote it and not the closing.
    frame(Editor::AUTOSAVE_DELAY_MS);
    ASSERT_TRUE(std::filesystem::exists(Editor::autosavePath()));
    replaceEditor();
    // One wall, although the preview was still up when the level was stored: the preview is not
    // part of the autosave.
    EXPECT_EQ(countTiles("wall"), 1);
    EXPECT_TRUE(editor->dirty());
    EXPECT_NE(editor->status().find("Recovered"), std::string::npos);

    dialogs.scriptChoice(file("kept.lvl"));
    editor->saveBinary();
    frame();
    EXPECT_FALSE(std::filesystem::exists(Editor::autosavePath())) << "saved: nothing to recover";
}

TEST_F(EditorTest, TheWiringAndTheChecksFollowTheLevel) {
    ASSERT_TRUE(editor->loadXMLData(bytesOf(PLATE_UNDER_DOG), "plate.lxl"));
    frame();
    const LevelReport& report = editor->report();
    EXPECT_FALSE(report.hasErrors());
    ASSERT_EQ(report.links.size(), 1u);
    // A link holds two indexes into the report's tiles and has a direction: from the plate that
    // switches to the door that is switched.
    EXPECT_EQ(report.tiles[report.links[0].from].classname, "pressurePlate");
    EXPECT_EQ(report.tiles[report.links[0].to].classname, "door");
    EXPECT_NE(editor->hud()->checksSummary().find("no problems"), std::string::npos)
        << editor->hud()->checksSummary();
    EXPECT_FALSE(editor->view()->graphics().isEmpty()) << "the arrow is drawn";

    // The click picks the static plate and not the dog in the same cell, so the key deletes the
    // plate. The door then has no partner under its name, which gives one unpartnered entry and
    // one warning.
    click(4, 4);
    pressKey(KeyCode::DELETE_KEY);
    frame();
    EXPECT_TRUE(editor->report().links.empty());
    EXPECT_EQ(editor->report().unpartnered.size(), 1u);
    EXPECT_NE(editor->hud()->checksSummary().find("1 warning."), std::string::npos)
        << editor->hud()->checksSummary();
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// What the designer sees is what the file keeps: each stamped collectible keeps the picture
// it was drawn with, through a save.
TEST_F(EditorTest, StampedCollectiblesKeepTheirOwnPicturesInTheSave) {
    // A fixed seed makes the draws the same on each run, so the last check cannot fail by an
    // unlucky series of equal pictures.
    seedRandom(7);
    pointAt(0, 0);
    editor->createPreviewTile("collectible");
    const std::vector<std::pair<int, int>> cells = {{1, 1}, {3, 1}, {5, 1},
                                                    {7, 1}, {9, 1}, {11, 1}};
    for (const auto& [c, r] : cells) click(c, r);
    std::vector<int> shown;
    for (const auto& [c, r] : cells) {
        auto* tile = dynamic_cast<Collectible*>(staticAt(c, r));
        ASSERT_NE(tile, nullptr) << c << "," << r;
        shown.push_back(tile->frame);
        Bundle values;
        tile->save(values);
        // The saved value must equal the frame the placed tile has now; a picture drawn anew while
        // saving would show up here.
        EXPECT_EQ(values.getInt("frame"), tile->frame);
    }
    // Six draws from [1, 13) are not all alike.
    EXPECT_GT(std::set<int>(shown.begin(), shown.end()).size(), 1u);
}

}  // namespace
}  // namespace tw::test
