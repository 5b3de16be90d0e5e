// The key hints as a player sees them: the real window (SDL's dummy driver and its software
// renderer) with the shell started as the game starts it, a first level entered, the frame
// captured with and without the strip. The strip must draw, and draw nowhere but inside its
// own bounds, which lie in an empty row of the grid. The frames are written to
// <build>/key-hints/ to be looked at.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "engine/Caller.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "game/GameSettings.h"
#include "game/SaveUtil.h"
#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "platform/tween/Tween.h"
#include "play/Game.h"
#include "shell/KeyHints.h"
#include "shell/Main.h"
#include "sound/SoundEngine.h"
#include "ui/DBManager.h"
#include "world/GameKernel.h"
#include "world/Grid.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Simulated time per step. runFor rounds up to whole steps, so 50 ms becomes four steps, or 64 ms.
constexpr std::uint64_t FRAME_MS = 16;

// One captured picture, stored row by row, with width * height entries expected in pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    // The alpha byte is masked off, so comparisons see colour alone. Coordinates are not
    // range-checked; callers stay within width and height.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
};

// Returns false when the file cannot be written. A failure to create the folder is not reported by
// itself; it shows up as a failed write.
bool writePng(const Frame& frame, const fs::path& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < frame.height; ++y) {
        // The stride counts bytes and may exceed width * 4, so the row start is computed on the
        // byte pointer before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < frame.width; ++x) row[x] = frame.at(x, y);
    }
    cairo_surface_mark_dirty(surface);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Owns a complete running game on a manual clock. Tests call startAt once, then let time pass with
// runFor and compare pictures in checkStrip.
class KeyHintsPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can
            // unset it again instead of leaving it empty.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            setenv(name, "dummy", 1);
        }
        setProcessClock(&clock_);
        store_.install();
        KeyHints::reset();
        GameInput::reset();
        // The hints' own store in the temporary folder, as the game opens it.
        KeyHints::setStore(store_.open(KeyHints::STORE_NAME).store);
    }

    void TearDown() override {
        // Either pointer may still be null here if startAt stopped at an early assertion. The
        // shell leaves the stage and is released while the application that owns the stage still
        // exists.
        if (shell_ && app_) app_->stage().removeChild(*shell_);
        shell_.reset();
        DBManager::reset();
        DebugTools::reset();
        GameInput::destroy();
        GameInput::reset();
        Caller::reset();
        Tween::killAll();
        SoundEngine::reset();
        SaveUtil::reset();
        GameSettings::reset();
        KeyHints::reset();
        Debug::reset();
        app_.reset();
        // The process clock points at the clock_ member, so it has to be detached before the
        // fixture is destroyed.
        setProcessClock(nullptr);
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    // The window and the shell, for a player who has reached the level.
    void startAt(int level) {
        // Builds the progress by playing through the earlier levels on paper. Indexes start at
        // zero: startAt(3) completes levels 0, 1 and 2, unlocking the next one each time, and
        // enters the fourth.
        Player player;
        for (int i = 0; i < level; ++i) {
            player.completeLevel(i);
            player.unlockNextLevel(i);
        }
        OpenStoreResult opened = store_.open("Tarrowind");
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->set("player", player.save());
        // The progress is flushed and the store closed before the shell is created, so the record
        // is complete by the time the game starts.
        ASSERT_TRUE(opened.store->flush().ok());
        opened.store.reset();

        ApplicationOptions options;
        options.hidden = true;
        options.vsync = false;
        options.windowStore.clear();
        std::string error;
        app_ = Application::create(options, &error);
        ASSERT_TRUE(app_) << error;
        shell_ = std::make_shared<Main>();
        app_->stage().addChild(shell_);
        runFor(1200);
        shell_->fadeToState(Main::LEVELS);
        runFor(1200);
        ASSERT_EQ(shell_->fsm().curState().value_or(""), Main::LEVELS);
        // The level is entered by sending PLAY through the level select screen, so the shell does
        // its usual transition into the game.
        GameEvent play(std::string(GameEvent::PLAY), EventParams::make({{"level", level}}));
        shell_->currentScreen()->dispatchEvent(play);
        runFor(1200);
        // A failed assertion leaves only this function, which is why the tests wrap startAt in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(shell_->game() && shell_->game()->initialised());
        // Past the characters' arrival and the strip's fade.
        runFor(Game::SELECT_GLOW_DELAY_MS + 500);
    }

    // The clock moves before each step, so every step sees exactly FRAME_MS of new time. A call
    // with 1200 makes 75 steps.
    void runFor(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += FRAME_MS) {
            clock_.advance(FRAME_MS);
            app_->step();
        }
    }
    Frame capture() {
        clock_.advance(FRAME_MS);
        app_->renderFrame();
        // The pixels are read before present(), because SDL treats the back buffer's contents as
        // invalid once it has been presented.
        Frame frame{app_->pixelWidth(), app_->pixelHeight(), app_->readPixels()};
        app_->present();
        return frame;
    }

    // Looks at the strip of the level: it draws, only inside its bounds, and those hold
    // no cell of a room.
    void checkStrip(const std::string& name, const std::string& expectedText) {
        KeyHints& hints = *shell_->keyHints();
        ASSERT_TRUE(hints.showing());
        EXPECT_EQ(hints.text(), expectedText);
        // With and without the strip, twice over: what changes between two frames of the
        // same kind is the level's own animation (the chosen character breathes), and is
        // left out of the comparison.
        const Frame with = capture();
        const fs::path out = fs::path(TW_BUILD_DIR) / "key-hints";
        ASSERT_TRUE(writePng(with, out / (name + ".png")));
        hints.setVisible(false);
        const Frame without = capture();
        hints.setVisible(true);
        const Frame withAgain = capture();
        hints.setVisible(false);
        const Frame withoutAgain = capture();
        hints.setVisible(true);
        // The bounds are compared with pixel positions directly, which needs the frame to have the
        // stage's own size of 800 by 550.
        ASSERT_EQ(with.width, 800);
        ASSERT_EQ(with.height, 550);

        const Rect strip = hints.stripBounds();
        int inside = 0, outside = 0, animated = 0;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                // A pixel that differs within either pair of like frames is counted as animation
                // and skipped, even if it lies under the strip.
                if (with.at(x, y) != withAgain.at(x, y) ||
                    without.at(x, y) != withoutAgain.at(x, y)) {
                    ++animated;
                    continue;
                }
                if (with.at(x, y) == without.at(x, y)) continue;
                // The one-pixel margin allows for edges that fall between whole pixels and are
                // blended into their neighbours.
                const bool in = x >= strip.x - 1 && x <= strip.x + strip.width + 1 &&
                                y >= strip.y - 1 && y <= strip.y + strip.height + 1;
                ++(in ? inside : outside);
            }
        }
        // At 800 by 550 the limit is 4400 pixels. Without it, a busy level could hide stray
        // drawing by having it all counted as animation.
        EXPECT_LT(animated, with.width * with.height / 100) << "the level holds still enough";
        EXPECT_GT(inside, 1500) << "the strip and its text draw";
        EXPECT_EQ(outside, 0) << "nothing drawn beyond the strip";

        auto* grid = dynamic_cast<Grid*>(shell_->game()->kernel()->findFirst("grid").get());
        ASSERT_NE(grid, nullptr);
        // Grid cells are 30 pixels square, counted from VIEW_Y. A strip starting 455 pixels below
        // that and 20 high would touch row 15 alone, as 455 / 30 and 475 / 30 both truncate to 15.
        const int firstRow = static_cast<int>((strip.y - Game::VIEW_Y) / 30);
        const int lastRow = static_cast<int>((strip.y + strip.height - Game::VIEW_Y) / 30);
        // The rows are clamped to the grid. A strip wholly below the last row gives an empty
        // range, and then there is no cell to check.
        for (int row = std::max(firstRow, 0); row <= std::min(lastRow, grid->rows - 1); ++row) {
            for (int column = 0; column < grid->columns; ++column)
                EXPECT_FALSE(grid->isOccupied(column, row)) << column << "," << row;
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    ManualClock clock_{10000};
    TemporaryStoreFolder store_;
    std::unique_ptr<Application> app_;
    std::shared_ptr<Main> shell_;
};

// The name serves both as the PNG's file name and as the test's suffix, so it must be unique and
// hold only letters, digits and underscores.
struct PictureCase {
    const char* name;
    int level;
    bool pad;
    const char* text;
};

class KeyHintsPictures : public KeyHintsPicture,
                         public ::testing::WithParamInterface<PictureCase> {};

TEST_P(KeyHintsPictures, TheStripDrawsInAnEmptyRowOnly) {
    const PictureCase& c = GetParam();
    // Set after SetUp has reset the hints and before the shell exists, so a controller is already
    // reported when the level begins.
    if (c.pad) KeyHints::setGamepadProbe([] { return true; });
    ASSERT_NO_FATAL_FAILURE(startAt(c.level));
    checkStrip(c.name, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, KeyHintsPictures,
    ::testing::Values(
        PictureCase{"level1", 0, false, "Arrows or WASD walk \u00B7 P pause"},
        PictureCase{"level2", 1, false,
                    "Arrows or WASD walk \u00B7 Backspace hold to rewind \u00B7 R restart"},
        PictureCase{"level4", 3, false, "1 2, X Z or click choose \u00B7 Space bark \u00B7 P pause"},
        PictureCase{"level4_pad", 3, true, "LB/RB choose \u00B7 A bark \u00B7 Start pause"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(KeyHintsPicture, TheThirdLevelWithAUsedHintDimmed) {
    ASSERT_NO_FATAL_FAILURE(startAt(2));
    // Each tap runs frames with the key down and again with it up, so the game sees separate
    // presses instead of one long hold.
    for (int i = 0; i < KeyHints::MOVE_STEPS; ++i) {
        GameInput::handleKeyDown(KeyCode::UP);
        runFor(50);
        GameInput::handleKeyUp(KeyCode::UP);
        runFor(50);
    }
    // Waits out the dimming. A strip still changing brightness would differ between like frames
    // and be counted as animation.
    runFor(KeyHints::DIM_MS + 100);
    ASSERT_TRUE(shell_->keyHints()->used(KeyHint::Move));
    checkStrip("level3_walked", "Arrows or WASD walk \u00B7 Space bark \u00B7 Backspace hold to rewind");
}

}  // namespace
}  // namespace tw
