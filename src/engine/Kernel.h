// Kernel: one running world, and (as static members) the process-wide class registry.
//
// The instance owns five managers (models, renderers and views, prototypes, saves, outputs
// and inputs), creates models by classname with their merged prototypes applied, indexes
// them by classname and targetname for finds and for the target records of outputs, saves
// and restores them through save Bundles, and runs the frame loop: fixed-rate model steps
// with a capped backlog, then one render pass in which renderers interpolate between steps.
//
// The registry maps each classname to its C++ class and base classname and keeps the
// declared properties of every class (ModelDef). It is filled once by the definition
// blocks of the classes (see Model.h) and shared by every kernel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Bundle.h"
#include "engine/Events.h"
#include "engine/Model.h"
#include "engine/ModelDef.h"
#include "engine/Output.h"
#include "engine/managers/IOManager.h"
#include "engine/managers/ModelManager.h"
#include "engine/managers/PrototypeManager.h"
#include "engine/managers/RenderManager.h"
#include "engine/managers/SaveManager.h"

namespace tw {

class IRenderer;
class IView;

class Kernel {
  public:
    // ---- Class registry (static) ----

    // Runs the definition block of each class not registered yet (bases first).
    static void defineClasses(const std::vector<ModelClass>& classes);
    static void destroyClasses();
    // Opens the definition block of a classname. Ignored while another block is open. A
    // base class that is not registered yet has its own block run first.
    static void beginModelDef(const std::string& classname, const ModelClass& cls,
                              const std::optional<ModelClass>& base = std::nullopt);
    static void defineProperty(const std::string& name, int type, Text prettyName = std::nullopt);
    static void definePrototypeProperty(const std::string& name, int type,
                                        Text prettyName = std::nullopt);
    static void defineSaveProperty(const std::string& name, int type,
                                   Text prettyName = std::nullopt);
    static void defineOutput(const std::string& name, Text prettyName = std::nullopt);
    static void defineInput(const std::string& name, Text prettyName = std::nullopt);
    static void omitProperty(const std::string& name);
    static void omitSaveProperty(const std::string& name);
    static void omitPrototypeProperty(const std::string& name);
    static void changePropertyPrettyName(const std::string& name, Text prettyName);
    static void endModelDef();
    static bool isDefiningModel();
    static bool isRegistered(const ModelClass& cls);

    // Null when nothing at all is registered; throws ReferenceError for a classname that
    // is not linked.
    static const ModelClass* getClassFromClassname(const std::string& classname);
    static Text getClassnameFromClass(const ModelClass& cls);
    static Text getBaseClassname(const std::string& classname);
    // The classname, its base, the base's base ... up to the root.
    static std::vector<std::string> getClassnameTree(const std::string& classname);
    // The same tree by numbers, for tests made per grid cell without string work: each
    // classname the registry knows (bases included) has a number below classIndexCount(),
    // -1 for any other; classIndexTree gives the numbers of a class and its bases, in the
    // order above. Numbers hold while registryVersion() stays the same.
    static std::uint64_t registryVersion();
    static int classIndexOf(const std::string& classname);
    static int classIndexCount();
    static const std::vector<int>& classIndexTree(int index);
    // A class does not extend itself.
    static bool extendsBaseClassname(const std::string& classname, const std::string& base);
    static std::vector<std::string> getAllClassnames();
    // Without "model", "prop" and "entity".
    static std::vector<std::string> getDefinedClassnames();
    // The defined classnames that no other defined classname extends.
    static std::vector<std::string> getDefinedTopLevelClassnames();
    // Valid until destroyClasses.
    static const ModelDef* getModelDef(const std::string& classname);
    static std::vector<const ModelDef*> getModelDefs();
    static std::optional<PropertyDef> getPropertyDef(const std::string& classname,
                                                     const std::string& name, bool inherit = true);
    static std::vector<std::string> getPropertyNames(const std::string& classname,
                                                     bool inherit = true);
    static std::vector<PropertyDef> getPropertyDefs(const std::string& classname,
                                                    bool inherit = true);

    // ---- Instance ----

    explicit Kernel(unsigned fps = 30);
    virtual ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Kernel outputs, then models (not deactivated), views and renderers, prototypes,
    // saves and the IO manager. Every operation afterwards returns false or null.
    virtual void destroy();
    bool isDestroyed() const { return destroyed_; }

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }
    void sleep() { sleeping_ = true; }
    void wake() { sleeping_ = false; }
    bool sleeping() const { return sleeping_; }

    // Creates (and by default adds and activates) a model; null when the add fails.
    // Throws ReferenceError for an unregistered classname.
    ModelPtr create(const std::string& classname, Text targetname = std::nullopt,
                    Model* owner = nullptr, bool add = true);
    bool add(const ModelPtr& model, bool activate = true);
    bool remove(Model* model, bool deactivate = true, bool destroy = true);
    bool addRenderer(const std::shared_ptr<IRenderer>& renderer, bool activate = true);
    bool removeRenderer(IRenderer* renderer, bool deactivate = true);
    bool addView(const std::shared_ptr<IView>& view, bool activate = true);
    bool removeView(IView* view, bool deactivate = true, bool destroy = true);

    bool addPrototype(const BundlePtr& prototype);
    bool removePrototype(const Bundle& prototype);
    BundlePtr findPrototype(const std::string& classname, const Text& targetname = std::nullopt);
    bool addSave(const BundlePtr& save);
    bool removeSave(const Bundle* save);

    bool addOutput(const std::shared_ptr<Output>& output, bool activate = true);
    bool removeOutput(const std::shared_ptr<Output>& output, bool deactivate = true);
    bool addInput(const std::shared_ptr<Input>& input, bool activate = true);
    bool removeInput(const std::shared_ptr<Input>& input, bool deactivate = true);

    // Generates the saves of every savable model.
    bool save();
    bool hasSave() const;
    // Recreates the models of the saves, then activates every held model.
    bool restore();
    void killAll();

    std::vector<ModelPtr> find(const std::string& classname, const Text& targetname = std::nullopt);
    ModelPtr findFirst(const std::string& classname, const Text& targetname = std::nullopt);
    std::vector<ModelPtr> findByTargetname(const std::string& targetname, int id = -1);
    std::vector<ModelPtr> findByClassname(const std::string& classname, int id = -1);
    ModelPtr findFirstByTargetname(const std::string& targetname);
    ModelPtr findFirstByClassname(const std::string& classname);
    ModelPtr findByID(int id);
    void indexModel(Model* model);
    void deindexModel(Model* model);

    // The kernel's own outputs (KernelEvent names).
    bool addOutputListener(const std::string& outputName, FunctionKey key,
                           Output::Listener listener);
    bool addOutputTarget(const std::string& outputName, const std::string& inputName,
                         Text classname = std::nullopt, Text targetname = std::nullopt);
    bool addOutputInput(const std::string& outputName, std::shared_ptr<Input> input);
    std::shared_ptr<Output> getOutput(const std::string& name) const;

    // One displayed frame: fixed steps for the time that passed, then a render pass.
    void update();

    double speed() const { return speed_; }
    void setSpeed(double speed) { speed_ = speed; }
    unsigned fps() const { return fps_; }
    // Changes the step length handed to models, not the step period.
    void setFps(unsigned fps);
    unsigned stepLength() const { return fixedStepLength_; }
    unsigned stepPeriod() const { return stepPeriod_; }
    std::uint64_t frame() const { return frame_; }
    std::uint64_t loop() const { return loop_; }
    std::uint64_t frameDt() const { return frameDt_; }
    std::uint64_t fixedElapsed() const { return fixedElapsed_; }
    std::uint64_t pausedTime() const { return pausedTime_; }

    int totalModels() const;
    int totalRenderers() const;
    int totalViews() const;
    ModelManager* modelManager() const { return modelManager_.get(); }
    RenderManager* renderManager() const { return renderManager_.get(); }
    PrototypeManager* prototypeManager() const { return prototypeManager_.get(); }
    SaveManager* saveManager() const { return saveManager_.get(); }
    IOManager* ioManager() const { return ioManager_.get(); }

  protected:
    // Builds the five managers. The constructor runs this base version; a subclass that
    // needs its own manager kinds replaces them from its constructor with the setters below
    // (the IO manager already holds the kernel's outputs and is kept).
    virtual void initManagers();
    void setModelManager(std::unique_ptr<ModelManager> manager);
    void setRenderManager(std::unique_ptr<RenderManager> manager);
    void setPrototypeManager(std::unique_ptr<PrototypeManager> manager);
    void setSaveManager(std::unique_ptr<SaveManager> manager);
    bool fireOutput(const std::string& name, Model* activator = nullptr,
                    BundlePtr params = nullptr);

  private:
    std::unique_ptr<ModelManager> modelManager_;
    std::unique_ptr<RenderManager> renderManager_;
    std::unique_ptr<PrototypeManager> prototypeManager_;
    std::unique_ptr<SaveManager> saveManager_;
    std::unique_ptr<IOManager> ioManager_;
    std::vector<std::shared_ptr<Output>> outputs_;

    unsigned fps_ = 30;
    unsigned fixedStepLength_ = 33;
    unsigned stepPeriod_ = 33;
    std::int64_t counter_ = 33;
    std::uint64_t fixedElapsed_ = 0;
    std::uint64_t lastTime_ = 0;
    std::uint64_t frameDt_ = 0;
    std::uint64_t pausedTime_ = 0;
    double speed_ = 1;
    std::uint64_t frame_ = 0;
    std::uint64_t loop_ = 0;
    bool paused_ = false;
    bool sleeping_ = false;
    bool destroyed_ = false;
};

}  // namespace tw
