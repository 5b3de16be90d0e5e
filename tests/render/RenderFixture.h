// A small drawn level for the renderer tests: a game kernel at ten steps a second on a
// manual clock, with the game's configuration and renderers, a grid, and the 660 x 510
// camera view the level play uses, placed on a stage at (120, 20) so frames can be drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/Caller.h"
#include "level/Zlib.h"
#include "platform/Embedded.h"
#include "platform/Time.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/tween/Tween.h"
#include "render/DisplayObjectCameraView.h"
#include "render/DisplayObjectRenderer.h"
#include "render/GameRenderers.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Levels.h"
#include "world/RendererFactory.h"
#include "world/Tile.h"
#include "world/WorldSound.h"

namespace tw::test {

class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        Caller::reset();
        Tween::killAll();
        WorldSound::setListener([](const std::string&, double) {});
        registerGameRenderers();
        kernel = std::make_unique<GameKernel>(10);
        const EmbeddedFile* file = embedded::config::find("Game_Config.xml");
        ASSERT_NE(file, nullptr);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(file->bytes.data(), file->bytes.size()));
        ASSERT_TRUE(kernel->init(doc));
        gridModel = kernel->create("grid");
        grid = dynamic_cast<Grid*>(gridModel.get());
        ASSERT_NE(grid, nullptr);
        view = std::make_shared<DisplayObjectCameraView>(660, 510);
        view->setTo(120, 20);
        view->setCameraBounds(0, 0, 660, 510);
        kernel->addView(view);
        stage->addChild(view);
    }

    void TearDown() override {
        kernel->destroy();
        kernel.reset();
        Tween::killAll();
        Caller::reset();
        RendererFactory::reset();
        WorldSound::setListener({});
        DisplayObjectRenderer::showDebugInfo = false;
        setProcessClock(nullptr);
    }

    // Creates a tile at a cell, lets `configure` set it up while inactive, then adds it.
    template <class T = Tile>
    T* place(const std::string& classname, std::uint32_t column, std::uint32_t row,
             const std::function<void(T&)>& configure = nullptr) {
        ModelPtr model = kernel->create(classname, std::nullopt, nullptr, false);
        auto* tile = dynamic_cast<T*>(model.get());
        EXPECT_NE(tile, nullptr) << classname;
        if (!tile) return nullptr;
        tile->setToGridPos(column, row);
        if (configure) configure(*tile);
        kernel->add(model);
        return tile;
    }

    // One displayed frame `ms` after the last: tweens, clips and delayed calls, then the
    // kernel's steps and render pass.
    // Restores a built-in level into the kernel; use with ASSERT_NO_FATAL_FAILURE.
    void restoreBuiltIn(int index) {
        ByteBufferPtr compressed = Levels::getLevel(index);
        ASSERT_TRUE(compressed) << "level " << index << " is not built in";
        auto bytes = zlibUncompress(compressed->bytes());
        ASSERT_TRUE(bytes);
        ByteBuffer buffer(std::move(*bytes));
        ASSERT_TRUE(kernel->restoreFromByteArray(buffer)) << kernel->lastError();
    }

    void frame(std::uint64_t ms = 20) {
        clock.advance(ms);
        enterFrame().dispatch();
        kernel->update();
    }
    void frames(int count, std::uint64_t ms = 20) {
        for (int i = 0; i < count; ++i) frame(ms);
    }

    template <class R = DisplayObjectRenderer>
    static R* rendererOf(const Prop* prop) {
        return prop ? dynamic_cast<R*>(prop->renderer()) : nullptr;
    }
    static MovieClip* clipOf(const Prop* prop) {
        auto* r = rendererOf(prop);
        return r ? r->clip() : nullptr;
    }
    static int frameOf(const Prop* prop) {
        const MovieClip* mc = clipOf(prop);
        return mc ? mc->currentFrame() : -1;
    }

    ManualClock clock{10000};
    std::unique_ptr<GameKernel> kernel;
    ModelPtr gridModel;
    Grid* grid = nullptr;
    std::shared_ptr<DisplayObjectCameraView> view;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
};

}  // namespace tw::test
