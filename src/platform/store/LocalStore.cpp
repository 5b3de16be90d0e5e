/*
 * Keeps a store's values in memory and turns a store name plus an optional sub-path into a folder
 * on disk. openLocalStore checks the name, takes the base folder from localStoreRoot, adds the
 * sub-path and hands over to FileStore::open. The base folder is process-wide state, so a
 * redirection affects only stores opened after it.
 */
#include "platform/store/LocalStore.h"

#include <SDL.h>

#include <mutex>
#include <utility>

#include "platform/store/FileStore.h"

namespace tw {

namespace {

std::optional<std::filesystem::path>& rootOverride() {
    static std::optional<std::filesystem::path> root;
    return root;
}

}  // namespace

// The pointer leads into values_, so it dangles once the key is erased or the store is cleared.
const nlohmann::json* LocalStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

void LocalStore::set(const std::string& key, nlohmann::json value) {
    values_[key] = std::move(value);
}

bool LocalStore::erase(const std::string& key) {
    return values_.erase(key) > 0;
}

bool isValidStoreName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

std::filesystem::path localStoreRoot() {
    if (rootOverride()) return *rootOverride();
    // SDL_GetPrefPath creates the folder; the answer never changes within a run.
    static const std::filesystem::path prefPath = [] {
        // The caller owns the string SDL returns, hence the copy before SDL_free. A failure gives
        // an empty path, which openLocalStore reports, and the static keeps that result for the
        // whole run.
        char* path = SDL_GetPrefPath("Kelvadry", "Tarrowind");
        if (!path) return std::filesystem::path();
        std::filesystem::path result(path);
        SDL_free(path);
        return result / "stores";
    }();
    return prefPath;
}

std::optional<std::filesystem::path> setLocalStoreRoot(std::optional<std::filesystem::path> root) {
    return std::exchange(rootOverride(), std::move(root));
}

OpenStoreResult openLocalStore(const std::string& name, const std::string& localPath) {
    if (!isValidStoreName(name)) return {nullptr, "invalid store name '" + name + "'"};
    std::filesystem::path folder = localStoreRoot();
    if (folder.empty()) return {nullptr, std::string("no user data folder: ") + SDL_GetError()};
    // The local path only narrows: each segment must be a plain name, so it cannot climb out.
    std::string segment;
    // Running one step past the end closes the last segment too. Empty segments are skipped, so
    // "/levels//x/" gives levels/x, while "a/../b" is refused at "..".
    for (std::size_t i = 0; i <= localPath.size(); ++i) {
        if (i == localPath.size() || localPath[i] == '/') {
            if (!segment.empty()) {
                if (!isValidStoreName(segment)) {
                    return {nullptr, "invalid local path '" + localPath + "'"};
                }
                folder /= segment;
            }
            segment.clear();
        } else {
            segment += localPath[i];
        }
    }
    return FileStore::open(name, folder);
}

}  // namespace tw
