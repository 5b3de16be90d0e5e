/*
 * Forwards key/value calls to one store shared by the whole process and turns its flush results
 * into plain answers and debug output. The store and the settings handler live in a single static
 * SaveState, so the latest init() decides where data goes. Changes made through setData() or
 * clearData() need a save() after them to be flushed.
 */
#include "game/SaveUtil.h"

#include <cmath>

#include "game/DebugOutput.h"
#include "platform/store/LocalStore.h"

namespace tw {

namespace {

struct SaveState {
    std::unique_ptr<LocalStore> store;
    std::function<void()> showStorageSettings;
};

// Built on the first call, so it is ready even if another static initialiser asks for it early.
SaveState& saveState() {
    static SaveState s;
    return s;
}

void showStorageSettings() {
    // The handler is copied before the call, so it may replace or reset the registered one while
    // it runs.
    if (auto handler = saveState().showStorageSettings) handler();
}

bool truthy(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return false;
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>() != 0;
        case nlohmann::json::value_t::number_unsigned:
            return value.get<std::uint64_t>() != 0;
        case nlohmann::json::value_t::number_float: {
            const double d = value.get<double>();
            return d != 0 && !std::isnan(d);
        }
        case nlohmann::json::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        // Lists and objects end up here, so even empty ones count as true.
        default:
            return true;
    }
}

}  // namespace

bool SaveUtil::init(const std::string& name, const std::string& localPath) {
    OpenStoreResult opened = openLocalStore(name, localPath);
    if (!opened.store) {
        // A failed opening also closes the store used until now, so loaded() turns false and later
        // writes are ignored.
        saveState().store.reset();
        writeDebugOutput("[SaveUtil] -> Unable to create the local shared object.\n " +
                         opened.error);
        return false;
    }
    // The warning has to be read before the move below, which leaves opened.store null.
    if (!opened.store->openWarning().empty()) {
        writeDebugOutput("[SaveUtil] -> " + opened.store->openWarning());
    }
    saveState().store = std::move(opened.store);
    return true;
}

void SaveUtil::init(std::unique_ptr<LocalStore> store) {
    saveState().store = std::move(store);
}

bool SaveUtil::loaded() {
    return saveState().store != nullptr;
}
// The pointer is borrowed: the next init() or reset() that replaces the store makes it invalid.
LocalStore* SaveUtil::store() {
    return saveState().store.get();
}

bool SaveUtil::hasData() {
    return loaded() && !store()->empty();
}

void SaveUtil::setData(const std::string& key, nlohmann::json value) {
    if (loaded()) store()->set(key, std::move(value));
}

void SaveUtil::setDataFromObject(const nlohmann::json& object) {
    if (!loaded() || !object.is_object()) return;
    // Keys that the object does not name keep their stored values.
    for (const auto& [key, value] : object.items()) store()->set(key, value);
}

nlohmann::json SaveUtil::getData(const std::string& key) {
    if (!loaded()) return nullptr;
    const nlohmann::json* value = store()->get(key);
    // A missing key and a stored null look the same to the caller.
    return value ? *value : nlohmann::json(nullptr);
}

nlohmann::json SaveUtil::getData() {
    if (!loaded()) return nullptr;
    return store()->values();
}

bool SaveUtil::exists(const std::string& key) {
    if (!loaded()) return false;
    const nlohmann::json* value = store()->get(key);
    // This is stricter than presence: a key holding 0 or false answers false.
    return value && truthy(*value);
}

bool SaveUtil::save() {
    if (!loaded()) return false;
    const FlushResult result = store()->flush();
    switch (result.status) {
        case FlushStatus::Flushed:
            return true;
        case FlushStatus::Pending:
            writeDebugOutput("[SaveUtil] -> Not enough memory for local storage.");
            showStorageSettings();
            return false;
        case FlushStatus::Failed:
            writeDebugOutput("[SaveUtil] -> Unable to save.\n " + result.error);
            showStorageSettings();
            return false;
    }
    // Reached only with a status that none of the cases names, which counts as not saved.
    return false;
}

void SaveUtil::clear() {
    if (!loaded()) return;
    const FlushResult result = store()->clear();
    // Unlike save(), a failure here does not bring up the storage settings.
    if (!result.ok()) writeDebugOutput("[SaveUtil] -> Unable to clear.\n " + result.error);
}

void SaveUtil::clearData(const std::string& key) {
    if (loaded()) store()->erase(key);
}

void SaveUtil::setStorageSettingsHandler(std::function<void()> handler) {
    saveState().showStorageSettings = std::move(handler);
}

void SaveUtil::reset() {
    // Assigning a fresh state destroys the store and empties the handler in one step.
    saveState() = SaveState{};
}

}  // namespace tw
