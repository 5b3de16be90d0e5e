// EditorHud: the editor's side panel. A stack of three collapsible windows at the left edge,
// FILE (new, load and save in both forms, test), LIBRARY (the tile classes to stamp) and
// PROPERTIES (edit and delete the selected tile), at most one open; the cursor read-out
// (class, column, row) sits in whichever of LIBRARY and PROPERTIES is open. It also owns the
// floating properties window, the status line under the level and the level checks line
// above it. The controls live on the UI layer; the panel is a display container so that it
// stacks above the editor's view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorPropertiesWindow.h"
#include "platform/display/Container.h"
#include "platform/ui/Controls.h"

namespace tw {

class Editor;

class EditorHud : public Sprite {
  public:
    static constexpr double PANEL_WIDTH = 110;
    static constexpr double PANEL_HEIGHT = 550;
    static constexpr int FILE_WINDOW = 0;
    static constexpr int LIBRARY_WINDOW = 1;
    static constexpr int PROPERTIES_WINDOW = 2;

    EditorHud();
    ~EditorHud() override;

    // The classnames the LIBRARY offers: every registered classname that extends "tile"
    // and that no other registered classname extends, in code-unit order.
    static std::vector<std::string> libraryClassnames();

    void init(Editor& editor);
    // Puts the controls on the UI layer (again); takes them off with destroy.
    void render();
    void destroy();
    // Each frame: read-out, properties window, Space and Delete.
    void update();
    // Strictly inside the side panel or the open properties window (stage units).
    bool containsXY(double x, double y) const;

    // The buttons' actions, set by the editor.
    std::function<void()> onNew, onLoadXML, onLoadBinary, onSaveXML, onSaveBinary, onTest, onBack;

    // What the EDIT and DELETE buttons do.
    void edit();
    void deleteSelected();
    void closePropertiesWindow();

    void setStatus(const std::string& text);
    const std::string& status() const { return status_; }
    void setChecks(const std::string& summary, const std::vector<std::string>& lines);
    const std::string& checksSummary() const;
    // Opens the list of every finding (before a test play with errors).
    void showChecksWindow();
    bool checksWindowOpen() const;

    const std::shared_ptr<EditorPropertiesWindow>& propertiesPopup() const {
        return propertiesPopup_;
    }
    const std::shared_ptr<ui::WindowStack>& windows() const { return stack_; }
    const std::shared_ptr<ui::List>& library() const { return library_; }
    // The FILE button with that label, or null.
    ui::PushButton* fileButton(const std::string& label) const;
    ui::PushButton* editButton() const { return editButton_.get(); }
    ui::PushButton* deleteButton() const { return deleteButton_.get(); }
    const std::string& classText() const { return classLabel_->text(); }
    const std::string& columnText() const { return columnLabel_->text(); }
    const std::string& rowText() const { return rowLabel_->text(); }
    // Selects a window as pressing its title bar does.
    void selectWindow(int index);

    std::string className() const override { return "EditorHud"; }

  private:
    void layout();
    std::vector<std::shared_ptr<ui::Control>> topLevelControls() const;

    Editor* editor_ = nullptr;
    std::shared_ptr<ui::WindowStack> stack_;
    std::shared_ptr<ui::Panel> positionPanel_;
    std::shared_ptr<ui::Label> classLabel_, columnLabel_, rowLabel_;
    std::shared_ptr<ui::VBox> fileBox_;
    std::shared_ptr<ui::List> library_;
    std::shared_ptr<ui::PushButton> editButton_, deleteButton_;
    std::shared_ptr<EditorPropertiesWindow> propertiesPopup_;
    std::shared_ptr<ui::Label> statusLabel_, checksLabel_;
    std::shared_ptr<ui::Window> checksWindow_;
    std::shared_ptr<ui::List> checksList_;
    std::string status_;
    bool shown_ = false;
};

}  // namespace tw
