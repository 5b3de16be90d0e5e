// What controls share while a UiLayer builds a frame: the ImGui calls common to several
// controls and the queue of callbacks, which run only after the frame is built so that a
// callback may change the controls freely.
#pragma once

#include <imgui.h>

#include <functional>
#include <vector>

namespace tw::ui {

class DrawState {
  public:
    // Puts the next ImGui item at (left, top) of the current drawing space.
    void place(double left, double top) {
        ImGui::SetCursorPos(ImVec2(static_cast<float>(left), static_cast<float>(top)));
    }
    // Stage position of the current drawing space's (0, 0), scrolling included; windows
    // nested in a container open at their place in the stage from it.
    ImVec2 origin() const { return origin_; }
    void setOrigin(ImVec2 origin) { origin_ = origin; }

    void defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }
    void runDeferred() {
        auto actions = std::move(deferred_);
        deferred_.clear();
        for (auto& action : actions) action();
    }

  private:
    ImVec2 origin_{0, 0};
    std::vector<std::function<void()>> deferred_;
};

// Scopes an ImGui ID and the disabled state of one control.
class ControlScope {
  public:
    ControlScope(const void* id, bool enabled) : disabled_(!enabled) {
        ImGui::PushID(id);
        if (disabled_) ImGui::BeginDisabled();
    }
    ~ControlScope() {
        if (disabled_) ImGui::EndDisabled();
        ImGui::PopID();
    }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

  private:
    bool disabled_;
};

}  // namespace tw::ui
