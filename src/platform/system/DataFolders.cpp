/*
 * Lists the folders where assets may be, working outwards from the executable's own location.
 * Nothing is checked for existence here, so the caller has to probe the candidates in order.
 */
#include "platform/system/DataFolders.h"

#include <algorithm>
#include <system_error>

namespace tw {

namespace fs = std::filesystem;

namespace {

// True when path lies inside folder (both made absolute and normal first).
bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path f = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Comparing path elements, not characters, keeps /work/build-old from counting as inside
    // /work/build.
    auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    // A trailing separator leaves an empty last element in f.
    return fi == f.end() || (std::next(fi) == f.end() && fi->empty());
}

}  // namespace

fs::path currentExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::vector<fs::path> assetRootCandidates(const fs::path& exePath) {
    fs::path exe = exePath.empty() ? currentExecutable() : exePath;
    std::vector<fs::path> roots;
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        // For /opt/game/bin/tw these are /opt/game/share/tarrowind, /opt/game/bin/assets and
        // /opt/game/assets.
        roots.push_back(dir.parent_path() / "share" / "tarrowind");
        roots.push_back(dir / "assets");
        roots.push_back(dir.parent_path() / "assets");
    }
    // An unknown executable counts as run from the build tree; otherwise the list could end up
    // empty.
    bool fromBuildTree = exe.empty();
#ifdef TW_BUILD_DIR
    fromBuildTree = fromBuildTree || isInside(exe, TW_BUILD_DIR);
    if (fromBuildTree) roots.push_back(fs::path(TW_BUILD_DIR) / "assets");
#endif
#ifdef TW_SOURCE_DIR
    if (fromBuildTree) roots.push_back(fs::path(TW_SOURCE_DIR) / "assets");
#endif
    return roots;
}

}  // namespace tw
