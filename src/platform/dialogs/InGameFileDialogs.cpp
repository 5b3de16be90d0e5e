/*
 * A file browser built from UI controls in one window, used for both opening and saving. A request
 * builds the window and fills the list from the current folder; picking a list entry either
 * changes folder or fills the name field, and the confirm button checks that name and ends the
 * dialog. Each ending goes through one function that removes the window before it calls the caller
 * back. The folder is kept from one dialog to the next, while filter, name and pending replacement
 * start afresh.
 */
#include "platform/dialogs/InGameFileDialogs.h"

#include <algorithm>

#include "platform/ui/UiLayer.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// Window size in pixels; centred in the 800 by 550 area used below, the window stands at 150, 110.
constexpr double WIDTH = 500;
constexpr double HEIGHT = 330;

// Gives, for example, "XML (*.xml *.lxl)" for a filter with two patterns.
std::string filterLabel(const FileFilter& filter) {
    std::string patterns;
    for (const auto& pattern : filter.patterns) patterns += (patterns.empty() ? "" : " ") + pattern;
    return filter.description + " (" + patterns + ")";
}

}  // namespace

// A null layer means the shared UI layer, looked up at each use. If the working directory cannot
// be read, browsing starts at the root.
InGameFileDialogs::InGameFileDialogs(ui::UiLayer* layer) : layer_(layer) {
    std::error_code ec;
    folder_ = fs::current_path(ec);
    if (ec) folder_ = "/";
}

// The controls' callbacks hold this object's address, so an open window must leave the layer with
// it. The caller's callback is not called here.
InGameFileDialogs::~InGameFileDialogs() {
    if (window_) (layer_ ? *layer_ : ui::uiLayer()).remove(window_);
}

void InGameFileDialogs::openFile(const std::string& title, const std::vector<FileFilter>& filters,
                                 DialogCallback done) {
    show(title, false, {}, filters, std::move(done));
}

void InGameFileDialogs::saveFile(const std::string& title, const std::string& proposedName,
                                 const std::vector<FileFilter>& filters, DialogCallback done) {
    // Only the last part of the proposal is kept, so "levels/a.lxl" becomes "a.lxl"; the folder
    // comes from the browser.
    show(title, true, fs::path(proposedName).filename().string(), filters, std::move(done));
}

void InGameFileDialogs::show(const std::string& title, bool saving, const std::string& name,
                             const std::vector<FileFilter>& filters, DialogCallback done) {
    // The second request is answered at once and the open dialog keeps its own callback and state.
    if (isOpen()) {
        if (done) done({DialogOutcome::Failed, {}, "a file dialog is already open"});
        return;
    }
    saving_ = saving;
    filters_ = filters;
    filterIndex_ = 0;
    done_ = std::move(done);
    confirmReplace_.clear();

    window_ = std::make_shared<ui::Window>(title);
    window_->setSize(WIDTH, HEIGHT);
    window_->setPosition((800 - WIDTH) / 2, (550 - HEIGHT) / 2);
    window_->setHasCloseButton(true);
    window_->setOnClose([this] { cancel(); });

    folderLabel_ = std::make_shared<ui::Label>();
    folderLabel_->setPosition(5, 5);
    folderLabel_->setSize(WIDTH - 10, 20);
    list_ = std::make_shared<ui::List>();
    list_->setPosition(5, 30);
    list_->setSize(WIDTH - 10, 190);
    list_->setOnSelect([this](int index) {
        // The folder is read again here, so the index is checked against the fresh list; this also
        // ignores the -1 of an empty selection.
        auto all = entries();
        if (index >= 0 && index < static_cast<int>(all.size())) {
            chooseEntry(all[static_cast<std::size_t>(index)]);
        }
    });
    filterBox_ = std::make_shared<ui::DropDown>();
    filterBox_->setPosition(5, 225);
    filterBox_->setSize(240, 20);
    std::vector<std::string> labels;
    for (const auto& filter : filters_) labels.push_back(filterLabel(filter));
    // This entry comes after the filters, so its index equals their number: with two filters, 0
    // and 1 are filters and 2 shows everything.
    labels.emplace_back("All files (*)");
    filterBox_->setItems(labels);
    filterBox_->setSelectedIndex(0);
    filterBox_->setOnSelect([this](int index) { chooseFilter(index); });
    nameInput_ = std::make_shared<ui::TextInput>(name);
    nameInput_->setPosition(250, 225);
    nameInput_->setSize(WIDTH - 255, 20);
    statusLabel_ = std::make_shared<ui::Label>();
    statusLabel_->setPosition(5, 250);
    statusLabel_->setSize(WIDTH - 10, 20);
    // The parent of the root is the root itself, so the button does no harm there.
    auto up = std::make_shared<ui::PushButton>("UP", [this] { setFolder(folder_.parent_path()); });
    up->setPosition(5, 280);
    up->setSize(100, 20);
    auto cancelButton = std::make_shared<ui::PushButton>("CANCEL", [this] { cancel(); });
    cancelButton->setPosition(WIDTH - 210, 280);
    cancelButton->setSize(100, 20);
    auto confirmButton =
        std::make_shared<ui::PushButton>(saving_ ? "SAVE" : "OPEN", [this] { confirm(); });
    confirmButton->setPosition(WIDTH - 105, 280);
    confirmButton->setSize(100, 20);
    for (const std::shared_ptr<ui::Control>& control :
         std::vector<std::shared_ptr<ui::Control>>{folderLabel_, list_, filterBox_, nameInput_,
                                                   statusLabel_, up, cancelButton, confirmButton}) {
        window_->addChild(control);
    }
    (layer_ ? *layer_ : ui::uiLayer()).add(window_);
    // Called last because it writes to the label and the list made above.
    refresh();
}

// A path that is not a folder leaves the current one in place and only sets the status. Otherwise
// the path is made canonical, which resolves links and ".." parts, and is kept as given if that
// fails. A pending replacement is forgotten, so SAVE asks again after a change of folder.
void InGameFileDialogs::setFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        setStatus("Not a folder: " + folder.string());
        return;
    }
    folder_ = fs::weakly_canonical(folder, ec);
    if (ec) folder_ = folder;
    confirmReplace_.clear();
    refresh();
}

// Lists "../" first unless at the root, then folders, then files, each group sorted by character
// code, so "Z" comes before "a". Folders carry a trailing slash, which a file name cannot contain,
// and are shown whatever the filter.
std::vector<std::string> InGameFileDialogs::entries() const {
    std::vector<std::string> folders, files;
    const bool allFiles = filterIndex_ >= static_cast<int>(filters_.size());
    const std::vector<FileFilter> active =
        allFiles ? std::vector<FileFilter>{}
                 : std::vector<FileFilter>{filters_[static_cast<std::size_t>(filterIndex_)]};
    std::error_code ec;
    // The error-code forms keep an unreadable folder from throwing: the loop ends and the names
    // gathered so far are shown.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names that start with a dot are left out, even under "All files".
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(name + "/");
        } else if (matchesFilters(name, active)) {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::vector<std::string> all;
    if (folder_.has_parent_path() && folder_ != folder_.root_path()) all.emplace_back("../");
    all.insert(all.end(), folders.begin(), folders.end());
    all.insert(all.end(), files.begin(), files.end());
    return all;
}

// The entry must be in the list as it stands now, otherwise nothing changes and the result is
// false. A file only fills the name field; the dialog stays open until it is confirmed.
bool InGameFileDialogs::chooseEntry(const std::string& entry) {
    auto all = entries();
    if (std::find(all.begin(), all.end(), entry) == all.end()) return false;
    if (entry == "../") {
        setFolder(folder_.parent_path());
    } else if (entry.back() == '/') {
        // The slash that marks a folder is cut off again, so "maps/" enters "maps".
        setFolder(folder_ / entry.substr(0, entry.size() - 1));
    } else {
        setFileName(entry);
        confirmReplace_.clear();
    }
    return true;
}

void InGameFileDialogs::chooseFilter(int index) {
    // The upper limit is the number of filters, not one less, because that index is the "All
    // files" entry.
    filterIndex_ = std::clamp(index, 0, static_cast<int>(filters_.size()));
    if (filterBox_) filterBox_->setSelectedIndex(filterIndex_);
    refresh();
}

// The field is not cleared when a dialog ends, so the last name can still be read then; before the
// first dialog the result is empty.
std::string InGameFileDialogs::fileName() const {
    return nameInput_ ? nameInput_->text() : "";
}

void InGameFileDialogs::setFileName(const std::string& name) {
    if (nameInput_) nameInput_->setText(name);
}

const std::string& InGameFileDialogs::status() const {
    // A static empty string gives the returned reference something lasting to point to before the
    // first dialog.
    static const std::string none;
    return statusLabel_ ? statusLabel_->text() : none;
}

void InGameFileDialogs::setStatus(const std::string& text) {
    if (statusLabel_) statusLabel_->setText(text);
}

void InGameFileDialogs::refresh() {
    if (!window_) return;
    folderLabel_->setText(folder_.string());
    list_->setItems(entries());
    list_->setSelectedIndex(-1);
}

// Each check that fails sets the status and leaves the window open, so the user can correct the
// name. Opening needs an existing regular file; saving accepts a new name.
void InGameFileDialogs::confirm() {
    if (!window_) return;
    const std::string name = fileName();
    // The name field names a file in the folder shown; folders are entered through the list.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        setStatus("Enter a file name (without folders).");
        return;
    }
    const fs::path path = folder_ / name;
    std::error_code ec;
    if (!saving_) {
        if (!fs::is_regular_file(path, ec)) {
            setStatus("No such file: " + name);
            return;
        }
        finish({DialogOutcome::Chosen, path, {}});
        return;
    }
    if (fs::is_directory(path, ec)) {
        setStatus(name + " is a folder.");
        return;
    }
    // Replacing takes two presses: the first remembers the path and warns, the second finds the
    // same path and goes on. If the name was changed to another existing file in between, the
    // paths differ and the warning comes again.
    if (fs::exists(path, ec) && confirmReplace_ != path) {
        confirmReplace_ = path;
        setStatus(name + " exists. Press SAVE again to replace it.");
        return;
    }
    finish({DialogOutcome::Chosen, path, {}});
}

void InGameFileDialogs::cancel() {
    if (window_) finish({DialogOutcome::Cancelled, {}, {}});
}

// The window and the stored callback are cleared before the callback runs, so it may ask for
// another dialog at once. Clearing them afterwards would wipe out what that new request had just
// set.
void InGameFileDialogs::finish(DialogResult result) {
    (layer_ ? *layer_ : ui::uiLayer()).remove(window_);
    window_.reset();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(result);
}

}  // namespace tw
