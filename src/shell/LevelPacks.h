// Level packs: sets of levels other people made. A pack is a folder holding a manifest,
// "pack.json", and its level files:
//
//     { "title": "Winter rooms", "author": "Ana", "levels": ["first.lvl", "ice.lxl"] }
//
// Packs live in the "levels" folder of the user's data folder, one folder each. Every level
// is read and checked when the pack is read, so a broken one is shown greyed with its
// reason and never reaches the level play. A pack only ever reads files inside its own
// folder: a manifest naming a path that leaves it is refused, and so are manifests and level
// files too large to be real ones.
//
// What a player has won of a pack is kept in a local store of the pack's own, never in the
// progress record of the built-in levels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ByteBuffer.h"

namespace tw {

class LocalStore;

struct PackLevel {
    std::string file;  // as the manifest names it
    // The level as the play loads it (uncompressed binary); null when it cannot be played.
    std::shared_ptr<ByteBuffer> bytes;
    std::string error;  // why it cannot be played; empty when it can
    bool playable() const { return bytes != nullptr; }
};

struct LevelPack {
    std::string id;  // the folder's name
    std::filesystem::path folder;
    std::string title;
    std::string author;
    std::vector<PackLevel> levels;
    std::string error;  // why the pack cannot be read at all; empty when it can
    bool ok() const { return error.empty(); }
};

inline constexpr const char* PACK_MANIFEST = "pack.json";
inline constexpr std::uintmax_t PACK_MANIFEST_MAX_BYTES = 64 * 1024;
inline constexpr std::uintmax_t PACK_LEVEL_MAX_BYTES = 1024 * 1024;
inline constexpr std::size_t PACK_MAX_LEVELS = 200;

LevelPack readLevelPack(const std::filesystem::path& folder);

// Every pack folder in the folder, by folder name; folders without a manifest are skipped.
std::vector<LevelPack> findLevelPacks(const std::filesystem::path& packsFolder);

// The folder the game looks in: "levels" beside the local stores' folder.
std::filesystem::path userPacksFolder();

// What the player has won of one pack, in its own local store.
class PackProgress {
  public:
    static std::string storeName(const std::string& packId);
    explicit PackProgress(std::unique_ptr<LocalStore> store);
    ~PackProgress();
    // Opens the pack's store in the user's data folder; a progress kept in memory when it
    // cannot be opened.
    static PackProgress open(const std::string& packId);
    PackProgress(PackProgress&&) noexcept;

    bool isWon(const std::string& file) const;
    // Records and writes it; false when it could not be written.
    bool recordWin(const std::string& file);
    std::size_t wonCount() const;

  private:
    std::unique_ptr<LocalStore> store_;
};

}  // namespace tw
