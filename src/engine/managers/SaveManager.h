// The save Bundles of a kernel: one per savable model, generated from the held models or
// read from a level file, and turned back into models by restoreFromSaves.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Bundle.h"
#include "engine/managers/Manager.h"

namespace tw {

class SaveManager : public Manager {
  public:
    explicit SaveManager(Kernel* kernel) : Manager(kernel) {}

    // Appends, creating the list; false when the Bundle is held already.
    bool add(const BundlePtr& save);
    // False when not held; true when there is no list.
    bool remove(const Bundle* save);
    // Drops the list: hasSaves() becomes false.
    void removeAll();
    void forEach(const std::function<void(const BundlePtr&)>& fn);
    // Null while there is no list.
    const std::vector<BundlePtr>* saves() const { return saves_.get(); }
    int total() const { return saves_ ? static_cast<int>(saves_->size()) : 0; }
    bool hasSaves() const { return saves_ != nullptr; }

    // Replaces the saves with one Bundle per savable held model that wrote something.
    virtual bool generateSaves();
    // Creates and adds (inactive) one model per save, in order; false at the first failure.
    virtual bool restoreFromSaves();

    void destroy() override;

  private:
    std::unique_ptr<std::vector<BundlePtr>> saves_;
};

}  // namespace tw
