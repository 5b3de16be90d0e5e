/*
 * Runs one world by passing each operation to a manager and, for models, renderers and views,
 * firing a kernel output once the manager has accepted it. The constructor builds the managers and
 * registers the outputs; update then turns elapsed time into fixed model steps and one render
 * pass. Listeners run in the middle of these methods and may destroy the kernel, so a manager is
 * tested again after a fire.
 */
#include "engine/Kernel.h"

#include <cmath>

#include "engine/Entity.h"
#include "engine/IRenderer.h"
#include "engine/IView.h"
#include "engine/Prop.h"
#include "platform/Time.h"

namespace tw {

namespace {
// Whole milliseconds in one step, rounded down: 30 gives 33 and 60 gives 16. Zero counts as 1 and
// gives 1000.
unsigned stepLengthFor(unsigned fps) {
    return static_cast<unsigned>(std::trunc(1.0 / std::max(1u, fps) * 1000.0));
}
}  // namespace

Kernel::Kernel(unsigned fps) {
    speed_ = 1;
    fps_ = fps;
    fixedStepLength_ = stepLengthFor(fps_);
    // Worked out once, at speed 1. setSpeed and setFps leave it alone: they change how much time a
    // step covers, not how often steps run.
    stepPeriod_ = static_cast<unsigned>(std::trunc(1000.0 / (std::max(1u, fps_) * speed_)));
    // A full counter lets the first update run one step, although its frame time is 0.
    counter_ = stepPeriod_;
    defineClasses({classOf<Model>(), classOf<Prop>(), classOf<Entity>()});
    // Must come before the loop below, which hands each output to ioManager_.
    Kernel::initManagers();
    for (const char* name : KernelEvent::ALL) {
        auto output = std::make_shared<Output>(name);
        output->init(nullptr, this);
        outputs_.push_back(output);
        ioManager_->addOutput(output);
    }
}

Kernel::~Kernel() {
    if (!destroyed_) Kernel::destroy();
}

void Kernel::initManagers() {
    modelManager_ = std::make_unique<ModelManager>(this);
    renderManager_ = std::make_unique<RenderManager>(this);
    prototypeManager_ = std::make_unique<PrototypeManager>(this);
    saveManager_ = std::make_unique<SaveManager>(this);
    ioManager_ = std::make_unique<IOManager>(this);
}

void Kernel::setModelManager(std::unique_ptr<ModelManager> manager) {
    modelManager_ = std::move(manager);
}
void Kernel::setRenderManager(std::unique_ptr<RenderManager> manager) {
    renderManager_ = std::move(manager);
}
void Kernel::setPrototypeManager(std::unique_ptr<PrototypeManager> manager) {
    prototypeManager_ = std::move(manager);
}
void Kernel::setSaveManager(std::unique_ptr<SaveManager> manager) {
    saveManager_ = std::move(manager);
}

// The flag is set first, so a nested call during teardown returns at once. Outputs go next: with
// outputs_ empty, getOutput finds nothing, and destroying models and views fires no kernel output.
// The IO manager stays until the other managers are gone.
void Kernel::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    for (const auto& output : outputs_) {
        if (ioManager_) ioManager_->removeOutput(output.get());
        output->destroy();
    }
    outputs_.clear();
    if (modelManager_) {
        // A copy, so a destroy that changes the manager's own list cannot upset the loop, and the
        // models stay alive through it.
        const auto models = modelManager_->models();
        for (const auto& model : models) model->destroy();
        modelManager_->destroy();
        modelManager_.reset();
    }
    if (renderManager_) {
        const auto views = renderManager_->views();
        for (const auto& view : views) view->destroy();
        renderManager_->destroy();
        renderManager_.reset();
    }
    if (prototypeManager_) {
        prototypeManager_->destroy();
        prototypeManager_.reset();
    }
    if (saveManager_) {
        saveManager_->destroy();
        saveManager_.reset();
    }
    if (ioManager_) {
        ioManager_->destroy();
        ioManager_.reset();
    }
}

// MODEL_CREATE fires before the add, so a refused add returns null although that output has
// already fired. The parameter add hides the method of that name, hence this->add.
ModelPtr Kernel::create(const std::string& classname, Text targetname, Model* owner, bool add) {
    if (!modelManager_) return nullptr;
    ModelPtr model = modelManager_->create(classname, targetname, owner);
    if (!model) return nullptr;
    fireOutput(KernelEvent::MODEL_CREATE, model.get());
    if (add && !this->add(model, true)) return nullptr;
    return model;
}

bool Kernel::add(const ModelPtr& model, bool activate) {
    if (!modelManager_ || !modelManager_->add(model, activate)) return false;
    fireOutput(KernelEvent::MODEL_ADD, model.get());
    return true;
}

bool Kernel::remove(Model* model, bool deactivate, bool destroy) {
    if (!modelManager_ || !model) return false;
    // The manager may drop the last strong reference; keep holds the model until MODEL_REMOVE has
    // been fired with it.
    ModelPtr keep = model->weak_from_this().lock();
    if (!modelManager_->remove(model, deactivate, destroy)) return false;
    fireOutput(KernelEvent::MODEL_REMOVE, model);
    return true;
}

bool Kernel::addRenderer(const std::shared_ptr<IRenderer>& renderer, bool activate) {
    if (!renderManager_ || !renderManager_->addRenderer(renderer, activate)) return false;
    fireOutput(KernelEvent::RENDERER_ADD);
    return true;
}

bool Kernel::removeRenderer(IRenderer* renderer, bool deactivate) {
    if (!renderManager_ || !renderManager_->removeRenderer(renderer, deactivate)) return false;
    fireOutput(KernelEvent::RENDERER_REMOVE);
    return true;
}

bool Kernel::addView(const std::shared_ptr<IView>& view, bool activate) {
    if (!renderManager_ || !view) return false;
    view->init(this);
    if (!renderManager_->addView(view, activate)) return false;
    fireOutput(KernelEvent::VIEW_ADD);
    return true;
}

bool Kernel::removeView(IView* view, bool deactivate, bool destroy) {
    if (!renderManager_ || !view) return false;
    // Finds the shared owner of the raw pointer, so the view outlives its removal and can still be
    // destroyed below, after the VIEW_REMOVE listeners have run.
    std::shared_ptr<IView> keep;
    for (const auto& held : renderManager_->views()) {
        if (held.get() == view) keep = held;
    }
    if (!renderManager_->removeView(view, deactivate)) return false;
    fireOutput(KernelEvent::VIEW_REMOVE);
    if (destroy) view->destroy();
    return true;
}

bool Kernel::addPrototype(const BundlePtr& prototype) {
    return prototypeManager_ && prototypeManager_->add(prototype);
}

bool Kernel::removePrototype(const Bundle& prototype) {
    return prototypeManager_ && prototypeManager_->remove(prototype);
}

BundlePtr Kernel::findPrototype(const std::string& classname, const Text& targetname) {
    return prototypeManager_ ? prototypeManager_->find(classname, targetname) : nullptr;
}

bool Kernel::addSave(const BundlePtr& save) {
    return saveManager_ && saveManager_->add(save);
}

bool Kernel::removeSave(const Bundle* save) {
    return saveManager_ && saveManager_->remove(save);
}

bool Kernel::addOutput(const std::shared_ptr<Output>& output, bool activate) {
    return ioManager_ && ioManager_->addOutput(output, activate);
}

bool Kernel::removeOutput(const std::shared_ptr<Output>& output, bool deactivate) {
    return ioManager_ && ioManager_->removeOutput(output.get(), deactivate);
}

bool Kernel::addInput(const std::shared_ptr<Input>& input, bool activate) {
    return ioManager_ && ioManager_->addInput(input, activate);
}

bool Kernel::removeInput(const std::shared_ptr<Input>& input, bool deactivate) {
    return ioManager_ && ioManager_->removeInput(input.get(), deactivate);
}

bool Kernel::save() {
    return saveManager_ && saveManager_->generateSaves();
}

bool Kernel::hasSave() const {
    return saveManager_ && saveManager_->hasSaves();
}

bool Kernel::restore() {
    if (!saveManager_ || !saveManager_->hasSaves()) return false;
    if (!saveManager_->restoreFromSaves()) return false;
    if (modelManager_) modelManager_->activateAll();
    return true;
}

void Kernel::killAll() {
    if (modelManager_) modelManager_->killAll();
}

std::vector<ModelPtr> Kernel::find(const std::string& classname, const Text& targetname) {
    return modelManager_ ? modelManager_->find(classname, targetname) : std::vector<ModelPtr>{};
}

ModelPtr Kernel::findFirst(const std::string& classname, const Text& targetname) {
    return modelManager_ ? modelManager_->findFirst(classname, targetname) : nullptr;
}

std::vector<ModelPtr> Kernel::findByTargetname(const std::string& targetname, int id) {
    return modelManager_ ? modelManager_->findByTargetname(targetname, id)
                         : std::vector<ModelPtr>{};
}

std::vector<ModelPtr> Kernel::findByClassname(const std::string& classname, int id) {
    return modelManager_ ? modelManager_->findByClassname(classname, id) : std::vector<ModelPtr>{};
}

ModelPtr Kernel::findFirstByTargetname(const std::string& targetname) {
    return modelManager_ ? modelManager_->findFirstByTargetname(targetname) : nullptr;
}

ModelPtr Kernel::findFirstByClassname(const std::string& classname) {
    return modelManager_ ? modelManager_->findFirstByClassname(classname) : nullptr;
}

ModelPtr Kernel::findByID(int id) {
    return modelManager_ ? modelManager_->findByID(id) : nullptr;
}

void Kernel::indexModel(Model* model) {
    if (modelManager_ && model && model->isIndexable()) modelManager_->indexModel(model);
}

// Has no isIndexable test, unlike indexModel, so a model that has stopped being indexable can
// still be taken out.
void Kernel::deindexModel(Model* model) {
    if (modelManager_) modelManager_->deindexModel(model);
}

// Searches the kernel's own outputs, not those given to addOutput, which go to the IO manager.
// After destroy it returns null for every name, so the callers below return false.
std::shared_ptr<Output> Kernel::getOutput(const std::string& name) const {
    for (const auto& output : outputs_) {
        if (output->name() == name) return output;
    }
    return nullptr;
}

bool Kernel::addOutputListener(const std::string& outputName, FunctionKey key,
                               Output::Listener listener) {
    auto output = getOutput(outputName);
    return output && output->addListener(std::move(key), std::move(listener));
}

bool Kernel::addOutputTarget(const std::string& outputName, const std::string& inputName,
                             Text classname, Text targetname) {
    auto output = getOutput(outputName);
    return output && output->addTarget(inputName, std::move(classname), std::move(targetname));
}

bool Kernel::addOutputInput(const std::string& outputName, std::shared_ptr<Input> input) {
    auto output = getOutput(outputName);
    return output && output->addInput(std::move(input));
}

// The local shared pointer keeps the output alive while it fires, even when a listener destroys
// the kernel and empties outputs_.
bool Kernel::fireOutput(const std::string& name, Model* activator, BundlePtr params) {
    auto output = getOutput(name);
    return output && output->fire(activator, std::move(params));
}

void Kernel::setFps(unsigned fps) {
    fps_ = fps;
    fixedStepLength_ = stepLengthFor(fps_);
}

int Kernel::totalModels() const {
    return modelManager_ ? modelManager_->total() : 0;
}
int Kernel::totalRenderers() const {
    return renderManager_ ? renderManager_->totalRenderers() : 0;
}
int Kernel::totalViews() const {
    return renderManager_ ? renderManager_->totalViews() : 0;
}

// Measures the frame, spends the counter in fixed steps, then renders once. While paused or asleep
// the steps still run and fire their outputs, but with a step time of 0. Sleep also skips the
// render pass; pause does not.
void Kernel::update() {
    if (destroyed_) return;
    const std::uint64_t now = getTimer();
    ++frame_;
    // A stored 0 means no frame has run yet; the first one starts both clocks at now.
    if (lastTime_ == 0) lastTime_ = now;
    if (fixedElapsed_ == 0) fixedElapsed_ = now;
    frameDt_ = now - lastTime_;
    lastTime_ = now;
    const std::uint64_t stepTime = fixedElapsed_ - pausedTime_;
    const std::uint64_t renderTime = now - pausedTime_;
    const bool halted = paused_ || sleeping_;
    // Added after the two times above were taken, so it counts from the next frame on. Halted
    // frames at 1000, 1016 and 1032, each 16 long, all get render time 1000 if pausedTime_ was 0
    // before them.
    if (halted) pausedTime_ += frameDt_;
    // Speed scales the time a step covers: 33 at speed 0.5 gives 16, with the fraction dropped.
    const auto stepLength = static_cast<std::uint64_t>(std::trunc(fixedStepLength_ * speed_));
    const std::uint64_t stepDt = halted ? 0 : stepLength;

    // The cap bounds the steps of one slow frame: 2 at 10 steps per second, 4 at 30.
    counter_ += static_cast<std::int64_t>(frameDt_);
    const std::int64_t cap = static_cast<std::int64_t>(stepPeriod_) + 100;
    // Time beyond the cap is dropped, not caught up later: at period 33 a frame of 500 is cut to
    // 133, runs four steps and carries 1 over.
    if (counter_ > cap) counter_ = cap;
    // Above 1000 fps the period truncates to 0; without the floor of 1 the loop would subtract
    // nothing and never end.
    const auto period = static_cast<std::int64_t>(std::max(1u, stepPeriod_));
    while (counter_ >= period) {
        counter_ -= period;
        ++loop_;
        fireOutput(KernelEvent::PRE_UPDATE);
        if (modelManager_) modelManager_->update(stepTime, stepDt);
        fireOutput(KernelEvent::POST_UPDATE);
        fixedElapsed_ += stepLength;
        // A listener may have destroyed the kernel during the step, and then there is nothing left
        // to step or render.
        if (destroyed_) return;
    }
    // Reads the flag itself and not halted, so a sleep() called during a step already skips this
    // frame's render.
    if (sleeping_) return;
    fireOutput(KernelEvent::PRE_RENDER);
    if (renderManager_) renderManager_->update(renderTime, frameDt_, stepDt);
    fireOutput(KernelEvent::POST_RENDER);
}

}  // namespace tw
