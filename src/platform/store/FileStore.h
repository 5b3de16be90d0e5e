// A local store kept as one JSON file, NAME.json, in a folder.
// Writes are atomic: flush() writes NAME.json.tmp, syncs it, keeps the current file as
// NAME.json.bak and renames the new file into place, so a crash at any point leaves either
// the old or the new values on disk. A file that cannot be parsed is moved aside to
// NAME.json.corrupt-<time> (never overwritten) and the store opens from the backup, or empty.
// A file that exists but cannot be read is not corrupt: the store opens read-only from the
// backup and writes neither file, since either may hold the only copy of the last save.
#pragma once

#include <filesystem>

#include "platform/store/LocalStore.h"

namespace tw {

class FileStore final : public LocalStore {
  public:
    // Opens NAME in folder, creating the folder when needed. Fails only for an invalid name
    // or a folder that cannot be made; a store that cannot be read opens empty with a warning.
    static OpenStoreResult open(const std::string& name, const std::filesystem::path& folder);

    FlushResult flush() override;
    FlushResult clear() override;
    std::optional<nlohmann::json> backupValues() const override;
    void keepBackupAtNextFlush() override { keepBackup_ = true; }

    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path backupFile() const;
    std::filesystem::path tempFile() const;

  private:
    FileStore(std::string name, std::filesystem::path file);
    void load();

    std::filesystem::path file_;
    bool keepBackup_ = false;
};

// The byte form of a store on disk.
std::string serializeStoreValues(const nlohmann::json& values);

}  // namespace tw
