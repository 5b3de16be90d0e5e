// File open and save dialogs with file-type filters, for the level editor's LOAD and SAVE.
// A dialog is asked for and answers later, between frames, through its callback; the editor
// never blocks its frame loop on the user. The helpers openAndLoad and saveData add the
// reading and the (atomic) writing of the chosen file, the way a file reference of a
// display runtime loads and saves.
//
// Implementations: the desktop's own dialog through zenity or kdialog (SystemFileDialogs),
// a browser made of the UI controls (InGameFileDialogs), and a scripted one for tests.
// fileDialogs() is the process-wide one: the first that works here unless one is installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// Files shown in a dialog: a description ("XML") and name patterns ("*.lxl").
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

enum class DialogOutcome { Chosen, Cancelled, Failed };

struct DialogResult {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    std::filesystem::path path;
    std::string error;
    bool chosen() const { return outcome == DialogOutcome::Chosen; }
};

struct FileLoadResult {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    std::filesystem::path path;
    std::vector<std::uint8_t> data;
    std::string error;
    bool ok() const { return outcome == DialogOutcome::Chosen; }
};

using DialogCallback = std::function<void(const DialogResult&)>;

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    // One dialog at a time: a request while one is open answers Failed at once.
    virtual void openFile(const std::string& title, const std::vector<FileFilter>& filters,
                          DialogCallback done) = 0;
    virtual void saveFile(const std::string& title, const std::string& proposedName,
                          const std::vector<FileFilter>& filters, DialogCallback done) = 0;
    virtual bool isOpen() const = 0;

    // Asks for a file and reads it whole; a file larger than maxBytes fails unread.
    void openAndLoad(const std::string& title, const std::vector<FileFilter>& filters,
                     std::function<void(const FileLoadResult&)> done,
                     std::uintmax_t maxBytes = UINTMAX_MAX);
    // Asks where to save and writes the data there, replacing the file atomically.
    void saveData(const std::string& title, std::vector<std::uint8_t> data,
                  const std::string& proposedName, const std::vector<FileFilter>& filters,
                  DialogCallback done);
};

// True when the name matches one of the filters' patterns ('*' and '?' wildcards, letter
// case ignored); no filters match everything.
bool matchesFilters(const std::string& fileName, const std::vector<FileFilter>& filters);

// Writes a file through a temporary beside it and a rename; empty on success, else why.
std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& data);

// The process-wide dialogs: the installed ones, else SystemFileDialogs when zenity or
// kdialog can be used, else InGameFileDialogs on the UI layer.
FileDialogs& fileDialogs();
// Installs dialogs (not owned); nullptr goes back to the default.
void setFileDialogs(FileDialogs* dialogs);

}  // namespace tw
