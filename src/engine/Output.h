// A named event source of a model (or of the kernel). Firing it delivers one InputData
// record to, in this order: the inputs bound to it, the inputs named by its target records
// on the models the kernel finds by classname and/or targetname, and plain listeners.
// Target records are data: prototypes and level files wire models together through them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "engine/FunctionKey.h"
#include "engine/InputData.h"

namespace tw {

class Model;
class Kernel;
class Input;

// One target of an output: fire `inputName` on every model indexed under `classname`
// (derived classes included), narrowed to those named `targetname` when it is given;
// with only a targetname, on every model of that name whatever its class.
struct OutputEventTarget {
    std::string inputName;
    Text classname;
    Text targetname;

    bool operator==(const OutputEventTarget&) const = default;
    BundlePtr serialize() const;
};

class Output : public ISerializable {
  public:
    using Listener = std::function<void(const InputData&)>;

    explicit Output(std::string name) : name_(std::move(name)) {}

    void init(Model* model, Kernel* kernel) {
        model_ = model;
        kernel_ = kernel;
    }
    void destroy();

    // Numbered once, by the kernel's IO manager.
    void setID(int id) {
        if (id_ < 0) id_ = id;
    }
    int id() const { return id_; }
    void activate() { active_ = true; }
    void deactivate() { active_ = false; }
    bool isActive() const { return active_; }
    const std::string& name() const { return name_; }
    // The owning model; null for the kernel's own outputs.
    Model* target() const { return model_; }
    Kernel* kernel() const { return kernel_; }

    // False when inactive, without a kernel, or with nothing attached; true once delivered.
    bool fire(Model* activator = nullptr, BundlePtr params = nullptr);

    bool addInput(std::shared_ptr<Input> input);
    bool removeInput(const Input* input);
    bool hasInput(const Input* input) const;

    // Throws std::invalid_argument when both names are absent or empty; false for a
    // record that exists already.
    bool addTarget(const std::string& inputName, Text classname = std::nullopt,
                   Text targetname = std::nullopt);
    bool removeTarget(const std::string& inputName, const Text& classname, const Text& targetname);
    bool hasTarget(const std::string& inputName, const Text& classname,
                   const Text& targetname) const;
    // Null until the first target is added.
    const std::vector<OutputEventTarget>* targets() const { return targets_.get(); }

    bool addListener(FunctionKey key, Listener listener);
    bool removeListener(const FunctionKey& key);
    bool hasListener(const FunctionKey& key) const;

    // {"targets": [records]} once the output has had a target list; null otherwise.
    BundlePtr serialize() override;
    // Appends the records of "targets" that are not there yet; keeps existing ones.
    void deserialize(const Bundle& bundle) override;

  private:
    struct ListenerEntry {
        FunctionKey key;
        Listener listener;
    };

    std::string name_;
    Model* model_ = nullptr;
    Kernel* kernel_ = nullptr;
    int id_ = -1;
    bool active_ = false;
    std::shared_ptr<InputData> data_;
    std::unique_ptr<std::vector<std::shared_ptr<Input>>> inputs_;
    std::unique_ptr<std::vector<OutputEventTarget>> targets_;
    std::unique_ptr<std::vector<ListenerEntry>> listeners_;
};

}  // namespace tw
