// Test access to the file store's write sequence: the hook runs after the new file is
// written and synced, before it replaces the old one, so a test can kill the process there.
#pragma once

#include <functional>

namespace tw {

void setFileStoreBeforeRenameHook(std::function<void()> hook);

}  // namespace tw
