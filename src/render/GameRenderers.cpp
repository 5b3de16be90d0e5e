/*
 * Ties renderer names to factories, so that a request by name yields a renderer with its graphic
 * and layer set. The tile renderers share one template: the graphic's name goes through
 * makeGraphic(), the result is handed to the constructor, and the layer is set last. The floor
 * grid and the effects have factories of their own, because they take the name of a class instead
 * of a finished display object.
 */
#include "render/GameRenderers.h"

#include <memory>
#include <set>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/display/DisplayObject.h"
#include "render/AvatarRenderer.h"
#include "render/EffectRenderer.h"
#include "render/GridRenderer.h"
#include "render/TileRenderer.h"
#include "world/RendererFactory.h"

namespace tw {

namespace {

// Static art (and the plate, which rarely changes) is drawn from a bitmap of itself.
bool isCached(const std::string& graphic) {
    static const std::set<std::string> cached = {
        "PressurePlateGraphic", "WireGraphic",   "PowerSourceGraphic", "WallGraphic",
        "BarsGraphic",          "SpikesGraphic", "TunnelGraphic"};
    return cached.count(graphic) != 0;
}

std::shared_ptr<DisplayObject> makeGraphic(const std::string& name) {
    // A request without a graphic name gets a renderer with a null graphic, and the assets are not
    // asked for anything.
    if (name.empty()) return nullptr;
    auto graphic = Assets::create(name);
    if (graphic && isCached(name)) graphic->setCacheAsBitmap(true);
    return graphic;
}

template <class R>
void registerTileRenderer(const std::string& name) {
    // The factory keeps no graphic between calls: each request makes its own, so two tiles do not
    // share one display object. R must be constructible from a shared DisplayObject.
    RendererFactory::registerFactory(name, [](const RendererRequest& request) {
        auto renderer = std::make_shared<R>(makeGraphic(request.graphic));
        renderer->setLayer(request.layer);
        return std::shared_ptr<IRenderer>(renderer);
    });
}

}  // namespace

void registerGameRenderers() {
    registerTileRenderer<TileRenderer>("TileRenderer");
    registerTileRenderer<KeyRenderer>("KeyRenderer");
    registerTileRenderer<CollectibleRenderer>("CollectibleRenderer");
    registerTileRenderer<TutorialRenderer>("TutorialRenderer");
    registerTileRenderer<HoleRenderer>("HoleRenderer");
    registerTileRenderer<MonsterWallRenderer>("MonsterWallRenderer");
    registerTileRenderer<DoorRenderer>("DoorRenderer");
    registerTileRenderer<WireRenderer>("WireRenderer");
    registerTileRenderer<WallRenderer>("WallRenderer");
    registerTileRenderer<TriggerRenderer>("TriggerRenderer");
    registerTileRenderer<TriggerableRenderer>("TriggerableRenderer");
    registerTileRenderer<PushBlockRenderer>("PushBlockRenderer");
    registerTileRenderer<CharacterRenderer>("CharacterRenderer");
    registerTileRenderer<ChaseMonsterRenderer>("ChaseMonsterRenderer");
    registerTileRenderer<PatrolMonsterRenderer>("PatrolMonsterRenderer");
    registerTileRenderer<BullMonsterRenderer>("BullMonsterRenderer");
    RendererFactory::registerFactory("GridRenderer", [](const RendererRequest& request) {
        auto renderer = std::make_shared<GridRenderer>(
            request.graphic.empty() ? std::string("TileBitmap") : request.graphic);
        // Replaces the layer of -100 that the constructor has just set, so the request decides
        // where the floor lies.
        renderer->setLayer(request.layer);
        return std::shared_ptr<IRenderer>(renderer);
    });
    RendererFactory::registerFactory("EffectRenderer", [](const RendererRequest& request) {
        return std::shared_ptr<IRenderer>(
            std::make_shared<EffectRenderer>(request.graphic, request.layer));
    });
}

}  // namespace tw
