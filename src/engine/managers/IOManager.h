// The outputs and inputs registered with a kernel: those of its active models and the
// kernel's own outputs. Registering numbers an output or input once and activates it.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/managers/Manager.h"

namespace tw {

class Output;
class Input;

class IOManager : public Manager {
  public:
    explicit IOManager(Kernel* kernel) : Manager(kernel) {}

    bool addOutput(const std::shared_ptr<Output>& output, bool activate = true);
    bool removeOutput(const Output* output, bool deactivate = true);
    bool addInput(const std::shared_ptr<Input>& input, bool activate = true);
    bool removeInput(const Input* input, bool deactivate = true);
    bool hasOutput(const Output* output) const { return outputSet_.count(output) != 0; }
    bool hasInput(const Input* input) const { return inputSet_.count(input) != 0; }
    int totalOutputs() const { return static_cast<int>(outputs_.size()); }
    int totalInputs() const { return static_cast<int>(inputs_.size()); }

    // Removes (and deactivates) every output and input still held.
    void destroy() override;

  private:
    std::vector<std::shared_ptr<Output>> outputs_;
    std::vector<std::shared_ptr<Input>> inputs_;
    std::unordered_set<const Output*> outputSet_;
    std::unordered_set<const Input*> inputSet_;
    unsigned outputIds_ = 0;
    unsigned inputIds_ = 0;
};

}  // namespace tw
