// The static front of the local save store: one named, persistent key/value store of the
// platform, opened once at start-up. Every operation does nothing, or answers false or
// null, while no store is open. Values live in memory until save() flushes them.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tw {

class LocalStore;

class SaveUtil {
  public:
    // Opens, or creates, the store of that name; localPath narrows where it is kept. On
    // failure writes why to the debug output and answers false.
    static bool init(const std::string& name, const std::string& localPath = {});
    // Uses a store made elsewhere (a memory store in tests); null closes the store.
    static void init(std::unique_ptr<LocalStore> store);
    static bool loaded();
    static LocalStore* store();

    static bool hasData();
    static void setData(const std::string& key, nlohmann::json value);
    // Every key of an object, with its value; anything but an object is ignored.
    static void setDataFromObject(const nlohmann::json& object);
    // The value under the key, or null.
    static nlohmann::json getData(const std::string& key);
    // The whole key/value object (null while no store is open).
    static nlohmann::json getData();
    // The value is present and truthy (not null, false, 0, NaN or "").
    static bool exists(const std::string& key);

    // Flushes to persistent storage. When the write is pending or fails, says so on the
    // debug output, shows the storage settings (where the platform has any) and answers
    // false.
    static bool save();
    static void clear();
    static void clearData(const std::string& key);

    // How the platform shows its local-storage settings to the user; desktop builds have
    // none, so by default nothing is shown.
    static void setStorageSettingsHandler(std::function<void()> handler);

    // Closes the store and forgets the handler. Tests start from here.
    static void reset();
};

}  // namespace tw
