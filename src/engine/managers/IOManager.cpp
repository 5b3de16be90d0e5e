/*
 * Shares ownership of the registered outputs and inputs in vectors, with a set of raw pointers
 * beside each for quick membership tests. Adding and removing change both, so a vector and its set
 * hold the same objects. Outputs and inputs are numbered from separate counters, so one of each
 * can carry the same number.
 */
#include "engine/managers/IOManager.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Output.h"

namespace tw {

bool IOManager::addOutput(const std::shared_ptr<Output>& output, bool activate) {
    if (!output) return false;
    // A repeated registration counts as success but changes nothing, not even the active flag.
    if (hasOutput(output.get())) return true;
    // The counter moves on even when setID keeps a number given earlier.
    output->setID(static_cast<int>(outputIds_++));
    outputs_.push_back(output);
    outputSet_.insert(output.get());
    if (activate) output->activate();
    return true;
}

bool IOManager::removeOutput(const Output* output, bool deactivate) {
    if (!hasOutput(output)) return false;
    auto it = std::find_if(outputs_.begin(), outputs_.end(),
                           [output](const auto& o) { return o.get() == output; });
    // The vector may hold the last owner, and deactivate still needs the object.
    std::shared_ptr<Output> keep = *it;
    outputs_.erase(it);
    outputSet_.erase(output);
    if (deactivate) keep->deactivate();
    return true;
}

bool IOManager::addInput(const std::shared_ptr<Input>& input, bool activate) {
    if (!input) return false;
    if (hasInput(input.get())) return true;
    input->setID(static_cast<int>(inputIds_++));
    inputs_.push_back(input);
    inputSet_.insert(input.get());
    if (activate) input->activate();
    return true;
}

bool IOManager::removeInput(const Input* input, bool deactivate) {
    if (!hasInput(input)) return false;
    auto it = std::find_if(inputs_.begin(), inputs_.end(),
                           [input](const auto& i) { return i.get() == input; });
    std::shared_ptr<Input> keep = *it;
    inputs_.erase(it);
    inputSet_.erase(input);
    if (deactivate) keep->deactivate();
    return true;
}

void IOManager::destroy() {
    while (!outputs_.empty()) removeOutput(outputs_.back().get());
    while (!inputs_.empty()) removeInput(inputs_.back().get());
    Manager::destroy();
}

}  // namespace tw
