// How the game's models ask for the renderers that draw them without the world knowing any
// drawing code. A model names a renderer ("DoorRenderer") with the graphic and layer it
// wants; the render layer registers a factory per name at start-up. Until it has, a request
// returns nothing and the model simply runs undrawn (tests, the level tool).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tw {

class IRenderer;
class Prop;

struct RendererRequest {
    std::string renderer;  // "TileRenderer", "CharacterRenderer", ...
    std::string graphic;   // linked class name of the graphic ("WallGraphic"); may be empty
    int layer = 0;
};

class RendererFactory {
  public:
    using Factory = std::function<std::shared_ptr<IRenderer>(const RendererRequest&)>;

    static void registerFactory(const std::string& renderer, Factory factory);
    static bool hasFactory(const std::string& renderer);
    // Null when no factory is registered under the request's name.
    static std::shared_ptr<IRenderer> create(const RendererRequest& request);
    // Forgets every factory.
    static void reset();

    // Creates the renderer and attaches it to the prop; does nothing without a factory.
    static void attach(Prop& prop, const std::string& renderer, const std::string& graphic = "",
                       int layer = 0);
};

// What the character renderer offers the character: the hint mark over its head.
class ICharacterMarks {
  public:
    virtual ~ICharacterMarks() = default;
    virtual void showExclamation() = 0;
    virtual void hideExclamation() = 0;
};

}  // namespace tw
