/*
 * Delivers an event to three kinds of receivers, kept in separate lists that are allocated on
 * first use, and edits and saves those lists. Bound inputs and listeners are held directly, while
 * a target record holds only names that are looked up through the kernel at each firing, so the
 * models it reaches can differ from one firing to the next. Nothing is delivered until init has
 * supplied a kernel and activate has been called. Only target records pass through serialize and
 * deserialize; inputs and listeners have to be attached again by code.
 */
#include "engine/Output.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Kernel.h"
#include "engine/Model.h"

namespace tw {

namespace {
// An absent name and an empty one count the same here.
bool hasName(const Text& name) {
    return name.has_value() && !name->empty();
}
}  // namespace

BundlePtr OutputEventTarget::serialize() const {
    auto bundle = std::make_shared<Bundle>();
    bundle->putUtfString("inputName", inputName);
    bundle->putUtfString("classname", classname);
    // An empty targetname is dropped too, so it comes back from deserialize as absent.
    if (hasName(targetname)) bundle->putUtfString("targetname", targetname);
    return bundle;
}

// Leaves inputs and targets in place. With kernel_ null, later calls to fire return false, and a
// firing in progress stops at its next target record.
void Output::destroy() {
    model_ = nullptr;
    kernel_ = nullptr;
    listeners_.reset();
    data_.reset();
}

bool Output::fire(Model* activator, BundlePtr params) {
    if (!active_ || !kernel_) return false;
    const bool hasInputs = inputs_ && !inputs_->empty();
    const bool hasTargets = targets_ && !targets_->empty();
    const bool hasListeners = listeners_ && !listeners_->empty();
    if (!hasInputs && !hasTargets && !hasListeners) return false;

    // Held locally: a handler may destroy this output's model, and with it the record.
    if (!data_) data_ = std::make_shared<InputData>();
    std::shared_ptr<InputData> data = data_;
    // Keeps the owner alive until the loops end, even if a handler drops the last other reference
    // to it. A kernel output has a null model_, so there is nothing to lock.
    ModelPtr keepModel = model_ ? model_->weak_from_this().lock() : nullptr;
    // The same record is refilled at the next firing, so a receiver must not hold on to a
    // reference to it.
    data->init(model_, activator, std::move(params));

    if (inputs_) {
        // The count is taken first, so inputs bound during the firing wait for the next one, and
        // the live size is checked as well because a handler may remove some. With 3 inputs at the
        // start, adding a fourth midway still ends the loop at 3, while removing one ends it at 2.
        const std::size_t count = inputs_->size();
        for (std::size_t i = 0; i < count && inputs_ && i < inputs_->size(); ++i) {
            std::shared_ptr<Input> input = (*inputs_)[i];
            input->fire(*data);
        }
    }

    if (targets_) {
        const std::size_t count = targets_->size();
        for (std::size_t i = 0; i < count && targets_ && i < targets_->size(); ++i) {
            // Copied, because a handler that calls addTarget may make the vector reallocate.
            const OutputEventTarget target = (*targets_)[i];
            if (!kernel_) break;
            std::vector<ModelPtr> reached;
            if (hasName(target.classname)) {
                // An empty targetname is passed as absent, so that it is not taken as a name to
                // match.
                reached = kernel_->find(*target.classname,
                                        hasName(target.targetname) ? target.targetname : Text());
            } else if (hasName(target.targetname)) {
                reached = kernel_->findByTargetname(*target.targetname);
            }
            // The vector shares ownership of its models, so one that an earlier input removes is
            // still valid when its turn comes.
            for (const ModelPtr& model : reached) {
                if (std::shared_ptr<Input> input = model->getInput(target.inputName)) {
                    input->fire(*data);
                }
            }
        }
    }

    if (listeners_) {
        const std::size_t count = listeners_->size();
        for (std::size_t i = 0; i < count && listeners_ && i < listeners_->size(); ++i) {
            // Copied because a listener may remove itself, which would destroy the function object
            // while it runs.
            Listener listener = (*listeners_)[i].listener;
            listener(*data);
        }
    }
    return true;
}

bool Output::addInput(std::shared_ptr<Input> input) {
    if (!input || hasInput(input.get())) return false;
    if (!inputs_) inputs_ = std::make_unique<std::vector<std::shared_ptr<Input>>>();
    inputs_->push_back(std::move(input));
    return true;
}

bool Output::removeInput(const Input* input) {
    if (!inputs_) return false;
    auto it = std::find_if(inputs_->begin(), inputs_->end(),
                           [input](const auto& p) { return p.get() == input; });
    if (it == inputs_->end()) return false;
    inputs_->erase(it);
    return true;
}

bool Output::hasInput(const Input* input) const {
    return inputs_ && std::any_of(inputs_->begin(), inputs_->end(),
                                  [input](const auto& p) { return p.get() == input; });
}

bool Output::addTarget(const std::string& inputName, Text classname, Text targetname) {
    if (!hasName(classname) && !hasName(targetname)) {
        throw std::invalid_argument("Cannot add target to OutputEvent '" + name_ +
                                    "'. Invalid classname or targetname.");
    }
    OutputEventTarget record{inputName, std::move(classname), std::move(targetname)};
    if (!targets_) targets_ = std::make_unique<std::vector<OutputEventTarget>>();
    // Records are equal only when all three fields are, so an absent targetname and an empty one
    // make two different records.
    if (std::find(targets_->begin(), targets_->end(), record) != targets_->end()) return false;
    targets_->push_back(std::move(record));
    return true;
}

bool Output::removeTarget(const std::string& inputName, const Text& classname,
                          const Text& targetname) {
    if ((!hasName(classname) && !hasName(targetname)) || !targets_) return false;
    const OutputEventTarget record{inputName, classname, targetname};
    auto it = std::find(targets_->begin(), targets_->end(), record);
    if (it == targets_->end()) return false;
    targets_->erase(it);
    return true;
}

bool Output::hasTarget(const std::string& inputName, const Text& classname,
                       const Text& targetname) const {
    if ((!hasName(classname) && !hasName(targetname)) || !targets_) return false;
    const OutputEventTarget record{inputName, classname, targetname};
    return std::find(targets_->begin(), targets_->end(), record) != targets_->end();
}

bool Output::addListener(FunctionKey key, Listener listener) {
    // The key identifies the listener because std::function objects cannot be compared with each
    // other.
    if (!listener || hasListener(key)) return false;
    if (!listeners_) listeners_ = std::make_unique<std::vector<ListenerEntry>>();
    listeners_->push_back(ListenerEntry{std::move(key), std::move(listener)});
    return true;
}

bool Output::removeListener(const FunctionKey& key) {
    if (!listeners_) return false;
    auto it = std::find_if(listeners_->begin(), listeners_->end(),
                           [&key](const ListenerEntry& e) { return e.key == key; });
    if (it == listeners_->end()) return false;
    listeners_->erase(it);
    return true;
}

bool Output::hasListener(const FunctionKey& key) const {
    return listeners_ && std::any_of(listeners_->begin(), listeners_->end(),
                                     [&key](const ListenerEntry& e) { return e.key == key; });
}

BundlePtr Output::serialize() {
    // A list emptied by removeTarget still exists, so it is saved as an empty array and not as
    // null.
    if (!targets_) return nullptr;
    auto list = std::make_shared<BundleList>();
    for (const auto& target : *targets_) list->push_back(target.serialize());
    auto bundle = std::make_shared<Bundle>();
    bundle->putBundleArray("targets", list);
    return bundle;
}

void Output::deserialize(const Bundle& bundle) {
    if (!bundle.contains("targets")) return;
    BundleListPtr list = bundle.getBundleArray("targets");
    if (!list) return;
    if (!targets_) targets_ = std::make_unique<std::vector<OutputEventTarget>>();
    for (const BundlePtr& element : *list) {
        if (!element) continue;
        OutputEventTarget record;
        record.inputName = element->getUtfString("inputName").value_or("");
        record.classname = element->getUtfString("classname");
        if (element->contains("targetname"))
            record.targetname = element->getUtfString("targetname");
        // Merges by whole-record equality: with one record here, and that record plus a new one in
        // the bundle, the list ends with two.
        if (std::find(targets_->begin(), targets_->end(), record) == targets_->end()) {
            targets_->push_back(std::move(record));
        }
    }
}

}  // namespace tw
