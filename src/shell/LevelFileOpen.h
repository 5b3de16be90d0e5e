// A level file to play from outside the game's own set (the command line, a double click):
// read by its extension, checked with the editor's level checks, and turned into the
// uncompressed binary bytes the level play loads.
#pragma once

#include <filesystem>
#include <string>

#include <memory>

#include "platform/ByteBuffer.h"

namespace tw {

struct OpenedLevel {
    std::shared_ptr<ByteBuffer> bytes;
    // Empty when the level can be played; otherwise "FILE: reason".
    std::string error;
    bool ok() const { return error.empty(); }
};

OpenedLevel openLevelFile(const std::filesystem::path& path);

}  // namespace tw
