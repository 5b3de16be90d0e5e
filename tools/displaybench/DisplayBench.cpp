// Measures the software compositor on a level-sized scene: a floor bitmap, 22 x 17 tiles of
// 30 x 30 vector art inside a view at (120, 20), and a HUD with text and buttons.
// Usage: tw-display-bench [graphics dir] [frames]. Prints CPU milliseconds per frame.
// Uses the game's art when it is there (wall, door and push block tiles, the dog sliding),
// otherwise the test fixtures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Compositor.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace {

// Processor time used by the process rather than elapsed time, so time spent waiting is not
// counted. Only differences between two calls mean anything.
double cpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// All three are in milliseconds. The first render is kept apart so that any one-time set-up cost
// does not distort the median and mean.
struct Result {
    double first, median, mean;
};

// Renders once untimed by the list, then once per frame with the movers shifted. Needs at least
// one frame, since the median indexes the list and the mean divides by its size; main clamps the
// count to 1 or more.
Result measure(tw::Compositor& compositor, tw::Stage& stage, int w, int h, int frames,
               const std::vector<std::shared_ptr<tw::MovieClip>>& movers) {
    std::vector<double> times;
    double t0 = cpuMs();
    compositor.render(stage, w, h);
    double first = cpuMs() - t0;
    // Movers sit 30 units apart and advance one unit per frame, starting over after 30: on frame
    // 31 mover 2 is at 60 + 1 = 61. They are moved before the clock is read, so only rendering is
    // timed.
    for (int i = 0; i < frames; ++i) {
        // Something moves every frame, as characters slide.
        for (std::size_t k = 0; k < movers.size(); ++k) movers[k]->setX(30.0 * k + (i % 30));
        double s = cpuMs();
        compositor.render(stage, w, h);
        times.push_back(cpuMs() - s);
    }
    // Sorted for the median. With 300 frames index 150 is taken, the upper of the two middle
    // values.
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    return {first, times[times.size() / 2], sum / times.size()};
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : TW_SOURCE_DIR "/assets/graphics";
    // Text that is not a number becomes 0 through atoi and is then raised to 1 frame.
    int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    if (!tw::Assets::loadFrom(dir) &&
        !tw::Assets::loadFrom(TW_SOURCE_DIR "/tests/data/assets/graphics"))
        return 1;
    // Decided by what was loaded, not by which folder it came from; the class names below and the
    // printed art source follow from it.
    bool game = tw::Assets::has("WallGraphic");
    std::vector<std::string> kinds =
        game ? std::vector<std::string>{"WallGraphic", "DoorGraphic", "PushBlockGraphic"}
             : std::vector<std::string>{"RedTile", "DoorGraphic", "HeroGraphic"};
    std::string moverClass = game ? "DogGraphic" : "HeroGraphic";

    auto stage = std::make_shared<tw::Stage>();
    auto view = std::make_shared<tw::Sprite>();
    view->setPosition(120, 20);
    stage->addChild(view);

    auto tile = tw::Assets::createBitmapData("TileBitmap");
    // 22 x 30 by 17 x 30 units, exactly the area the tiles cover.
    auto floorData = std::make_shared<tw::BitmapData>(660, 510, false, 0);
    for (int c = 0; c < 22; ++c)
        for (int r = 0; r < 17; ++r)
            floorData->copyPixels(*tile, tile->rect(), {c * 30.0, r * 30.0});
    view->addChild(std::make_shared<tw::Bitmap>(floorData));

    for (int c = 0; c < 22; ++c)
        for (int r = 0; r < 17; ++r) {
            // The kinds alternate along diagonals: column 1, row 1 gives index 2, and column 2,
            // row 1 gives index 0.
            auto clip = tw::Assets::createAs<tw::MovieClip>(kinds[(c + r) % 3]);
            if (!clip) return 1;
            clip->stop();
            clip->setPosition(c * 30, r * 30);
            clip->setMouseEnabled(false);
            clip->setMouseChildren(false);
            view->addChild(clip);
        }
    std::vector<std::shared_ptr<tw::MovieClip>> movers;
    for (int i = 0; i < 5; ++i) {
        // Only y is set here; measure places the movers along x.
        auto hero = tw::Assets::createAs<tw::MovieClip>(moverClass);
        hero->setY(200);
        view->addChild(hero);
        movers.push_back(hero);
    }

    // The HUD is optional: without the class the scene is simply drawn without it, and absent
    // panels are skipped.
    if (auto hud = tw::Assets::createAs<tw::MovieClip>("HudGraphic")) {
        // The panels start hidden in play.
        for (const char* panel : {"pause_mc", "monster_mc", "character_mc", "info_mc"})
            if (auto p = hud->getChildByName(panel)) p->setVisible(false);
        stage->addChild(hud);
    }
    for (int i = 0; i < 8; ++i) {
        auto text = std::make_shared<tw::TextField>();
        tw::TextFormat f;
        f.size = 14;
        f.color = 0xFFFFFF;
        text->setFormat(f);
        text->setSize(100, 20);
        text->setText("Level " + std::to_string(i + 1));
        text->setPosition(5, 60 + 30 * i);
        stage->addChild(text);
    }

    // Both sizes share one compositor, so the first frame at 1600x1100, with four times the
    // pixels, does not come from a fresh one.
    tw::Compositor compositor;
    Result one = measure(compositor, *stage, 800, 550, frames, movers);
    Result two = measure(compositor, *stage, 1600, 1100, frames, movers);
    std::printf("art from %s\n", game ? dir.c_str() : "the test fixtures");
    std::printf("objects drawn per frame: %d\n", compositor.stats().objectsDrawn);
    std::printf("800x550   first %.2f ms, median %.3f ms, mean %.3f ms (CPU, %d frames)\n",
                one.first, one.median, one.mean, frames);
    std::printf("1600x1100 first %.2f ms, median %.3f ms, mean %.3f ms (CPU, %d frames)\n",
                two.first, two.median, two.mean, frames);
    return 0;
}
