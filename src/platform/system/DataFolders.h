// Where the game's read-only data (graphics, sounds) lives. An installed game keeps it in
// <prefix>/share/tarrowind beside <prefix>/bin; a build keeps the generated sounds in the
// build folder and the graphics in the source tree. The installed layout is looked at first
// and the build and source trees only for executables that run from the build tree, so an
// installed copy never picks up a developer's checkout by accident.
#pragma once

#include <filesystem>
#include <vector>

namespace tw {

// The folders that may hold the game's assets (each with graphics/ and sounds/ inside),
// best first, whether or not they exist. For the executable at exePath; empty means this
// process's own.
std::vector<std::filesystem::path> assetRootCandidates(const std::filesystem::path& exePath = {});

// This process's executable, or an empty path when the system does not say.
std::filesystem::path currentExecutable();

}  // namespace tw
