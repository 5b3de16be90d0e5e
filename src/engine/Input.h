// A named entry point of a model. Outputs deliver InputData to it, either because it is
// bound to them directly or because a target record names it on a model the kernel finds.
// The handler is a member function of the owning model (or any callable).
#pragma once

#include <functional>
#include <string>

#include "engine/Bundle.h"
#include "engine/InputData.h"

namespace tw {

class Model;

class Input : public ISerializable {
  public:
    using Handler = std::function<void(const InputData&)>;

    Input(std::string name, Handler handler)
        : name_(std::move(name)), method_(std::move(handler)) {}

    void init(Model* model) { model_ = model; }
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
    Model* target() const { return model_; }
    const Handler& method() const { return method_; }

    // Calls the handler; does not check whether the input or its model is active.
    // Throws ReferenceError when there is no handler.
    void fire(const InputData& data);

    // Inputs are never saved.
    BundlePtr serialize() override { return nullptr; }
    // Renames the input when the Bundle contains "name".
    void deserialize(const Bundle& bundle) override;

  private:
    std::string name_;
    Handler method_;
    Model* model_ = nullptr;
    int id_ = -1;
    bool active_ = false;
};

}  // namespace tw
