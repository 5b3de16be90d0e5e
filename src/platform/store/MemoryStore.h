// A local store for tests: keeps its values in memory, remembers what each flush would
// have written, and answers flushes with scripted results (Flushed by default).
#pragma once

#include <deque>
#include <vector>

#include "platform/store/LocalStore.h"

namespace tw {

class MemoryStore final : public LocalStore {
  public:
    explicit MemoryStore(std::string name, nlohmann::json initial = nlohmann::json::object());

    // Results for the coming flushes, in order; once used up, flushes succeed again.
    void scriptFlush(FlushResult result) { script_.push_back(std::move(result)); }
    // The values as of each successful flush, oldest first.
    const std::vector<nlohmann::json>& flushed() const { return flushed_; }
    int flushCount() const { return flushCount_; }

    // The copy a file store keeps from before its last flush: each successful flush makes
    // the previous flush's values (or the initial ones) the backup, unless told to keep it.
    void setBackup(std::optional<nlohmann::json> backup) { backup_ = std::move(backup); }
    std::optional<nlohmann::json> backupValues() const override { return backup_; }
    void keepBackupAtNextFlush() override { keepBackup_ = true; }

    // Plays a store whose stored data could not be read: flushes fail from here on.
    void openReadOnly(std::string warning) {
        readOnly_ = true;
        openWarning_ = std::move(warning);
    }

    FlushResult flush() override;
    FlushResult clear() override;

  private:
    nlohmann::json stored_;
    std::optional<nlohmann::json> backup_;
    bool keepBackup_ = false;
    std::deque<FlushResult> script_;
    std::vector<nlohmann::json> flushed_;
    int flushCount_ = 0;
};

}  // namespace tw
