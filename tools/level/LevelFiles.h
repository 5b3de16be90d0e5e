// Reading and writing level files by their extension, on the save Bundles alone (no model
// classes): ".lvl" zlib-compressed binary, ".bin" uncompressed binary, ".lxl" or ".xml" XML,
// ".txt" the one-line text form for sharing.
#pragma once

#include <string>

#include "engine/Bundle.h"
#include "level/LevelFile.h"

namespace tw::leveltool {

using tw::LevelForm;

// The form named by the path's extension (case ignored); throws ToolError for any other.
LevelForm formOf(const std::string& path);

// Throws ToolError naming the path for a missing file, bad data, or bytes after the level.
BundleList readLevelFile(const std::string& path);

// Writes to a temporary file beside the path and renames it into place, so a failure
// leaves no partial file. Throws ToolError.
void writeLevelFile(const std::string& path, const BundleList& saves);

}  // namespace tw::leveltool
