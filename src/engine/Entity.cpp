/*
 * Runs a prop's named states synchronously: a change ends the current state and starts the next
 * within the same call. Ending or starting a state runs its handler first and fires the matching
 * output afterwards. curState_ is the gate: startState refuses while it is set, so endState has to
 * come first.
 */
#include "engine/Entity.h"

#include <algorithm>

#include "engine/Kernel.h"

namespace tw {

namespace {
// An empty name counts as no state, just like an absent one.
bool isSet(const Text& name) {
    return name.has_value() && !name->empty();
}
}  // namespace

Entity::Entity() {
    setClassname("entity");
    bindProperty("prevState", prevState_);
    bindProperty("curState", curState_);
    createOutput(EntityEvent::START_STATE);
    createOutput(EntityEvent::END_STATE);
}

void Entity::defineClass() {
    Kernel::beginModelDef("entity", classOf<Entity>(), classOf<Prop>());
    Kernel::defineSaveProperty("prevState", DataType::UTF_STRING, "Previous State");
    Kernel::defineSaveProperty("curState", DataType::UTF_STRING, "Current State");
    Kernel::defineOutput(EntityEvent::START_STATE, "On State Start");
    Kernel::defineOutput(EntityEvent::END_STATE, "On State End");
    Kernel::endModelDef();
}

void Entity::destroy() {
    // States are dropped directly, so the current state's end handler does not run here.
    states_.clear();
    stateNames_.clear();
    curState_.reset();
    prevState_.reset();
    nextState_.reset();
    Prop::destroy();
}

void Entity::addState(const std::string& name, StartHandler start, UpdateHandler update,
                      EndHandler end) {
    if (states_.count(name)) return;
    states_.emplace(name, State{name, std::move(start), std::move(update), std::move(end)});
    stateNames_.push_back(name);
}

void Entity::removeState(const std::string& name) {
    if (!states_.count(name)) return;
    // Ends the state while its record still exists, because endState finds the end handler there.
    if (curState_ == name) endState();
    states_.erase(name);
    std::erase(stateNames_, name);
}

Text Entity::startState(const std::string& name) {
    if (isSet(curState_)) return std::nullopt;
    auto it = states_.find(name);
    if (it != states_.end()) {
        curState_ = name;
        // Runs a copy, since the handler may remove its own state and with it the stored function.
        StartHandler start = it->second.start;
        if (start) start();
    }
    nextState_.reset();
    fireOutput(EntityEvent::START_STATE);
    return curState_;
}

Text Entity::endState() {
    if (!isSet(curState_)) return std::nullopt;
    const std::string ended = *curState_;
    auto it = states_.find(ended);
    if (it != states_.end()) {
        EndHandler end = it->second.end;
        if (end) end();
    }
    // Moved only after the end handler, which still sees the state as current; END_STATE listeners
    // already find it in prevState_.
    prevState_ = ended;
    curState_.reset();
    fireOutput(EntityEvent::END_STATE);
    return ended;
}

Text Entity::changeState(const std::string& name) {
    if (curState_ == name) return curState_;
    // Set before ending, so the end handler can read the destination: going from "idle" to "walk",
    // it sees curState_ "idle" and nextState_ "walk".
    nextState_ = name;
    endState();
    startState(name);
    return curState_;
}

Text Entity::restartCurState() {
    if (!isSet(curState_)) return std::nullopt;
    const std::string current = *curState_;
    nextState_ = current;
    endState();
    startState(current);
    return curState_;
}

void Entity::update(std::uint64_t stepTime, std::uint64_t stepDt) {
    if (!isSet(curState_)) return;
    auto it = states_.find(*curState_);
    if (it == states_.end() || !it->second.update) return;
    UpdateHandler handler = it->second.update;
    handler(stepTime, stepDt);
}

void Entity::deserializeProperty(const std::string& name, int type, const Bundle& bundle) {
    if (name == "prevState") {
        prevState_ = bundle.getUtfString(name);
    } else if (name == "curState") {
        // Restores the name only; the start handler does not run, and update looks the name up
        // among the added states.
        curState_ = bundle.getUtfString(name);
    } else {
        Prop::deserializeProperty(name, type, bundle);
    }
}

}  // namespace tw
