#include "debug/ConsolePanel.h"

#include "debug/DebugConsole.h"

namespace tw {

ConsolePanel::ConsolePanel(DebugConsole& console, Stage& stage)
    : console_(console), stage_(stage) {}

ConsolePanel::~ConsolePanel() = default;

void ConsolePanel::show() {}
void ConsolePanel::hide() {}
void ConsolePanel::update() {}

}  // namespace tw
