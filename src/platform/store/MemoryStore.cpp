/*
 * Plays a persistent store in memory, with scripted flush results and a log of what each
 * successful flush or clear stored.
 */
#include "platform/store/MemoryStore.h"

namespace tw {

MemoryStore::MemoryStore(std::string name, nlohmann::json initial) : LocalStore(std::move(name)) {
    if (initial.is_object()) values_ = std::move(initial);
    stored_ = values_;
}

FlushResult MemoryStore::flush() {
    ++flushCount_;
    FlushResult result;
    if (!script_.empty()) {
        result = script_.front();
        script_.pop_front();
    }
    // Read-only overrides the script, yet the scripted result has been used up by then.
    if (readOnly_) result = {FlushStatus::Failed, "the store is read-only"};
    if (result.ok()) {
        flushed_.push_back(values_);
        // The old copy must move to the backup before the next line overwrites it.
        if (!keepBackup_) backup_ = stored_;
        stored_ = values_;
        keepBackup_ = false;
    }
    return result;
}

FlushResult MemoryStore::clear() {
    values_ = nlohmann::json::object();
    if (readOnly_) return {FlushStatus::Failed, "the store is read-only"};
    flushed_.push_back(values_);
    stored_ = values_;
    backup_.reset();
    return {};
}

}  // namespace tw
