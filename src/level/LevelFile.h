// Reading a level file by its extension into its save records: ".lvl" zlib-compressed
// binary (the built-in levels and the editor's saves), ".bin" uncompressed binary, ".lxl"
// or ".xml" XML, ".txt" the one-line text form of LevelText.h. The level tool and the game's
// command line read files through it, so a file one of them plays the other does too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/Bundle.h"

namespace tw {

enum class LevelForm { CompressedBinary, Binary, Xml, Text };

// The form the extension names (case ignored), or nothing for another extension.
std::optional<LevelForm> levelFormOf(const std::filesystem::path& path);

struct LevelFileRead {
    BundleList saves;
    // Empty when the file was read; otherwise why not, without the file's name.
    std::string error;
    bool ok() const { return error.empty(); }
};

LevelFileRead readLevelFile(const std::filesystem::path& path);

}  // namespace tw
