// The prototype Bundles of a kernel, stored by classname, or by classname immediately
// followed by targetname for a prototype of one named instance. find merges the prototypes
// of a class tree, root first, so a derived class's values win over its bases'.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/Bundle.h"
#include "engine/managers/Manager.h"

namespace tw {

class PrototypeManager : public Manager {
  public:
    explicit PrototypeManager(Kernel* kernel) : Manager(kernel) {}

    // False without a "classname"; otherwise replaces what was stored under the key.
    virtual bool add(const BundlePtr& prototype);
    virtual bool remove(const Bundle& prototype);
    void removeAll();
    void forEach(const std::function<void(const std::string& key, const BundlePtr&)>& fn);
    const std::unordered_map<std::string, BundlePtr>& prototypes() const { return prototypes_; }
    int total() const { return static_cast<int>(prototypes_.size()); }
    // A new Bundle merged (sharing lists and Bundles) from the class tree's prototypes and,
    // last, the classname-plus-targetname one; null when nothing applies.
    BundlePtr find(const std::string& classname, const Text& targetname = std::nullopt) const;

    void destroy() override;

  private:
    static std::string keyOf(const Bundle& prototype);

    std::unordered_map<std::string, BundlePtr> prototypes_;
    bool everAdded_ = false;
};

}  // namespace tw
