/*
 * Creates models by classname, holds those that were added, finds them by name and runs the fixed
 * step over them. create only builds and initialises a model; add is what numbers, lists and
 * indexes it. The list and the two indexes, by targetname and by classname, all share ownership,
 * so a model must leave each of them to be released. Deindexing uses the model's current names, so
 * it has to happen before either name changes.
 */
#include "engine/managers/ModelManager.h"

#include <algorithm>

#include <chrono>
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Kernel.h"
#include "engine/Prop.h"

namespace tw {

ModelPtr ModelManager::create(const std::string& classname, const Text& targetname, Model* owner) {
    const ModelClass* cls = Kernel::getClassFromClassname(classname);
    if (!cls) throw ReferenceError("Classname '" + classname + "' is not linked to a Class.");
    // classOf leaves create null for an abstract class and for one without a default constructor.
    if (!cls->create) {
        throw ReferenceError("Classname '" + classname +
                             "' is linked to a Class that cannot be "
                             "constructed.");
    }
    ModelPtr model = cls->create();
    if (kernel_) {
        // Applied before init, so init runs with the prototype's values already in place.
        if (BundlePtr prototype = kernel_->findPrototype(classname, targetname)) {
            model->prototype(*prototype);
        }
    }
    model->init(kernel_, targetname, owner);
    return model;
}

bool ModelManager::add(const ModelPtr& model, bool activate) {
    if (!model || contains(model.get())) return false;
    if (model->id() < 0) {
        model->setID(static_cast<int>(idCounter_++));
    } else if (idCounter_ <= static_cast<std::uint32_t>(model->id())) {
        // A model that arrives with an id keeps it, and the counter jumps past it so later numbers
        // do not repeat it. With id 7, a counter at 3 becomes 8, while a counter at 12 stays.
        idCounter_ = static_cast<std::uint32_t>(model->id()) + 1;
    }
    models_.push_back(model);
    // Listed and indexed before activation, so code that runs in activate can already find the
    // model.
    indexModel(model.get());
    if (activate) model->activate();
    return true;
}

bool ModelManager::remove(Model* model, bool deactivate, bool destroy) {
    auto it = std::find_if(models_.begin(), models_.end(),
                           [model](const ModelPtr& m) { return m.get() == model; });
    if (it == models_.end()) return false;
    // Held until the end of the call: the list may hold the last owner.
    ModelPtr keep = *it;
    // The model is deactivated while lookups still find it, then deindexed before destroy, because
    // deindexing needs the names it was indexed under.
    if (deactivate) model->deactivate();
    deindexModel(model);
    // Erased by value, since deactivate may have changed the list and invalidated the iterator.
    std::erase(models_, keep);
    // The destroy flag counts only together with deactivate: remove(model, false, true) takes the
    // model out without destroying it.
    if (deactivate && destroy) model->destroy();
    return true;
}

bool ModelManager::contains(const Model* model) const {
    return std::any_of(models_.begin(), models_.end(),
                       [model](const ModelPtr& m) { return m.get() == model; });
}

void ModelManager::killAll() {
    // Works on a copy, so models added or removed by these calls do not disturb the loop; those
    // added meanwhile are not visited.
    const auto models = models_;
    for (const auto& model : models) model->kill();
}

void ModelManager::activateAll() {
    const auto models = models_;
    for (const auto& model : models) model->activate();
}

void ModelManager::deactivateAll() {
    const auto models = models_;
    for (const auto& model : models) model->deactivate();
}

// Takes the front model afresh each time, so models that a deactivate or destroy adds or removes
// are accounted for.
void ModelManager::removeAll() {
    while (!models_.empty()) remove(models_.front().get(), true, true);
}

void ModelManager::forEach(const ModelFn& fn) {
    const auto models = models_;
    for (const auto& model : models) fn(model);
}

void ModelManager::forEachClassname(const std::string& classname, const ModelFn& fn) {
    // The lookup returns its own vector, so fn may add or remove models during the loop.
    for (const auto& model : findByClassname(classname)) fn(model);
}

void ModelManager::forEachTargetname(const std::string& targetname, const ModelFn& fn) {
    for (const auto& model : findByTargetname(targetname)) fn(model);
}

std::vector<ModelPtr> ModelManager::find(const std::string& classname,
                                         const Text& targetname) const {
    auto it = classnames_.find(classname);
    if (it == classnames_.end()) return {};
    // Only an absent targetname means no filter. An empty one is compared like the rest and
    // matches models whose targetname is present but empty.
    if (!targetname) return it->second;
    std::vector<ModelPtr> found;
    for (const auto& model : it->second) {
        if (model->targetname() == targetname) found.push_back(model);
    }
    return found;
}

ModelPtr ModelManager::findFirst(const std::string& classname, const Text& targetname) const {
    auto found = find(classname, targetname);
    return found.empty() ? nullptr : found.front();
}

std::vector<ModelPtr> ModelManager::pick(const Index& index, const std::string& name, int id) {
    if (name.empty() && id < 0) return {};
    auto it = index.find(name);
    if (it == index.end()) return {};
    // A negative id means no id filter; otherwise the result holds at most one model.
    if (id < 0) return it->second;
    for (const auto& model : it->second) {
        if (model->id() == id) return {model};
    }
    return {};
}

std::vector<ModelPtr> ModelManager::findByClassname(const std::string& classname, int id) const {
    return pick(classnames_, classname, id);
}

std::vector<ModelPtr> ModelManager::findByTargetname(const std::string& targetname, int id) const {
    return pick(targetnames_, targetname, id);
}

ModelPtr ModelManager::findFirstByClassname(const std::string& classname) const {
    auto it = classnames_.find(classname);
    return it == classnames_.end() || it->second.empty() ? nullptr : it->second.front();
}

ModelPtr ModelManager::findFirstByTargetname(const std::string& targetname) const {
    if (targetname.empty()) return nullptr;
    auto it = targetnames_.find(targetname);
    return it == targetnames_.end() || it->second.empty() ? nullptr : it->second.front();
}

ModelPtr ModelManager::findByID(int id) const {
    if (id < 0) return nullptr;
    for (const auto& model : models_) {
        if (model->id() == id) return model;
    }
    return nullptr;
}

void ModelManager::addToIndex(Index& index, const std::string& key, const ModelPtr& model) {
    auto& list = index[key];
    // Indexing a model again leaves a single entry under the key.
    if (std::find(list.begin(), list.end(), model) == list.end()) list.push_back(model);
}

void ModelManager::removeFromIndex(Index& index, const std::string& key, const Model* model) {
    auto it = index.find(key);
    if (it == index.end()) return;
    std::erase_if(it->second, [model](const ModelPtr& m) { return m.get() == model; });
    // Emptied lists are dropped, so the index does not keep names that are no longer in use.
    if (it->second.empty()) index.erase(it);
}

void ModelManager::indexModel(Model* model) {
    if (!model || !model->isIndexable()) return;
    // Only a model owned by a shared_ptr can be indexed (and held by a kernel).
    ModelPtr shared = model->weak_from_this().lock();
    if (!shared) return;
    if (model->targetname() && !model->targetname()->empty()) {
        addToIndex(targetnames_, *model->targetname(), shared);
    }
    // Entering the model under each name in its class tree is what lets a lookup by a base
    // classname find derived models.
    for (const auto& classname : Kernel::getClassnameTree(model->classname())) {
        addToIndex(classnames_, classname, shared);
    }
}

// Does not ask isIndexable, so entries go even if that answer has changed since indexing. Names
// without an entry are passed over by removeFromIndex.
void ModelManager::deindexModel(Model* model) {
    if (!model) return;
    if (model->targetname() && !model->targetname()->empty()) {
        removeFromIndex(targetnames_, *model->targetname(), model);
    }
    for (const auto& classname : Kernel::getClassnameTree(model->classname())) {
        removeFromIndex(classnames_, classname, model);
    }
}

void ModelManager::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    const auto start = std::chrono::steady_clock::now();
    preUpdate();
    std::vector<ModelPtr> dead;
    // By index, re-reading the length: a model added during the pass is updated in it.
    for (std::size_t i = 0; i < models_.size(); ++i) {
        // A shared copy, which stays valid if the vector reallocates or the model is removed
        // during its own update.
        ModelPtr model = models_[i];
        if (model->isDead()) {
            // Only noted here, because removing it now would shift the positions that i counts.
            // When the flag is off, dead models stay listed and are skipped.
            if (destroyDeadModels) dead.push_back(model);
            continue;
        }
        if (!model->isActive()) continue;
        if (auto* prop = dynamic_cast<Prop*>(model.get()); prop && prop->renderers()) {
            // Renderers sample the prop before the entity update below can move it, as
            // Renderer::beginUpdate stores the position that drawing interpolates from.
            const auto renderers = *prop->renderers();
            for (const auto& renderer : renderers) renderer->beginUpdate(stepTime, stepDt);
        }
        if (auto* entity = dynamic_cast<Entity*>(model.get())) entity->update(stepTime, stepDt);
    }
    postUpdate();
    if (destroyDeadModels) {
        // A model that was already removed during the pass is harmless here, since remove then
        // returns false.
        for (const auto& model : dead) remove(model.get(), true, true);
    }
    if (profilerOn) {
        // Measured in milliseconds, with the removal of dead models included.
        updateTime =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
}

// Releases the models without deactivating or destroying them; removeAll is the call that does
// both.
void ModelManager::destroy() {
    models_.clear();
    targetnames_.clear();
    classnames_.clear();
    Manager::destroy();
}

}  // namespace tw
