// FSM: a general state machine with named states, each with optional start, update and
// complete handlers and default argument lists for them, five observer callbacks, and
// deferred changes: by default a change ends the current state at once and starts the next
// one at the following update, so the machine spends one update between states. The shell
// runs its screens with it.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tw {

class FSM {
  public:
    using Args = std::vector<std::any>;
    using Handler = std::function<void(const Args&)>;
    using Callback = std::function<void(FSM&)>;

    // Handlers and the arguments they get when a call passes none.
    struct StateOptions {
        Handler onStart;
        std::optional<Args> onStartParams;
        Handler onUpdate;
        std::optional<Args> onUpdateParams;
        Handler onComplete;
        std::optional<Args> onCompleteParams;
    };

    // A duplicate id is reported on the debug output and changes nothing.
    void addState(const std::string& id, StateOptions options = {});
    void removeState(const std::string& id);
    void removeAllStates();
    bool hasState(const std::string& id) const { return states_.count(id) != 0; }
    const std::vector<std::string>& getStates() const { return ids_; }
    int totalStates() const { return static_cast<int>(ids_.size()); }

    // Absent, doing nothing, while a state is current or for an unknown id.
    std::optional<std::string> startState(const std::string& id,
                                          std::optional<Args> args = std::nullopt);
    // Without immediate, the new state starts at the next update.
    std::optional<std::string> changeState(const std::string& id,
                                           std::optional<Args> endArgs = std::nullopt,
                                           std::optional<Args> startArgs = std::nullopt,
                                           bool immediate = false);
    std::optional<std::string> restartCurState(std::optional<Args> endArgs = std::nullopt,
                                               std::optional<Args> startArgs = std::nullopt,
                                               bool immediate = false);
    std::optional<std::string> endState(std::optional<Args> args = std::nullopt);
    void update(std::optional<Args> args = std::nullopt);

    const std::optional<std::string>& curState() const { return curState_; }
    const std::optional<std::string>& prevState() const { return prevState_; }
    const std::optional<std::string>& nextState() const { return nextState_; }

    void destroy();

    Callback onStartState;
    Callback onStartedState;
    Callback onEndState;
    Callback onEndedState;
    Callback onChangeState;

  private:
    void run(const Callback& callback) {
        if (callback) {
            Callback copy = callback;
            copy(*this);
        }
    }
    static void call(const Handler& handler, const std::optional<Args>& given,
                     const std::optional<Args>& defaults);

    std::unordered_map<std::string, StateOptions> states_;
    std::vector<std::string> ids_;
    std::optional<std::string> curState_;
    std::optional<std::string> prevState_;
    std::optional<std::string> nextState_;
    std::optional<Args> startArgs_;
    unsigned changeRequests_ = 0;
};

}  // namespace tw
