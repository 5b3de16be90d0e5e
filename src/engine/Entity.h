// Entity: a prop with a small machine of named states, each with optional start, update
// and end handlers. The kernel's model pass calls update once per fixed step, which runs
// the current state's update handler; every start and end of a state fires an output
// ("onStartState", "onEndState"), so other models and the level play can react.
// Handlers run on the entity and may change state again; the nested change completes
// inside them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Prop.h"

namespace tw {

class Entity : public Prop {
  public:
    using StartHandler = std::function<void()>;
    using UpdateHandler = std::function<void(std::uint64_t stepTime, std::uint64_t stepDt)>;
    using EndHandler = std::function<void()>;

    Entity();
    static void defineClass();

    void destroy() override;

    // No effect (and no restart) when the name is the current state.
    Text changeState(const std::string& name);
    Text restartCurState();
    virtual void update(std::uint64_t stepTime, std::uint64_t stepDt);

    const Text& prevState() const { return prevState_; }
    const Text& curState() const { return curState_; }
    const Text& nextState() const { return nextState_; }
    const std::vector<std::string>& states() const { return stateNames_; }
    int totalStates() const { return static_cast<int>(stateNames_.size()); }
    bool hasState(const std::string& name) const { return states_.count(name) != 0; }

  protected:
    // Ignored when the name exists.
    void addState(const std::string& name, StartHandler start = nullptr,
                  UpdateHandler update = nullptr, EndHandler end = nullptr);
    // Member-function form: pass nullptr for a handler the state does not have.
    template <class E>
    void addState(const std::string& name, void (E::*start)(),
                  void (E::*update)(std::uint64_t, std::uint64_t), void (E::*end)()) {
        E* self = static_cast<E*>(this);
        addState(name, start ? StartHandler([self, start] { (self->*start)(); }) : StartHandler(),
                 update ? UpdateHandler([self, update](std::uint64_t t, std::uint64_t dt) {
                     (self->*update)(t, dt);
                 })
                        : UpdateHandler(),
                 end ? EndHandler([self, end] { (self->*end)(); }) : EndHandler());
    }
    void removeState(const std::string& name);
    // Absent, doing nothing, while a state is current.
    Text startState(const std::string& name);
    // The ended state, or absent when none was current.
    Text endState();

    void deserializeProperty(const std::string& name, int type, const Bundle& bundle) override;

  private:
    struct State {
        std::string name;
        StartHandler start;
        UpdateHandler update;
        EndHandler end;
    };

    std::unordered_map<std::string, State> states_;
    std::vector<std::string> stateNames_;
    Text curState_;
    Text prevState_;
    Text nextState_;
};

}  // namespace tw
