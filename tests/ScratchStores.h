// Every local store that a test program opens without a folder of its own lands in a
// scratch folder, never in the user's data folder: a developer's own progress, settings,
// replays or window must not change what a test sees, and no test may write into them.
// A program gets this by including the header in any of its sources; the registration is
// one for the whole program however many include it. Fixtures that want a folder of their
// own install one on top, and it hands this one back when it goes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/store/TemporaryStoreFolder.h"

namespace tw::testsupport {

class ScratchStoreRoot final : public ::testing::Environment {
  public:
    void SetUp() override {
        folder_ = std::make_unique<TemporaryStoreFolder>();
        folder_->install();
    }
    void TearDown() override { folder_.reset(); }

  private:
    std::unique_ptr<TemporaryStoreFolder> folder_;
};

[[maybe_unused]] inline ::testing::Environment* const scratchStores =
    ::testing::AddGlobalTestEnvironment(new ScratchStoreRoot);

}  // namespace tw::testsupport
