// A fresh folder under the system's temporary directory for stores in tests; removed with
// everything in it when the object goes. install() makes it the root of openLocalStore
// until destruction, which hands the root back to whatever it was before (a test
// program's own scratch folder, say), not to the user's data folder.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/store/FileStore.h"

namespace tw {

class TemporaryStoreFolder {
  public:
    TemporaryStoreFolder();
    ~TemporaryStoreFolder();
    TemporaryStoreFolder(const TemporaryStoreFolder&) = delete;
    TemporaryStoreFolder& operator=(const TemporaryStoreFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    OpenStoreResult open(const std::string& name) const { return FileStore::open(name, path_); }
    // Routes openLocalStore here until this object is destroyed.
    void install();

  private:
    std::filesystem::path path_;
    bool installed_ = false;
    std::optional<std::filesystem::path> previousRoot_;
};

}  // namespace tw
