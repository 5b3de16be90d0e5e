// A headless stage for dialog and screen tests: the manual process clock, a recording sound
// player that accepts every name, a fresh sound engine with the game's 100 ms tick, the
// dialog manager on the stage, and helpers to click named children and to run frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/GameSettings.h"
#include "platform/Time.h"
#include "platform/display/Compositor.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/tween/Tween.h"
#include "sound/SoundEngine.h"
#include "ui/DBManager.h"

namespace tw::testing {

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        setSoundPlayer(&mixer);
        mixer.setAcceptAll(true);
        SoundEngine::reset();
        engine = std::make_unique<SoundEngine>(100);
        GameSettings::reset();
        Tween::killAll();
        DBManager::reset();
        DBManager::init(*stage);
    }
    void TearDown() override {
        DBManager::reset();
        Tween::killAll();
        engine.reset();
        SoundEngine::reset();
        GameSettings::reset();
        setSoundPlayer(nullptr);
        setProcessClock(nullptr);
    }

    // Frames 10 ms apart.
    void runFor(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            mixer.update();
            enterFrame().dispatch();
        }
    }

    // The stage point at the middle of an object's drawn bounds.
    static Point centreOf(const DisplayObject& object) {
        Rect r = object.stageBounds();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void clickAt(Point p) {
        stage->pointerMove(p.x, p.y);
        stage->pointerDown(p.x, p.y);
        stage->pointerUp(p.x, p.y);
    }
    void click(const DisplayObject& object) { clickAt(centreOf(object)); }
    // A named child of a container (a dialog graphic or a screen); fails the test if absent.
    static std::shared_ptr<DisplayObject> child(const DisplayObject& parent,
                                                const std::string& name) {
        auto* holder = dynamic_cast<const Container*>(&parent);
        auto found = holder ? holder->getChildByName(name) : nullptr;
        EXPECT_TRUE(found) << "no child " << name;
        return found;
    }
    void clickChild(const DisplayObject& parent, const std::string& name) {
        if (auto c = child(parent, name)) click(*c);
    }

    // How often "ButtonSnd" was started, at which volume.
    int buttonSounds(double volume = 0.2) const {
        int n = 0;
        for (const auto& start : mixer.starts())
            if (start.name == "ButtonSnd" && start.options.volume == volume) ++n;
        return n;
    }
    // Steps past the sound tick so the next button sound is not swallowed by it.
    void nextTick() { runFor(100); }

    // Renders the stage; writes it as NAME.png when TW_SNAPSHOT_DIR names a folder.
    const Image& render(const std::string& name) {
        const Image& image = compositor.render(*stage, 800, 550);
        if (const char* dir = std::getenv("TW_SNAPSHOT_DIR")) {
            std::filesystem::create_directories(dir);
            image.writePng((std::filesystem::path(dir) / (name + ".png")).string());
        }
        return image;
    }

    ManualClock clock{10000};
    RecordingSoundPlayer mixer;
    std::unique_ptr<SoundEngine> engine;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    Compositor compositor;
};

inline int red(std::uint32_t argb) {
    return int((argb >> 16) & 0xFF);
}
inline int green(std::uint32_t argb) {
    return int((argb >> 8) & 0xFF);
}
inline int blue(std::uint32_t argb) {
    return int(argb & 0xFF);
}

}  // namespace tw::testing
