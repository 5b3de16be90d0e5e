/*
 * Keeps prototypes in one flat map and answers a lookup by layering the matching ones into a fresh
 * Bundle. add and remove build the map key from the Bundle's own fields, so a prototype can be
 * removed through another Bundle that names the same classname and targetname.
 */
#include "engine/managers/PrototypeManager.h"

#include "engine/Kernel.h"

namespace tw {

std::string PrototypeManager::keyOf(const Bundle& prototype) {
    std::string key = prototype.getUtfString("classname").value_or("");
    const Text targetname = prototype.getUtfString("targetname");
    if (targetname && !targetname->empty()) key += *targetname;
    return key;
}

bool PrototypeManager::add(const BundlePtr& prototype) {
    if (!prototype || !prototype->contains("classname")) return false;
    prototypes_[keyOf(*prototype)] = prototype;
    everAdded_ = true;
    return true;
}

bool PrototypeManager::remove(const Bundle& prototype) {
    if (!prototype.contains("classname")) return false;
    prototypes_.erase(keyOf(prototype));
    return true;
}

void PrototypeManager::removeAll() {
    prototypes_.clear();
}

void PrototypeManager::forEach(
    const std::function<void(const std::string&, const BundlePtr&)>& fn) {
    // Walks a copy, so fn may add or remove prototypes without invalidating the iteration.
    const auto prototypes = prototypes_;
    for (const auto& [key, prototype] : prototypes) fn(key, prototype);
}

BundlePtr PrototypeManager::find(const std::string& classname, const Text& targetname) const {
    // everAdded_ stays true after removals; the shortcut spares the tree walk only for a manager
    // that has never held a prototype.
    if (!everAdded_) return nullptr;
    auto result = std::make_shared<Bundle>();
    std::vector<std::string> tree = Kernel::getClassnameTree(classname);
    // Walked in reverse so that the root merges first and more derived classes write over it.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        auto found = prototypes_.find(*it);
        if (found != prototypes_.end() && found->second) result->merge(*found->second, false);
    }
    if (targetname && !targetname->empty()) {
        auto found = prototypes_.find(classname + *targetname);
        if (found != prototypes_.end() && found->second) result->merge(*found->second, false);
    }
    if (result->isEmpty()) return nullptr;
    return result;
}

void PrototypeManager::destroy() {
    prototypes_.clear();
    Manager::destroy();
}

}  // namespace tw
