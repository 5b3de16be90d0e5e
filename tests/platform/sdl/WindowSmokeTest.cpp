// Opens a real window on the X display of the test run, draws one frame of a display-tree
// shape, a text line and a UI window, and reads the pixels back before presenting.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <iostream>

#include "platform/display/Container.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/sdl/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiLayer.h"

namespace tw {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(std::uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

class WindowSmokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        const char* driver = getenv("SDL_VIDEODRIVER");
        savedDriver_ = driver ? driver : "";
        hadDriver_ = driver != nullptr;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        if (hadDriver_) setenv("SDL_VIDEODRIVER", savedDriver_.c_str(), 1);
    }
    void checkFrame(Application& app);
    std::string savedDriver_;
    bool hadDriver_ = false;
};

TEST_F(WindowSmokeTest, DrawsStageTextAndUiIntoTheWindow) {
    std::string error;
    auto app = Application::create({}, &error);
    ASSERT_TRUE(app) << error;
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Stage& stage = app->stage();
    stage.setBackgroundColor(0x206030);

    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(100, 100, 200, 100);
    stage.addChild(shape);

    auto text = std::make_shared<TextField>();
    TextFormat format;
    format.size = 40;
    format.color = 0xFFFFFF;
    text->setFormat(format);
    text->setText("Tarrowind");
    text->setPosition(450, 80);
    text->setSize(320, 60);
    stage.addChild(text);

    auto window = std::make_shared<ui::Window>("SMOKE");
    window->setPosition(450, 300);
    window->setSize(300, 200);
    window->addChild(std::make_shared<ui::Label>("a label"));
    app->ui().add(window);

    // Once at the stage's size, once stretched unevenly.
    for (auto [windowWidth, windowHeight] : {std::pair{800, 550}, std::pair{1200, 700}}) {
        SCOPED_TRACE(std::to_string(windowWidth) + "x" + std::to_string(windowHeight));
        SDL_SetWindowSize(app->window(), windowWidth, windowHeight);
        checkFrame(*app);
    }
}

void WindowSmokeTest::checkFrame(Application& application) {
    Application* app = &application;
    // A few frames for the window manager-less X server to map and size the window.
    for (int i = 0; i < 3; ++i) app->step();
    app->renderFrame();
    const auto pixels = app->readPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(app->pixelWidth()) * app->pixelHeight());
    const double sx = app->pixelWidth() / 800.0, sy = app->pixelHeight() / 550.0;
    auto at = [&](double stageX, double stageY) {
        const int x = static_cast<int>(stageX * sx), y = static_cast<int>(stageY * sy);
        return rgbOf(pixels[static_cast<std::size_t>(y) * app->pixelWidth() + x]);
    };

    const Rgb background = at(20, 20);
    EXPECT_EQ(background.r, 0x20);
    EXPECT_EQ(background.g, 0x60);
    EXPECT_EQ(background.b, 0x30);
    const Rgb inShape = at(200, 150);
    EXPECT_EQ(inShape.r, 255);
    EXPECT_EQ(inShape.g, 0);
    EXPECT_EQ(inShape.b, 0);
    const Rgb besideShape = at(320, 150);
    EXPECT_EQ(besideShape.r, 0x20);

    int textPixels = 0;
    for (double y = 80; y < 140; y += 1) {
        for (double x = 450; x < 770; x += 1) {
            const Rgb p = at(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 300) << "the text line is drawn in white";

    // The UI window body is ImGui's dark grey over the stage, not the stage's green, and
    // it is stretched with the stage: its far corner lands where the stage's does.
    const Rgb inWindow = at(600, 450);
    EXPECT_LT(inWindow.g, 70);
    EXPECT_NEAR(inWindow.r, inWindow.g, 12);
    const Rgb farCorner = at(740, 490);
    EXPECT_LT(farCorner.g, 70);
    const Rgb pastCorner = at(760, 510);
    EXPECT_EQ(pastCorner.g, 0x60);
    // Its title bar has a colour of its own, neither the body's nor the stage's.
    const Rgb title = at(600, 300 + ui::Window::titleBarHeight() / 2);
    EXPECT_GT(std::abs(title.b - inWindow.b) + std::abs(title.r - inWindow.r), 20);
    EXPECT_GT(std::abs(title.b - background.b) + std::abs(title.g - background.g), 20);
    if (const char* dump = getenv("TW_SMOKE_DUMP")) {
        FILE* out = fopen(dump, "wb");
        fprintf(out, "P6 %d %d 255\n", app->pixelWidth(), app->pixelHeight());
        for (auto p : pixels) {
            const Rgb c = rgbOf(p);
            fputc(c.r, out);
            fputc(c.g, out);
            fputc(c.b, out);
        }
        fclose(out);
    }
    app->present();
    EXPECT_EQ(app->stage().windowWidth(), app->pixelWidth());
    std::cout << "renderer: " << app->rendererName() << ", " << app->pixelWidth() << "x"
              << app->pixelHeight() << '\n';
}

}  // namespace
}  // namespace tw
