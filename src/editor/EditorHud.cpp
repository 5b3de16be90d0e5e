/*
 * Builds the editor's panel from UI-layer controls and passes their events on to the Editor.
 * Buttons of the FILE window call the std::function members the editor fills in, while library
 * choices, edits and deletions call the editor directly. init makes the controls once and ends
 * with layout and render; after that update runs each frame, pulling the selected or preview tile
 * into the read-out and the properties window before it looks at keys. Switching windows goes
 * through selectWindow, which clears the editor's preview and selection and then lays out the
 * panel again.
 */
#include "editor/EditorHud.h"

#include <algorithm>

#include "editor/Editor.h"
#include "engine/Kernel.h"
#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/ui/UiLayer.h"
#include "world/Tile.h"

namespace tw {

namespace {

constexpr double LABEL_HEIGHT = 15;
// Room for the three read-out lines: 3 * 15 + 5 = 50, with the labels starting at y 3, 18 and 33.
constexpr double POSITION_HEIGHT = 3 * LABEL_HEIGHT + 5;
constexpr double BUTTON_WIDTH = 100;
constexpr double STAGE_WIDTH = 800;
constexpr double STAGE_HEIGHT = 550;

// The order must match the actions array in init, which pairs label and callback by index. The
// text is also the key fileButton searches by.
constexpr const char* FILE_BUTTONS[] = {"NEW...",         "LOAD XML...",       "SAVE AS XML...",
                                        "LOAD BINARY...", "SAVE AS BINARY...", "TEST LEVEL",
                                        "BACK TO MENU"};

}  // namespace

EditorHud::EditorHud() = default;

EditorHud::~EditorHud() {
    destroy();
}

std::vector<std::string> EditorHud::libraryClassnames() {
    std::vector<std::string> names;
    for (const auto& name : Kernel::getDefinedTopLevelClassnames()) {
        if (Kernel::extendsBaseClassname(name, "tile")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs once: editor_ is set here and destroy leaves it set, so a later call returns at once and
// render is the way to show the panel again.
void EditorHud::init(Editor& editor) {
    if (editor_) return;
    editor_ = &editor;

    stack_ = std::make_shared<ui::WindowStack>();
    stack_->setPosition(0, 0);
    stack_->setSize(PANEL_WIDTH, PANEL_HEIGHT);
    // The windows must be added in this order, as FILE_WINDOW, LIBRARY_WINDOW and
    // PROPERTIES_WINDOW are their indices 0, 1 and 2.
    auto fileWindow = stack_->addWindow("FILE");
    auto libraryWindow = stack_->addWindow("LIBRARY");
    auto propertiesWindow = stack_->addWindow("PROPERTIES");
    stack_->setOnSelect([this](int index) { selectWindow(index); });

    positionPanel_ = std::make_shared<ui::Panel>();
    positionPanel_->setShadow(false);
    positionPanel_->setSize(PANEL_WIDTH, POSITION_HEIGHT);
    classLabel_ = std::make_shared<ui::Label>("C: --");
    columnLabel_ = std::make_shared<ui::Label>("X: --");
    rowLabel_ = std::make_shared<ui::Label>("Y: --");
    double y = 3;
    for (const auto& label : {classLabel_, columnLabel_, rowLabel_}) {
        label->setPosition(5, y);
        positionPanel_->addChild(label);
        y += LABEL_HEIGHT;
    }

    fileBox_ = std::make_shared<ui::VBox>();
    fileBox_->setPosition(5, 5);
    // Pointers to the callback members, not copies, so a callback set or replaced after init still
    // takes effect and an unset one does nothing on a press. Index 2, for example, pairs SAVE AS
    // XML... with onSaveXML.
    const std::function<void()>* actions[] = {&onNew,        &onLoadXML, &onSaveXML, &onLoadBinary,
                                              &onSaveBinary, &onTest,    &onBack};
    for (std::size_t i = 0; i < std::size(FILE_BUTTONS); ++i) {
        const std::function<void()>* action = actions[i];
        auto button = std::make_shared<ui::PushButton>(FILE_BUTTONS[i], [action] {
            if (*action) (*action)();
        });
        button->setSize(BUTTON_WIDTH, 20);
        fileBox_->addChild(button);
    }
    fileWindow->addChild(fileBox_);

    library_ = std::make_shared<ui::List>();
    library_->setItems(libraryClassnames());
    library_->setOnSelect([this](int index) {
        const std::string* name = library_->selectedItem();
        // selectWindow clears the choice with index -1, which must not create a preview.
        if (name && editor_ && index >= 0) editor_->createPreviewTile(*name);
    });
    libraryWindow->addChild(library_);

    editButton_ = std::make_shared<ui::PushButton>("EDIT", [this] { edit(); });
    editButton_->setSize(BUTTON_WIDTH, 20);
    deleteButton_ = std::make_shared<ui::PushButton>("DELETE", [this] { deleteSelected(); });
    deleteButton_->setSize(BUTTON_WIDTH, 20);
    propertiesWindow->addChild(editButton_);
    propertiesWindow->addChild(deleteButton_);

    statusLabel_ = std::make_shared<ui::Label>("");
    statusLabel_->setPosition(Editor::VIEW_X, Editor::VIEW_Y + Editor::VIEW_HEIGHT + 2);
    statusLabel_->setSize(Editor::VIEW_WIDTH, 17);
    checksLabel_ = std::make_shared<ui::Label>("");
    checksLabel_->setPosition(Editor::VIEW_X, 2);
    checksLabel_->setSize(Editor::VIEW_WIDTH, 17);

    checksWindow_ = std::make_shared<ui::Window>("LEVEL CHECKS");
    checksWindow_->setSize(500, 220);
    checksWindow_->setPosition(Editor::VIEW_X + 80, 160);
    checksWindow_->setHasCloseButton(true);
    checksWindow_->setOnClose([this] { ui::uiLayer().remove(checksWindow_); });
    checksList_ = std::make_shared<ui::List>();
    checksList_->setPosition(5, 5);
    checksList_->setSize(490, 185);
    checksWindow_->addChild(checksList_);

    // layout reads the open index to decide what to place, so the window is opened first.
    stack_->setOpenIndex(LIBRARY_WINDOW);
    layout();
    render();
}

// The controls shown for as long as the panel is. The properties and checks windows come and go on
// their own, so destroy removes them separately.
std::vector<std::shared_ptr<ui::Control>> EditorHud::topLevelControls() const {
    return {stack_, statusLabel_, checksLabel_};
}

void EditorHud::render() {
    if (!editor_) return;
    ui::UiLayer& layer = ui::uiLayer();
    for (const auto& control : topLevelControls()) {
        if (control && !layer.contains(control)) layer.add(control);
    }
    shown_ = true;
}

// Does nothing unless the panel is shown, so the destructor may call it again after an explicit
// destroy. The properties window is dropped for good, while the other controls are kept for the
// next render.
void EditorHud::destroy() {
    if (!shown_) return;
    ui::UiLayer& layer = ui::uiLayer();
    for (const auto& control : topLevelControls()) layer.remove(control);
    if (propertiesPopup_) layer.remove(propertiesPopup_);
    if (checksWindow_) layer.remove(checksWindow_);
    propertiesPopup_.reset();
    shown_ = false;
}

void EditorHud::selectWindow(int index) {
    if (!stack_) return;
    stack_->setOpenIndex(index);
    if (editor_) {
        editor_->killPreviewTile();
        editor_->deselectTile();
    }
    if (library_) library_->setSelectedIndex(-1);
    layout();
}

void EditorHud::layout() {
    const int open = stack_->openIndex();
    // The one read-out panel is shared by two windows, so it is taken out of each before it goes
    // into the open one; with FILE open it stays out.
    for (std::size_t i = 0; i < stack_->windowCount(); ++i) {
        stack_->windowContent(i)->removeChild(positionPanel_);
    }
    const double contentHeight = PANEL_HEIGHT - 3 * ui::WindowStack::TITLE_HEIGHT;
    if (open == LIBRARY_WINDOW) {
        auto content = stack_->windowContent(LIBRARY_WINDOW);
        positionPanel_->setPosition(0, 0);
        content->addChild(positionPanel_);
        library_->setPosition(5, POSITION_HEIGHT);
        library_->setSize(PANEL_WIDTH - 10, contentHeight - POSITION_HEIGHT - 5);
    } else if (open == PROPERTIES_WINDOW) {
        auto content = stack_->windowContent(PROPERTIES_WINDOW);
        positionPanel_->setPosition(0, 0);
        content->addChild(positionPanel_);
        editButton_->setPosition(5, POSITION_HEIGHT);
        deleteButton_->setPosition(5, POSITION_HEIGHT + 20 + 5);
    }
}

void EditorHud::update() {
    if (!editor_) return;
    const Tile* shown = editor_->selectedTile();
    if (!shown) shown = editor_->previewTile();
    if (shown) {
        classLabel_->setText("C: " + shown->classname());
        // The signed cast shows an unsigned value past the int32 range as negative: 4294967295
        // reads as -1.
        columnLabel_->setText("X: " + std::to_string(static_cast<std::int32_t>(shown->column())));
        rowLabel_->setText("Y: " + std::to_string(static_cast<std::int32_t>(shown->row())));
    } else {
        classLabel_->setText("C: --");
        columnLabel_->setText("X: --");
        rowLabel_->setText("Y: --");
    }

    // Passed each frame so the window follows the selection; the same tile again returns early,
    // and null empties the rows.
    if (propertiesPopup_) propertiesPopup_->setSelectedTile(editor_->selectedTile());

    // Keys typed into a text field belong to the field: a space in a name must not open a
    // window, and Delete must not delete the tile being renamed.
    if (ui::uiLayer().wantsKeyboard()) return;
    if (GameInput::spaceKeyOnce()) edit();
    if (GameInput::isKeyDownOnce(KeyCode::DELETE_KEY)) deleteSelected();
}

// A window that is already open is kept, so a second Space does not stack another. It opens
// without a selected tile too, and stays empty until update passes one.
void EditorHud::edit() {
    if (propertiesPopup_ || !editor_) return;
    propertiesPopup_ = std::make_shared<EditorPropertiesWindow>();
    propertiesPopup_->setPosition((STAGE_WIDTH - EditorPropertiesWindow::WIDTH) / 2,
                                  (STAGE_HEIGHT - EditorPropertiesWindow::HEIGHT) / 2);
    propertiesPopup_->onChange = [this](Tile& tile, const Bundle& values, const std::string& name) {
        if (editor_) editor_->applyProperties(tile, values, name);
    };
    propertiesPopup_->setOnClose([this] { closePropertiesWindow(); });
    propertiesPopup_->setSelectedTile(editor_->selectedTile());
    ui::uiLayer().add(propertiesPopup_);
}

void EditorHud::closePropertiesWindow() {
    if (!propertiesPopup_) return;
    ui::uiLayer().remove(propertiesPopup_);
    propertiesPopup_.reset();
}

void EditorHud::deleteSelected() {
    if (editor_) editor_->killSelectedTile();
}

// The edges count as outside: x 0 and x 110 both miss the panel. The properties window is
// draggable, so its rectangle is read anew on each call.
bool EditorHud::containsXY(double x, double y) const {
    if (x > 0 && x < PANEL_WIDTH && y > 0 && y < PANEL_HEIGHT) return true;
    if (propertiesPopup_) {
        const double left = propertiesPopup_->x();
        const double top = propertiesPopup_->y();
        if (x > left && x < left + propertiesPopup_->width() && y > top &&
            y < top + propertiesPopup_->height()) {
            return true;
        }
    }
    return false;
}

ui::PushButton* EditorHud::fileButton(const std::string& label) const {
    if (!fileBox_) return nullptr;
    for (const auto& child : fileBox_->children()) {
        auto* button = dynamic_cast<ui::PushButton*>(child.get());
        if (button && button->label() == label) return button;
    }
    return nullptr;
}

void EditorHud::setStatus(const std::string& text) {
    status_ = text;
    if (statusLabel_) statusLabel_->setText(text);
}

void EditorHud::setChecks(const std::string& summary, const std::vector<std::string>& lines) {
    if (checksLabel_) checksLabel_->setText(summary);
    if (checksList_) checksList_->setItems(lines);
}

// Before init there is no label; the static empty string gives the returned reference something
// that outlives the call.
const std::string& EditorHud::checksSummary() const {
    static const std::string none;
    return checksLabel_ ? checksLabel_->text() : none;
}

void EditorHud::showChecksWindow() {
    if (!checksWindow_) return;
    ui::UiLayer& layer = ui::uiLayer();
    if (!layer.contains(checksWindow_)) layer.add(checksWindow_);
}

bool EditorHud::checksWindowOpen() const {
    return checksWindow_ && ui::uiLayer().contains(checksWindow_);
}

}  // namespace tw
