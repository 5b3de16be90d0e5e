// The editor's autosave and every local store of this test program open in a scratch
// folder, never in the user's data folder: a designer's own autosave must not turn up in a
// test, nor a test's in the designer's editor. Fixtures that want a folder of their own
// install one on top (EditorFixture); it hands this one back when it goes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/store/TemporaryStoreFolder.h"

namespace tw::test {
namespace {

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

[[maybe_unused]] ::testing::Environment* const scratchStores =
    ::testing::AddGlobalTestEnvironment(new ScratchStoreRoot);

}  // namespace
}  // namespace tw::test
