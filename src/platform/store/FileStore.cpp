/*
 * Keeps a store's values in memory and saves them as one JSON file with a backup beside it. open()
 * loads the file, falling back to the backup, and records any trouble as a warning instead of
 * failing. flush() writes a temporary file completely, turns the current file into the backup and
 * renames the new one into place, so an interrupted save leaves an earlier state to load. A file
 * that could not be read or moved aside makes the store read-only, which flush() and clear() both
 * respect.
 */
#include "platform/store/FileStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/store/FileStoreHooks.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

std::function<void()>& beforeRenameHook() {
    static std::function<void()> hook;
    return hook;
}

void warn(const std::string& text) {
    std::cerr << "[LocalStore] -> " << text << '\n';
}

// Call this straight after the failing system call, before another one can change errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

enum class ReadOutcome { Missing, Ok, Unreadable, Corrupt };

// Sets out only on Ok and why only on Unreadable or Corrupt. Missing is kept apart from Unreadable
// because load() may treat the first as a new store but must not overwrite the second.
ReadOutcome readValues(const fs::path& file, nlohmann::json& out, std::string& why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (ec) {
            why = ec.message();
            return ReadOutcome::Unreadable;
        }
        return ReadOutcome::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = errnoText("cannot read " + file.string());
        return ReadOutcome::Unreadable;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        why = "cannot read " + file.string();
        return ReadOutcome::Unreadable;
    }
    // With exceptions turned off, a syntax error gives a discarded value; an empty file ends up
    // here too and counts as Corrupt.
    nlohmann::json parsed = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        why = file.string() + " is not a JSON object";
        return ReadOutcome::Corrupt;
    }
    out = std::move(parsed);
    return ReadOutcome::Ok;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write may take only part of the bytes, so the loop goes on from where it stopped; a
        // call interrupted by a signal is simply repeated.
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is a change to the folder, so the folder needs its own sync to survive a power loss.
// This is best effort: errors are not reported.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// The hook runs in flush() once the temporary file is complete and before the backup or the
// store's file is touched. An empty function removes it.
void setFileStoreBeforeRenameHook(std::function<void()> hook) {
    beforeRenameHook() = std::move(hook);
}

// Indents with one tab per level and leaves non-ASCII text unescaped. Object keys come out sorted,
// so equal values give equal text.
std::string serializeStoreValues(const nlohmann::json& values) {
    // Invalid UTF-8 in a string is replaced rather than failing the whole save.
    return values.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

FileStore::FileStore(std::string name, fs::path file)
    : LocalStore(std::move(name)), file_(std::move(file)) {}

fs::path FileStore::backupFile() const {
    return fs::path(file_.string() + ".bak");
}
// It sits in the same folder as the store's file, since a rename is only atomic within one file
// system.
fs::path FileStore::tempFile() const {
    return fs::path(file_.string() + ".tmp");
}

OpenStoreResult FileStore::open(const std::string& name, const fs::path& folder) {
    // The name becomes part of a path, so it is checked before anything is created on disk.
    if (!isValidStoreName(name)) return {nullptr, "invalid store name '" + name + "'"};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        return {nullptr, "cannot create folder " + folder.string() + ": " +
                             (ec ? ec.message() : std::string("not a folder"))};
    }
    std::unique_ptr<FileStore> store(new FileStore(name, folder / (name + ".json")));
    store->load();
    return {std::move(store), {}};
}

// Chooses by outcome: a good file is used as it is, a missing one gives way to the backup, an
// unreadable one is left alone, and a damaged one is moved aside before the backup is tried.
void FileStore::load() {
    std::string why;
    nlohmann::json values;
    ReadOutcome outcome = readValues(file_, values, why);
    if (outcome == ReadOutcome::Ok) {
        values_ = std::move(values);
        return;
    }
    if (outcome == ReadOutcome::Missing) {
        // A crash before the first rename can leave only the backup behind.
        if (readValues(backupFile(), values, why) == ReadOutcome::Ok) {
            values_ = std::move(values);
            openWarning_ = "store '" + name() + "' was missing; opened from its backup";
            warn(openWarning_);
        }
        // With no backup either, this is a new store and gives no warning.
        return;
    }
    openWarning_ = "store '" + name() + "': " + why;
    if (outcome == ReadOutcome::Unreadable) {
        // Permissions or an I/O fault, not damage: the file may well hold the newest save,
        // so it is neither moved nor overwritten, and nor is the backup.
        readOnly_ = true;
        std::string backupWhy;
        if (readValues(backupFile(), values, backupWhy) == ReadOutcome::Ok) {
            values_ = std::move(values);
            openWarning_ += "; opened read-only from its backup";
        } else {
            openWarning_ += "; opened empty and read-only";
        }
        openWarning_ +=
            ", and nothing will be saved until the game is restarted with the "
            "file readable";
        warn(openWarning_);
        return;
    }
    // Keep the bad file for inspection, out of the way of the next flush.
    fs::path aside = file_.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        // The damaged file still holds the store's name, and a flush would replace it.
        readOnly_ = true;
        openWarning_ += "; it could not be moved aside (" + ec.message() +
                        "), so this store will not be written";
    } else {
        openWarning_ += "; moved to " + aside.filename().string();
    }
    if (readValues(backupFile(), values, why) == ReadOutcome::Ok) {
        values_ = std::move(values);
        openWarning_ += "; opened from its backup";
    } else {
        openWarning_ += "; opened empty";
    }
    warn(openWarning_);
}

// A missing, unreadable or damaged backup all give nullopt; the values in memory are not affected.
std::optional<nlohmann::json> FileStore::backupValues() const {
    nlohmann::json values;
    std::string why;
    if (readValues(backupFile(), values, why) != ReadOutcome::Ok) return std::nullopt;
    return values;
}

FlushResult FileStore::flush() {
    if (readOnly_) {
        return {FlushStatus::Failed, "the stored file of '" + name() +
                                         "' could not be read; not overwriting it or its backup"};
    }
    const fs::path temp = tempFile();
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return {FlushStatus::Failed, errnoText("cannot create " + temp.string())};
    const std::string bytes = serializeStoreValues(values_);
    bool written = writeAll(fd, bytes);
    std::string error = written ? "" : errnoText("cannot write " + temp.string());
    // The bytes must reach the disk before the rename; otherwise a crash could leave the store's
    // name on an incomplete file.
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errnoText("cannot sync " + temp.string());
    }
    // Some file systems report a failed write only on close. The first error is the one kept.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errnoText("cannot close " + temp.string());
    }
    if (!written) {
        ::unlink(temp.c_str());
        return {FlushStatus::Failed, error};
    }
    if (beforeRenameHook()) beforeRenameHook()();
    // The current file becomes the backup by a second link, so the store's own name always
    // points at a complete file; rename then swaps the new one in atomically.
    const fs::path backup = backupFile();
    // When the store's file is absent, as after opening from the backup, the backup stays
    // untouched through this save.
    if (!keepBackup_ && ::access(file_.c_str(), F_OK) == 0) {
        ::unlink(backup.c_str());
        // A link cannot replace an existing name, hence the unlink before it; where links are not
        // supported, a copy serves instead.
        if (::link(file_.c_str(), backup.c_str()) != 0) {
            std::error_code ec;
            fs::copy_file(file_, backup, fs::copy_options::overwrite_existing, ec);
        }
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        error = errnoText("cannot replace " + file_.string());
        ::unlink(temp.c_str());
        return {FlushStatus::Failed, error};
    }
    syncFolder(file_.parent_path());
    // Cleared only after a successful save, so a failed one leaves the backup protected for the
    // next try.
    keepBackup_ = false;
    return {};
}

FlushResult FileStore::clear() {
    values_ = nlohmann::json::object();
    // The values in memory are already empty here; flush() supplies the read-only failure without
    // touching the disk.
    if (readOnly_) return flush();
    std::error_code ec;
    // Removing a file that does not exist is not an error, so clearing a store that was never
    // saved succeeds.
    fs::remove(file_, ec);
    if (ec) return {FlushStatus::Failed, "cannot remove " + file_.string() + ": " + ec.message()};
    fs::remove(backupFile(), ec);
    return {};
}

}  // namespace tw
