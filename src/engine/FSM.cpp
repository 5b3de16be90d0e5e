/*
 * Keeps states by id and moves between them either at once or in two stages. In a deferred change,
 * changeState ends the old state and leaves the target in nextState_ and its arguments in
 * startArgs_; the next update starts it. Handlers and observers may call back into the machine, so
 * they are run from copies, and changeRequests_ tells whether a newer change arrived meanwhile.
 */
#include "engine/FSM.h"

#include <algorithm>

#include "debug/Debug.h"

namespace tw {

namespace {
bool isSet(const std::optional<std::string>& id) {
    return id.has_value() && !id->empty();
}
}  // namespace

void FSM::call(const Handler& handler, const std::optional<Args>& given,
               const std::optional<Args>& defaults) {
    if (!handler) return;
    Handler copy = handler;
    // An empty list that was passed still counts as given and overrides the defaults.
    copy(given ? *given : defaults ? *defaults : Args{});
}

void FSM::addState(const std::string& id, StateOptions options) {
    if (states_.count(id)) {
        Debug::trace("Error FSM::addState() -> State id must be unique");
        return;
    }
    states_.emplace(id, std::move(options));
    ids_.push_back(id);
}

void FSM::removeState(const std::string& id) {
    if (!states_.count(id)) return;
    if (curState_ == id) endState();
    states_.erase(id);
    std::erase(ids_, id);
}

// Goes through removeState, so a current state is ended with its handlers and observers before it
// disappears.
void FSM::removeAllStates() {
    while (!ids_.empty()) removeState(ids_.front());
}

std::optional<std::string> FSM::startState(const std::string& id, std::optional<Args> args) {
    if (isSet(curState_)) return std::nullopt;
    auto it = states_.find(id);
    if (it == states_.end()) return curState_;
    curState_ = id;
    run(onStartState);
    // Searched again because onStartState may have added or removed states, which can invalidate
    // the iterator.
    it = states_.find(id);
    if (it != states_.end()) call(it->second.onStart, args, it->second.onStartParams);
    run(onStartedState);
    return curState_;
}

std::optional<std::string> FSM::endState(std::optional<Args> args) {
    if (!isSet(curState_)) return std::nullopt;
    const std::string ended = *curState_;
    if (states_.count(ended)) {
        run(onEndState);
        auto it = states_.find(ended);
        if (it != states_.end()) call(it->second.onComplete, args, it->second.onCompleteParams);
        run(onEndedState);
    }
    // curState_ stays set until the observers and the complete handler have run, so they can still
    // read which state is ending.
    prevState_ = ended;
    curState_.reset();
    return ended;
}

std::optional<std::string> FSM::changeState(const std::string& id, std::optional<Args> endArgs,
                                            std::optional<Args> startArgs, bool immediate) {
    if (curState_ == id) return curState_;
    ++changeRequests_;
    // Set before ending, so the end handlers can see where the machine is going.
    nextState_ = id;
    endState(std::move(endArgs));
    startArgs_ = startArgs;
    if (immediate) {
        const unsigned requests = changeRequests_;
        run(onChangeState);
        startState(id, std::move(startArgs));
        // A differing count means the start itself asked for another change. If starting A takes
        // place at count 1 and its handler requests B, the count is 2 and nextState_ keeps B for
        // the next update.
        if (changeRequests_ == requests) nextState_.reset();
    }
    return curState_;
}

std::optional<std::string> FSM::restartCurState(std::optional<Args> endArgs,
                                                std::optional<Args> startArgs, bool immediate) {
    if (!isSet(curState_)) return std::nullopt;
    // Copied because endState clears curState_. changeState cannot do this job, as it returns
    // early for the current id.
    const std::string id = *curState_;
    ++changeRequests_;
    nextState_ = id;
    endState(std::move(endArgs));
    startArgs_ = startArgs;
    if (immediate) {
        const unsigned requests = changeRequests_;
        run(onChangeState);
        startState(id, std::move(startArgs));
        if (changeRequests_ == requests) nextState_.reset();
    }
    return curState_;
}

void FSM::update(std::optional<Args> args) {
    if (nextState_) {
        const std::string id = *nextState_;
        const unsigned requests = changeRequests_;
        // startState refuses while a state is current, so one started directly since the request
        // is dropped here, without its complete handler.
        curState_.reset();
        run(onChangeState);
        // Cleared even when a start handler throws; a change requested from inside the
        // start (a newer request) is kept for the next update.
        try {
            startState(id, startArgs_);
        } catch (...) {
            if (changeRequests_ == requests) nextState_.reset();
            throw;
        }
        if (changeRequests_ == requests) nextState_.reset();
        // An update that performs a change runs no onUpdate; the new state gets its first one on
        // the following update.
        return;
    }
    if (!isSet(curState_)) return;
    auto it = states_.find(*curState_);
    if (it != states_.end()) call(it->second.onUpdate, args, it->second.onUpdateParams);
}

// Runs no complete handler and leaves the observer callbacks in place.
void FSM::destroy() {
    states_.clear();
    ids_.clear();
    curState_.reset();
    prevState_.reset();
    nextState_.reset();
    startArgs_.reset();
}

}  // namespace tw
