// The developer console on the stage: background, title bar buttons, the message list with
// its scroll bars and, in developer mode, the input line. It shows what DebugConsole holds
// and forwards the pointer and keyboard to it; it holds no state of its own beyond scrolling.
#pragma once

#include <memory>

namespace tw {

class DebugConsole;
class Stage;

class ConsolePanel {
  public:
    ConsolePanel(DebugConsole& console, Stage& stage);
    ~ConsolePanel();
    ConsolePanel(const ConsolePanel&) = delete;
    ConsolePanel& operator=(const ConsolePanel&) = delete;

    void show();
    void hide();
    // The console's state changed: redraw what is shown.
    void update();

  private:
    DebugConsole& console_;
    Stage& stage_;
};

}  // namespace tw
