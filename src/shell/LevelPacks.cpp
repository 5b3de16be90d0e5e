/*
 * Turns a folder with a JSON manifest into a list of levels ready to load, and keeps the names of
 * the won ones in a store. findLevelPacks picks the folders and hands each to readLevelPack, which
 * checks the manifest and passes its file names to readPackLevel. Trouble with the manifest fails
 * the whole pack, while trouble with one level marks that level and leaves the others playable.
 * The file system checks take error codes, so a missing or unreadable file becomes a reason
 * instead of an exception.
 */
#include "shell/LevelPacks.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "level/LevelFile.h"
#include "platform/store/LocalStore.h"
#include "platform/store/MemoryStore.h"
#include "shell/LevelFileOpen.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// Works on its own copy of the pack: the id, folder and title read so far stay, so a failed pack
// can still be named, but it offers no levels.
LevelPack failedPack(LevelPack pack, std::string reason) {
    pack.error = std::move(reason);
    pack.levels.clear();
    return pack;
}

// A manifest names files of the pack's own folder only: one plain name, no folders, no
// way up, nothing hidden.
bool isPlainFileName(const std::string& name) {
    // The test for a leading dot refuses "." and ".." as well as hidden files.
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where char is
        // signed and be refused as control characters.
        return c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20;
    });
}

PackLevel readPackLevel(const fs::path& folder, const std::string& file) {
    PackLevel level;
    level.file = file;
    if (!isPlainFileName(file)) {
        level.error = "not a file of this pack";
        return level;
    }
    const fs::path path = folder / file;
    std::error_code ec;
    // A link could lead out of the pack as well as a path could.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        level.error = "a link, not a level file";
        return level;
    }
    // This test follows links, so the link test has to come before it.
    if (!fs::is_regular_file(path, ec)) {
        level.error = "missing";
        return level;
    }
    // When the size cannot be read, file_size returns the largest uintmax_t value, so that case is
    // refused here too.
    if (fs::file_size(path, ec) > PACK_LEVEL_MAX_BYTES) {
        level.error = "too large to be a level";
        return level;
    }
    if (!levelFormOf(path)) {
        level.error = "not a level file";
        return level;
    }
    OpenedLevel opened = openLevelFile(path);
    if (!opened.ok()) {
        // The reason without the folder the player did not type.
        const std::string prefix = path.string() + ": ";
        // With the path "levels/winter/ice.lxl", the error "levels/winter/ice.lxl: bad size"
        // becomes "bad size". An error that does not start with the path is kept whole.
        level.error =
            opened.error.rfind(prefix, 0) == 0 ? opened.error.substr(prefix.size()) : opened.error;
        return level;
    }
    level.bytes = std::move(opened.bytes);
    return level;
}

}  // namespace

LevelPack readLevelPack(const fs::path& folder) {
    LevelPack pack;
    pack.folder = folder;
    pack.id = folder.filename().string();
    // A path ending in a separator has an empty filename: "levels/winter/" takes its id "winter"
    // from the parent path.
    if (pack.id.empty()) pack.id = folder.parent_path().filename().string();
    pack.title = pack.id;
    const fs::path manifest = folder / PACK_MANIFEST;
    std::error_code ec;
    if (!fs::is_regular_file(manifest, ec)) return failedPack(pack, "no pack.json in the pack");
    if (fs::file_size(manifest, ec) > PACK_MANIFEST_MAX_BYTES)
        return failedPack(pack, "pack.json is too large");
    std::ifstream in(manifest, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a manifest that could not be opened, which sets the fail bit but not the end-of-file
    // bit.
    if (!in && !in.eof()) return failedPack(pack, "pack.json cannot be read");
    // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return failedPack(pack, "pack.json is not JSON");
    // A missing, empty or non-text title leaves the folder's name in place.
    if (doc.contains("title") && doc["title"].is_string() &&
        !doc["title"].get<std::string>().empty())
        pack.title = doc["title"].get<std::string>().substr(0, 60);
    if (doc.contains("author") && doc["author"].is_string())
        pack.author = doc["author"].get<std::string>().substr(0, 60);
    if (!doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty())
        return failedPack(pack, "pack.json lists no levels");
    // Tested before the loop, so a list that is too long opens no level file.
    if (doc["levels"].size() > PACK_MAX_LEVELS)
        return failedPack(pack, "pack.json lists too many levels");
    for (const auto& entry : doc["levels"]) {
        if (!entry.is_string()) {
            // A wrong entry keeps its place in the list with its reason, and the entries after it
            // are still read.
            PackLevel bad;
            bad.error = "not a file name";
            pack.levels.push_back(std::move(bad));
            continue;
        }
        pack.levels.push_back(readPackLevel(folder, entry.get<std::string>()));
    }
    return pack;
}

std::vector<LevelPack> findLevelPacks(const fs::path& packsFolder) {
    std::vector<fs::path> folders;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty result. Each entry has an error
    // code of its own, so one unreadable entry does not end the search.
    for (fs::directory_iterator it(packsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_directory(entryError) && !it->is_symlink(entryError) &&
            fs::is_regular_file(it->path() / PACK_MANIFEST, entryError))
            folders.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the packs in the same order from run to run.
    std::sort(folders.begin(), folders.end());
    std::vector<LevelPack> packs;
    for (const auto& folder : folders) packs.push_back(readLevelPack(folder));
    return packs;
}

fs::path userPacksFolder() {
    const fs::path stores = localStoreRoot();
    return stores.empty() ? fs::path() : stores.parent_path() / "levels";
}

// Works byte by byte: "Winter rooms" gives "TarrowindPack_Winter_rooms".
std::string PackProgress::storeName(const std::string& packId) {
    std::string name = "TarrowindPack_";
    for (char c : packId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name;
}

// The special members are defined here because the header only declares LocalStore, and unique_ptr
// needs the full type to delete it.
PackProgress::PackProgress(std::unique_ptr<LocalStore> store) : store_(std::move(store)) {}
PackProgress::~PackProgress() = default;
PackProgress::PackProgress(PackProgress&&) noexcept = default;

PackProgress PackProgress::open(const std::string& packId) {
    const std::string name = storeName(packId);
    OpenStoreResult opened = openLocalStore(name);
    if (opened.store) return PackProgress(std::move(opened.store));
    return PackProgress(std::make_unique<MemoryStore>(name));
}

bool PackProgress::isWon(const std::string& file) const {
    const nlohmann::json* won = store_->get("won");
    if (!won || !won->is_array()) return false;
    return std::find(won->begin(), won->end(), file) != won->end();
}

bool PackProgress::recordWin(const std::string& file) {
    // A name goes in once, which wonCount relies on. The flush below runs even for a name already
    // present, so the result still tells whether the store could be written.
    if (!isWon(file)) {
        const nlohmann::json* won = store_->get("won");
        // Copied because get gives read-only access. A stored value that is not a list is replaced
        // by a new one.
        nlohmann::json list = won && won->is_array() ? *won : nlohmann::json::array();
        list.push_back(file);
        store_->set("won", std::move(list));
    }
    return store_->flush().ok();
}

std::size_t PackProgress::wonCount() const {
    const nlohmann::json* won = store_->get("won");
    return won && won->is_array() ? won->size() : 0;
}

}  // namespace tw
