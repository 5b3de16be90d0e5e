/*
 * Keeps the best runs and loss counts in one process-wide store, as two JSON objects, "best" and
 * "losses", keyed by the level index as text. A write copies the whole section, changes one entry,
 * sets the section back and flushes. With no store in place, or a level outside the built-in
 * range, those reads give absent or zero and those writes do nothing. Written solutions come from
 * embedded files and need no store, but offering one depends on the loss count.
 */
#include "play/ReplayStore.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

#include "debug/Debug.h"
#include "platform/Embedded.h"
#include "platform/store/LocalStore.h"
#include "world/Levels.h"

TW_DECLARE_EMBEDDED_GROUP(solutions)

namespace tw {

namespace {

struct State {
    std::unique_ptr<LocalStore> store;
};

// The instance is built on the first call, so it does not depend on the order in which other
// statics are initialised.
State& state() {
    static State instance;
    return instance;
}

bool isBuiltIn(int levelIndex) {
    return levelIndex >= 0 && levelIndex < Levels::LEVEL_COUNT;
}

std::string levelKey(int levelIndex) {
    return std::to_string(levelIndex);
}

// Returns a copy, so a change counts only once it is set back. A missing or malformed section
// becomes an empty object, which callers can search and index by key.
nlohmann::json section(const LocalStore& store, const char* key) {
    const nlohmann::json* value = store.get(key);
    return value && value->is_object() ? *value : nlohmann::json::object();
}

// A failed flush is only warned about: recordWin still returns true and recordLoss still returns
// the new count.
void flush(LocalStore& store) {
    const FlushResult result = store.flush();
    if (!result.ok()) Debug::warn("The replays cannot be saved:", result.error);
}

}  // namespace

bool ReplayStore::open() {
    State& s = state();
    // A store already in place is kept, including one put there by use.
    if (s.store) return true;
    OpenStoreResult opened = openLocalStore(STORE_NAME);
    if (!opened.store) {
        Debug::warn("The replays store cannot be opened:", opened.error);
        return false;
    }
    if (!opened.store->openWarning().empty()) Debug::warn(opened.store->openWarning());
    s.store = std::move(opened.store);
    return true;
}

LocalStore* ReplayStore::store() {
    return state().store.get();
}

std::unique_ptr<LocalStore> ReplayStore::use(std::unique_ptr<LocalStore> store) {
    State& s = state();
    // The old store is moved out before the slot is overwritten, so the caller receives it alive
    // and can put it back later.
    auto previous = std::move(s.store);
    s.store = std::move(store);
    return previous;
}

bool ReplayStore::recordWin(int levelIndex, const ReplayLog& log, const std::string& day) {
    LocalStore* st = isBuiltIn(levelIndex) ? store() : nullptr;
    if (!st) return false;
    auto best = bestRunMs(levelIndex);
    // A tie keeps the older run. An entry without a valid "ms" counts as no run and is replaced.
    if (best && *best <= log.durationMs()) return false;
    nlohmann::json runs = section(*st, "best");
    nlohmann::json entry = log.toJson();
    // The length is stored beside the log so that bestRunMs can compare runs without rebuilding
    // their frames.
    entry["ms"] = log.durationMs();
    if (!day.empty()) entry["date"] = day;
    runs[levelKey(levelIndex)] = std::move(entry);
    st->set("best", std::move(runs));
    flush(*st);
    return true;
}

std::optional<ReplayLog> ReplayStore::bestRun(int levelIndex) {
    LocalStore* st = isBuiltIn(levelIndex) ? store() : nullptr;
    if (!st) return std::nullopt;
    const nlohmann::json runs = section(*st, "best");
    auto it = runs.find(levelKey(levelIndex));
    if (it == runs.end()) return std::nullopt;
    // hasBestRun checks only "ms", so a run can be reported there and still be absent here when
    // its log does not parse.
    return ReplayLog::fromJson(*it);
}

bool ReplayStore::hasBestRun(int levelIndex) {
    return bestRunMs(levelIndex).has_value();
}

std::optional<std::uint64_t> ReplayStore::bestRunMs(int levelIndex) {
    LocalStore* st = isBuiltIn(levelIndex) ? store() : nullptr;
    if (!st) return std::nullopt;
    const nlohmann::json runs = section(*st, "best");
    auto it = runs.find(levelKey(levelIndex));
    if (it == runs.end() || !it->is_object() || !it->contains("ms") ||
        !(*it)["ms"].is_number_integer() || (*it)["ms"].get<long long>() < 0) {
        return std::nullopt;
    }
    return (*it)["ms"].get<std::uint64_t>();
}

std::optional<std::string> ReplayStore::bestRunDate(int levelIndex) {
    // A length found here proves that the store is open and the entry is an object. The const
    // lookup below needs that, as it must not be given a missing key.
    if (!bestRunMs(levelIndex)) return std::nullopt;
    const nlohmann::json runs = section(*store(), "best");
    const nlohmann::json& entry = runs[levelKey(levelIndex)];
    if (!entry.contains("date") || !entry["date"].is_string()) return std::nullopt;
    std::string day = entry["date"].get<std::string>();
    // Only a day is shown; anything else a hand-edited store holds is not.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    return day;
}

std::string ReplayStore::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

int ReplayStore::recordLoss(int levelIndex) {
    LocalStore* st = isBuiltIn(levelIndex) ? store() : nullptr;
    if (!st) return 0;
    nlohmann::json counts = section(*st, "losses");
    // A count that is missing or not an integer reads as 0, so counting starts again at 1.
    const int count = losses(levelIndex) + 1;
    counts[levelKey(levelIndex)] = count;
    st->set("losses", std::move(counts));
    flush(*st);
    return count;
}

int ReplayStore::losses(int levelIndex) {
    LocalStore* st = isBuiltIn(levelIndex) ? store() : nullptr;
    if (!st) return 0;
    const nlohmann::json counts = section(*st, "losses");
    auto it = counts.find(levelKey(levelIndex));
    return it != counts.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::optional<ReplayLog> ReplayStore::solution(int levelIndex) {
    if (!isBuiltIn(levelIndex)) return std::nullopt;
    char name[32];
    // File names use the zero-based index in two digits: index 3 looks for "03.solution", while
    // the error message below calls it level 4.
    std::snprintf(name, sizeof name, "%02d.solution", levelIndex);
    const EmbeddedFile* file = embedded::solutions::find(name);
    if (!file) return std::nullopt;
    // The size is passed along, so the text does not depend on a closing zero byte.
    const std::string text(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
    try {
        return ReplayLog::fromScript(text);
    } catch (const std::invalid_argument& error) {
        Debug::error("The solution of level", levelIndex + 1, "cannot be read:", error.what());
        return std::nullopt;
    }
}

bool ReplayStore::offersSolution(int levelIndex) {
    // The count is tested first, so the script is parsed only once enough losses are recorded. A
    // solution that cannot be parsed is not offered.
    return isBuiltIn(levelIndex) && losses(levelIndex) >= LOSSES_BEFORE_SOLUTION &&
           solution(levelIndex).has_value();
}

}  // namespace tw
