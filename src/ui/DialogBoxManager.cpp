/*
 * Keeps the list of open dialogs and links each to the stage through its onClose. A dialog that
 * closes itself calls back into close, which takes it off the stage, drops it from the list and
 * destroys it.
 */
#include "ui/DialogBoxManager.h"

#include <algorithm>

#include "platform/display/Stage.h"

namespace tw {

DialogBoxManager::DialogBoxManager(Stage* stage) : stage_(stage) {}

DialogBoxManager::~DialogBoxManager() {
    // The handlers capture this, so a dialog outliving the manager must not call them.
    for (const auto& dialog : dialogs_) dialog->onClose = nullptr;
}

void DialogBoxManager::show(const std::shared_ptr<DialogBox>& dialog) {
    if (!dialog || !stage_ || dialogs_.size() >= maxDialogBoxes) return;
    dialog->show(*stage_);
    dialogs_.push_back(dialog);
    dialog->onClose = [this](DialogBox& closed) { close(closed); };
}

void DialogBoxManager::close(DialogBox& dialog) {
    if (auto* parent = dialog.parent(); parent && parent == stage_) parent->removeChild(dialog);
    auto found = std::find_if(dialogs_.begin(), dialogs_.end(),
                              [&](const auto& open) { return open.get() == &dialog; });
    if (found == dialogs_.end()) return;
    // The list's reference may be the last one; keep the dialog until it is destroyed.
    auto keepAlive = *found;
    dialogs_.erase(found);
    keepAlive->destroy();
}

// Ends because each close erases the front entry.
void DialogBoxManager::closeAll() {
    while (!dialogs_.empty()) close(*dialogs_.front());
}

}  // namespace tw
