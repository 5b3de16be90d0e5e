/*
 * Turns the held models into Bundles and back. The list is created by the first add and dropped by
 * removeAll, so having no list and having an empty one are different states.
 */
#include "engine/managers/SaveManager.h"

#include <algorithm>

#include "engine/Kernel.h"

namespace tw {

bool SaveManager::add(const BundlePtr& save) {
    if (!save) return false;
    if (!saves_) saves_ = std::make_unique<std::vector<BundlePtr>>();
    if (std::find(saves_->begin(), saves_->end(), save) != saves_->end()) return false;
    saves_->push_back(save);
    return true;
}

bool SaveManager::remove(const Bundle* save) {
    if (!saves_) return true;
    auto it = std::find_if(saves_->begin(), saves_->end(),
                           [save](const BundlePtr& s) { return s.get() == save; });
    if (it == saves_->end()) return false;
    // Erasing the last save leaves an empty list, so hasSaves() stays true.
    saves_->erase(it);
    return true;
}

void SaveManager::removeAll() {
    saves_.reset();
}

void SaveManager::forEach(const std::function<void(const BundlePtr&)>& fn) {
    if (!saves_) return;
    const auto saves = *saves_;
    for (const auto& save : saves) fn(save);
}

bool SaveManager::generateSaves() {
    removeAll();
    // With no model manager this counts as success and leaves no list.
    if (!kernel_ || !kernel_->modelManager()) return true;
    const auto models = kernel_->modelManager()->models();
    for (const auto& model : models) {
        if (!model->isSavable()) continue;
        auto save = std::make_shared<Bundle>();
        model->save(*save);
        if (save->isEmpty()) continue;
        if (!add(save)) return false;
    }
    return true;
}

bool SaveManager::restoreFromSaves() {
    if (!saves_ || !kernel_) return false;
    const auto saves = *saves_;
    for (const auto& save : saves) {
        const std::string classname = save->getUtfString("classname").value_or("");
        const Text targetname = save->getUtfString("targetname");
        ModelPtr model = kernel_->create(classname, targetname, nullptr, false);
        if (!model) return false;
        // Restoring comes before adding, so the saved values are in place when the kernel receives
        // the model. A failure returns at once, and models added for earlier saves stay.
        model->restore(*save);
        if (!kernel_->add(model, false)) return false;
    }
    return true;
}

void SaveManager::destroy() {
    removeAll();
    Manager::destroy();
}

}  // namespace tw
