// One displayed frame of a level play: tweens and delayed calls, the kernel's frame (its
// steps and the render pass of every renderer through the camera view), then the software
// compositor drawing the stage with the level view and the HUD art, at the game's stage
// size (1x) and at twice that (2x). The HUD's pop-up panels are hidden as they are in play.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"
#include "platform/assets/Assets.h"
#include "platform/display/Compositor.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/tween/Tween.h"
#include "render/DisplayObjectCameraView.h"
#include "render/GameRenderers.h"
#include "world/RendererFactory.h"

namespace tw::bench {
namespace {

bool loadArt() {
    static const bool loaded = Assets::loadFrom(TW_SOURCE_DIR "/assets/graphics");
    return loaded;
}

struct DrawnLevel {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<DisplayObjectCameraView> view;
    std::unique_ptr<LevelKernel> level;

    DrawnLevel() {
        registerGameRenderers();
        level = std::make_unique<LevelKernel>();
        view = std::make_shared<DisplayObjectCameraView>(660, 510);
        view->setTo(120, 20);
        view->setCameraBounds(0, 0, 660, 510);
        level->kernel->addView(view);
        stage->addChild(view);
        buildBusyLevel(*level);
        if (auto hud = Assets::createAs<MovieClip>("HudGraphic")) {
            for (const char* panel : {"pause_mc", "monster_mc", "character_mc", "info_mc"}) {
                if (auto p = hud->getChildByName(panel)) p->setVisible(false);
            }
            stage->addChild(hud);
        }
    }
    ~DrawnLevel() {
        level.reset();
        Tween::killAll();
        RendererFactory::reset();
    }
};

void BM_Frame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    if (!loadArt()) {
        state.SkipWithError("the game's art is missing");
        return;
    }
    BenchWorld world;
    std::unique_ptr<DrawnLevel> drawn;
    Compositor compositor;
    int frames = 0;
    for (auto _ : state) {
        // A fresh room now and then (untimed), so the chase keeps going.
        if (frames % 300 == 0) {
            state.PauseTiming();
            drawn.reset();
            drawn = std::make_unique<DrawnLevel>();
            world.clock.advance(17);
            enterFrame().dispatch();
            drawn->level->kernel->update();
            compositor.render(*drawn->stage, 800 * scale, 550 * scale);
            state.ResumeTiming();
        }
        ++frames;
        world.clock.advance(17);
        enterFrame().dispatch();
        drawn->level->kernel->update();
        compositor.render(*drawn->stage, 800 * scale, 550 * scale);
    }
    drawn.reset();
    state.SetLabel(std::to_string(compositor.stats().objectsDrawn) + " objects drawn");
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw::bench
