// Shows dialogs on one stage, at most maxDialogBoxes of them at a time, and takes each off
// the stage and destroys it when it closes. A request beyond the limit, or without a stage,
// is dropped without a word: the game keeps a single dialog up and ignores the rest.
#pragma once

#include <memory>
#include <vector>

#include "ui/DialogBox.h"

namespace tw {

class Stage;

class DialogBoxManager {
  public:
    explicit DialogBoxManager(Stage* stage);
    ~DialogBoxManager();
    DialogBoxManager(const DialogBoxManager&) = delete;
    DialogBoxManager& operator=(const DialogBoxManager&) = delete;

    void show(const std::shared_ptr<DialogBox>& dialog);
    // Off the stage; destroyed and forgotten when it is one of the open dialogs.
    void close(DialogBox& dialog);
    void closeAll();
    bool hasDialogBox() const { return !dialogs_.empty(); }
    unsigned totalDialogBoxes() const { return static_cast<unsigned>(dialogs_.size()); }
    const std::vector<std::shared_ptr<DialogBox>>& dialogs() const { return dialogs_; }
    Stage* stage() const { return stage_; }

    unsigned maxDialogBoxes = 1;

  private:
    Stage* stage_;
    std::vector<std::shared_ptr<DialogBox>> dialogs_;
};

}  // namespace tw
