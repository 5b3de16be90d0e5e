// The system clipboard, as text. Uses SDL's clipboard while the video subsystem runs, and
// a clipboard private to the process otherwise, so copying never fails silently in
// headless runs.
#pragma once

#include <string>

namespace tw {

// True when the text reached the system clipboard; false when only the private one.
bool setClipboardText(const std::string& utf8);
std::string clipboardText();

}  // namespace tw
