// How the shipped program reaches the level editor: the shell's editor screen made from the
// Editor, and a key on the main menu and the level select, F2, that opens the editor (the
// developer console's "cs editor" works too, but needs developer mode).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/KeyCodes.h"

namespace tw {

class EditorScreen;
class Main;
class StageKeyUp;

inline constexpr std::uint32_t EDITOR_KEY = KeyCode::F1 + 1;  // F2

// The screen for MainOptions::createEditor.
std::shared_ptr<EditorScreen> createEditorScreen();

// Listens on the shell's stage for EDITOR_KEY while the menu or the level select is shown
// and no transition runs; keep the result for as long as the shell lives.
std::unique_ptr<StageKeyUp> installEditorKey(Main& shell);

}  // namespace tw
