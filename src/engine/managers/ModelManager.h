// Holds a kernel's models in the order they were added, numbers them, indexes them by
// targetname and by every classname of their class tree, and runs the model pass of each
// fixed step (renderer beginUpdate and entity update), removing dead models after it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Bundle.h"
#include "engine/managers/Manager.h"

namespace tw {

class Model;
using ModelPtr = std::shared_ptr<Model>;

class ModelManager : public Manager {
  public:
    using ModelFn = std::function<void(const ModelPtr&)>;

    explicit ModelManager(Kernel* kernel) : Manager(kernel) {}

    // Constructs a model of the classname, applies its merged prototype and initialises it;
    // does not add it. Throws ReferenceError for an unregistered classname.
    ModelPtr create(const std::string& classname, const Text& targetname = std::nullopt,
                    Model* owner = nullptr);
    bool add(const ModelPtr& model, bool activate = true);
    // Destroys the model only when both flags are set.
    bool remove(Model* model, bool deactivate = true, bool destroy = true);
    bool contains(const Model* model) const;
    const std::vector<ModelPtr>& models() const { return models_; }
    int total() const { return static_cast<int>(models_.size()); }

    void killAll();
    void activateAll();
    void deactivateAll();
    void removeAll();
    void forEach(const ModelFn& fn);
    void forEachClassname(const std::string& classname, const ModelFn& fn);
    void forEachTargetname(const std::string& targetname, const ModelFn& fn);

    std::vector<ModelPtr> find(const std::string& classname,
                               const Text& targetname = std::nullopt) const;
    ModelPtr findFirst(const std::string& classname, const Text& targetname = std::nullopt) const;
    std::vector<ModelPtr> findByClassname(const std::string& classname, int id = -1) const;
    std::vector<ModelPtr> findByTargetname(const std::string& targetname, int id = -1) const;
    ModelPtr findFirstByClassname(const std::string& classname) const;
    ModelPtr findFirstByTargetname(const std::string& targetname) const;
    ModelPtr findByID(int id) const;

    void indexModel(Model* model);
    void deindexModel(Model* model);

    // The model pass of one fixed step.
    void update(std::uint64_t stepTime, std::uint64_t stepDt);

    void destroy() override;

    bool destroyDeadModels = true;
    bool profilerOn = false;
    double updateTime = 0;  // ms of the last pass, measured while profiling

  protected:
    virtual void preUpdate() {}
    virtual void postUpdate() {}

  private:
    using Index = std::unordered_map<std::string, std::vector<ModelPtr>>;
    static void addToIndex(Index& index, const std::string& key, const ModelPtr& model);
    static void removeFromIndex(Index& index, const std::string& key, const Model* model);
    static std::vector<ModelPtr> pick(const Index& index, const std::string& name, int id);

    std::uint32_t idCounter_ = 0;
    std::vector<ModelPtr> models_;
    Index targetnames_;
    Index classnames_;
};

}  // namespace tw
