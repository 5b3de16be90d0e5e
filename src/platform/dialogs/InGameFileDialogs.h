// File dialogs drawn with the UI controls, for systems without zenity or kdialog: a window
// with the current folder, a list of its sub-folders and matching files, a filter choice, a
// file name field and UP, CANCEL and OPEN or SAVE buttons. Choosing a folder in the list
// enters it; choosing a file puts its name in the field. Saving over an existing file asks
// for a second press.
#pragma once

#include <memory>

#include "platform/dialogs/FileDialogs.h"
#include "platform/ui/Controls.h"

namespace tw {
namespace ui {
class UiLayer;
}

class InGameFileDialogs final : public FileDialogs {
  public:
    // Shows its window on that layer (the process-wide one when null).
    explicit InGameFileDialogs(ui::UiLayer* layer = nullptr);
    ~InGameFileDialogs() override;

    void openFile(const std::string& title, const std::vector<FileFilter>& filters,
                  DialogCallback done) override;
    void saveFile(const std::string& title, const std::string& proposedName,
                  const std::vector<FileFilter>& filters, DialogCallback done) override;
    bool isOpen() const override { return window_ != nullptr; }

    // What the user sees and does, for tests and keyboard shortcuts.
    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::filesystem::path& folder() const { return folder_; }
    void setFolder(const std::filesystem::path& folder);
    // The list's entries: "../", then folders ending in "/", then files, each by name.
    std::vector<std::string> entries() const;
    bool chooseEntry(const std::string& entry);
    void chooseFilter(int index);
    std::string fileName() const;
    void setFileName(const std::string& name);
    const std::string& status() const;
    // The OPEN or SAVE button; CANCEL.
    void confirm();
    void cancel();

  private:
    void show(const std::string& title, bool saving, const std::string& name,
              const std::vector<FileFilter>& filters, DialogCallback done);
    void refresh();
    void setStatus(const std::string& text);
    void finish(DialogResult result);

    ui::UiLayer* layer_;
    bool saving_ = false;
    std::vector<FileFilter> filters_;
    int filterIndex_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path confirmReplace_;
    DialogCallback done_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Label> folderLabel_;
    std::shared_ptr<ui::Label> statusLabel_;
    std::shared_ptr<ui::List> list_;
    std::shared_ptr<ui::DropDown> filterBox_;
    std::shared_ptr<ui::TextInput> nameInput_;
};

}  // namespace tw
