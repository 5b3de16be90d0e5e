/*
 * Holds what the dialog implementations share: filter matching, loading and saving a chosen file,
 * and the choice of the process-wide dialogs. Loading and saving wrap the caller's callback in one
 * that does the file work after the user has answered, then pass on the outcome. A cancelled or
 * failed dialog goes through without touching a file. A file error after a choice turns the
 * outcome into Failed.
 */
#include "platform/dialogs/FileDialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/dialogs/InGameFileDialogs.h"
#include "platform/dialogs/SystemFileDialogs.h"

namespace tw {

namespace {

// Returned by reference so that the setter can write the pointer through it.
FileDialogs*& installedDialogs() {
    static FileDialogs* dialogs = nullptr;
    return dialogs;
}

// A '*' tries each remaining tail of the name, the empty one included. For "*.lxl" and "a.lxl",
// the tail "a.lxl" fails and ".lxl" matches. The whole name must be used up, so "*.lxl" does not
// match "a.lxl.tmp".
bool wildcardMatch(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (wildcardMatch(pattern + 1, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name))) {
            return false;
        }
    }
    return !*name;
}

}  // namespace

bool matchesFilters(const std::string& fileName, const std::vector<FileFilter>& filters) {
    if (filters.empty()) return true;
    for (const auto& filter : filters) {
        for (const auto& pattern : filter.patterns) {
            if (wildcardMatch(pattern.c_str(), fileName.c_str())) return true;
        }
    }
    return false;
}

std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& data) {
    // A path ending in a slash has no file name and is refused before anything is created.
    if (path.empty() || path.filename().empty()) return "no file name";
    // The temporary sits in the target's own folder because a rename cannot cross file systems.
    // One left by an earlier run is removed first, since O_EXCL refuses a name that exists.
    const std::filesystem::path temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
    std::size_t done = 0;
    std::string error;
    // A write may take only part of the data or be interrupted by a signal, so the loop goes on
    // from the bytes already written.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so that the new name does not come to stand for
    // content that has not reached the disk. The first error is the one kept, and it stops the
    // rename, leaving the old file as it was.
    if (error.empty() && ::fsync(fd) != 0) error = "cannot sync " + temp.string();
    if (::close(fd) != 0 && error.empty()) error = "cannot close " + temp.string();
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
    }
    if (!error.empty()) ::unlink(temp.c_str());
    return error;
}

void FileDialogs::openAndLoad(const std::string& title, const std::vector<FileFilter>& filters,
                              std::function<void(const FileLoadResult&)> done,
                              std::uintmax_t maxBytes) {
    // The lambda owns its copies of the callback and the limit because it may run long after this
    // call has returned.
    openFile(title, filters, [done = std::move(done), maxBytes](const DialogResult& chosen) {
        FileLoadResult result;
        result.outcome = chosen.outcome;
        result.path = chosen.path;
        result.error = chosen.error;
        if (chosen.chosen()) {
            std::ifstream in(chosen.path, std::ios::binary);
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(chosen.path, ec);
            // On Linux a folder can be opened as a stream, so an open stream alone does not prove
            // there is a file to read.
            if (!in || std::filesystem::is_directory(chosen.path, ec)) {
                result.outcome = DialogOutcome::Failed;
                result.error = "cannot read " + chosen.path.string();
            } else if (!ec && size > maxBytes) {
                result.outcome = DialogOutcome::Failed;
                result.error = "the file is " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(maxBytes) + " it may have";
            } else {
                result.data.assign(std::istreambuf_iterator<char>(in), {});
                if (in.bad()) {
                    result.outcome = DialogOutcome::Failed;
                    result.error = "cannot read " + chosen.path.string();
                    // A read that breaks off hands over no partial data.
                    result.data.clear();
                }
            }
        }
        if (done) done(result);
    });
}

void FileDialogs::saveData(const std::string& title, std::vector<std::uint8_t> data,
                           const std::string& proposedName, const std::vector<FileFilter>& filters,
                           DialogCallback done) {
    // The bytes move into the callback and stay there until the user answers, so the caller need
    // not keep them. After a failed write, the result still carries the chosen path beside the
    // error.
    saveFile(title, proposedName, filters,
             [data = std::move(data), done = std::move(done)](const DialogResult& chosen) {
                 DialogResult result = chosen;
                 if (chosen.chosen()) {
                     std::string error = writeFileAtomically(chosen.path, data);
                     if (!error.empty()) {
                         result.outcome = DialogOutcome::Failed;
                         result.error = error;
                     }
                 }
                 if (done) done(result);
             });
}

FileDialogs& fileDialogs() {
    if (installedDialogs()) return *installedDialogs();
    // Built on the first call made with nothing installed, then kept for the life of the process.
    // Later calls do not look for a system dialog again.
    static std::unique_ptr<FileDialogs> fallback = [] {
        std::unique_ptr<FileDialogs> system = SystemFileDialogs::createIfAvailable();
        if (system) return system;
        return std::unique_ptr<FileDialogs>(std::make_unique<InGameFileDialogs>());
    }();
    return *fallback;
}

// Only the pointer is stored, so the object must stay alive until another one or nullptr is
// installed.
void setFileDialogs(FileDialogs* dialogs) {
    installedDialogs() = dialogs;
}

}  // namespace tw
