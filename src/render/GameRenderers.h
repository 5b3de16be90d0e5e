// The game's renderers, made by name for the models that ask for them through the world's
// renderer hook (world/RendererFactory.h). Call registerGameRenderers() once before the
// first level is built; models created before that run undrawn.
#pragma once

namespace tw {

// Registers a factory for every renderer name the game's models use. Safe to call again.
void registerGameRenderers();

}  // namespace tw
