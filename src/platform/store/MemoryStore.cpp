#include "platform/store/MemoryStore.h"

namespace tw {

MemoryStore::MemoryStore(std::string name, nlohmann::json initial) : LocalStore(std::move(name)) {
    if (initial.is_object()) values_ = std::move(initial);
}

FlushResult MemoryStore::flush() {
    ++flushCount_;
    FlushResult result;
    if (!script_.empty()) {
        result = script_.front();
        script_.pop_front();
    }
    if (result.ok()) flushed_.push_back(values_);
    return result;
}

FlushResult MemoryStore::clear() {
    values_ = nlohmann::json::object();
    flushed_.push_back(values_);
    return {};
}

}  // namespace tw
