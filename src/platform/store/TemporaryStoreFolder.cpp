/*
 * Makes a uniquely named folder and can lend it to openLocalStore until destruction.
 */
#include "platform/store/TemporaryStoreFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tw {

TemporaryStoreFolder::TemporaryStoreFolder() {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TemporaryStoreFolder::~TemporaryStoreFolder() {
    if (installed_) setLocalStoreRoot(previousRoot_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TemporaryStoreFolder::install() {
    // A second pass would save this folder as its own predecessor.
    if (installed_) return;
    previousRoot_ = setLocalStoreRoot(path_);
    installed_ = true;
}

}  // namespace tw
