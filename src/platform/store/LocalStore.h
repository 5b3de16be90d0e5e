// Persistent key/value stores by name: the progress record and the rating flag live in one.
// A store holds JSON values under string keys in memory; flush() writes them out and says
// whether the write is done, pending or failed. Opening never fails hard: a store whose
// stored data cannot be read opens from its backup or empty, and says so in its warning.
//
// openLocalStore() keeps each store as one JSON file in the user's data folder; tests point
// that folder elsewhere with setLocalStoreRoot(), or use MemoryStore.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tw {

enum class FlushStatus {
    Flushed,  // on persistent storage
    Pending,  // waiting for the user to grant space; not written yet
    Failed,   // not written; error says why
};

struct FlushResult {
    FlushStatus status = FlushStatus::Flushed;
    std::string error;
    bool ok() const { return status == FlushStatus::Flushed; }
};

class LocalStore {
  public:
    explicit LocalStore(std::string name) : name_(std::move(name)) {}
    virtual ~LocalStore() = default;
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const std::string& name() const { return name_; }

    bool contains(const std::string& key) const { return values_.contains(key); }
    // The value under the key, or nullptr.
    const nlohmann::json* get(const std::string& key) const;
    void set(const std::string& key, nlohmann::json value);
    // False when the key was not there.
    bool erase(const std::string& key);
    // The whole key/value object.
    const nlohmann::json& values() const { return values_; }
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }

    // Writes the values to persistent storage.
    virtual FlushResult flush() = 0;
    // Removes every key and the stored data.
    virtual FlushResult clear() = 0;

    // What went wrong while opening (a corrupt file set aside, say); empty when nothing did.
    const std::string& openWarning() const { return openWarning_; }
    // The stored data exists but could not be read, so the values came from the backup (or
    // nowhere): every flush and clear fails, and neither copy is touched, for this run.
    bool readOnly() const { return readOnly_; }

    // The values of the copy the store keeps from before its last flush, when it keeps one.
    virtual std::optional<nlohmann::json> backupValues() const { return std::nullopt; }
    // The stored values turned out damaged: the next successful flush replaces them but
    // leaves the backup as it is, so a sound backup is never traded for a damaged copy.
    virtual void keepBackupAtNextFlush() {}

  protected:
    nlohmann::json values_ = nlohmann::json::object();
    std::string openWarning_;
    bool readOnly_ = false;

  private:
    std::string name_;
};

struct OpenStoreResult {
    std::unique_ptr<LocalStore> store;  // null when the store cannot be made at all
    std::string error;
};

// A store name is usable when it is non-empty, holds no path separator or NUL, and is
// not "." or ".."; the same holds for each segment of a local path.
bool isValidStoreName(const std::string& name);

// Opens or creates the store NAME in the user's data folder; localPath ("levels/x")
// narrows it to a sub-folder. Refuses names and paths that would leave the folder.
OpenStoreResult openLocalStore(const std::string& name, const std::string& localPath = {});

// The folder openLocalStore uses: by default SDL's preference path for this game.
std::filesystem::path localStoreRoot();
// Redirects every later openLocalStore; nullopt restores the default folder. Returns the
// redirection it replaces, so that a nested one can hand the folder back on leaving.
std::optional<std::filesystem::path> setLocalStoreRoot(std::optional<std::filesystem::path> root);

}  // namespace tw
