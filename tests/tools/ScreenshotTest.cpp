// Screenshot checks of the real game: the window, the shell and the editor that main.cpp
// makes, run in this process on SDL's dummy video driver (its software renderer gives the
// same pixels on every machine), on a manual clock, with the random source seeded and the
// stores in a temporary folder. The walk clicks and types its way through the menu, the
// level select, a level and the editor the way a player would, through SDL events, and
// compares each frame with a committed reference image.
//
// Every frame is written to <build>/screenshots/NAME.png; a frame that does not match gets
// NAME.diff.png beside it. TW_UPDATE_SCREENSHOTS=1 writes the frames over the references
// in tests/data/screenshots instead of comparing (docs/TESTING.md).
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "editor/EditorEntry.h"
#include "engine/Caller.h"
#include "game/GameInput.h"
#include "game/GameSettings.h"
#include "game/SaveUtil.h"
#include "platform/Time.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "platform/system/Random.h"
#include "platform/tween/Tween.h"
#include "play/Game.h"
#include "play/HeadlessPlay.h"
#include "play/Hud.h"
#include "shell/Main.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/MainMenuScreen.h"
#include "shell/screens/ScreenControls.h"
#include "sound/SoundEngine.h"
#include "ui/DBManager.h"

#include "ToolRun.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// ---- Images and their comparison ----

// An opaque picture, 0xRRGGBB a pixel, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
};

bool writePng(const Picture& picture, const fs::path& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) row[x] = picture.at(x, y);
    }
    cairo_surface_mark_dirty(surface);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// The picture in a PNG file, or absent when there is none or it cannot be read. A
// translucent pixel is taken as it would show over black.
std::optional<Picture> readPng(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<Picture> out;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        if (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) {
            Picture picture;
            picture.width = cairo_image_surface_get_width(surface);
            picture.height = cairo_image_surface_get_height(surface);
            picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < picture.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    data + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                        row[x] & 0xFFFFFF;
            }
            out = std::move(picture);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

// How far a frame may stray from its reference: a pixel differs when one of its channels
// is off by more than channelThreshold, and the frame matches while at most
// maxDifferingFraction of its pixels differ (44 of 800 x 550). Software frames repeat
// exactly, so the slack is small: a recoloured character on the floor (under 200 pixels)
// already fails.
struct Tolerance {
    int channelThreshold = 16;
    double maxDifferingFraction = 0.0001;
};

struct Comparison {
    bool sameSize = false;
    std::size_t differing = 0;
    std::size_t total = 0;
    int largest = 0;  // the largest channel difference seen

    bool matches(const Tolerance& tolerance) const {
        return sameSize && static_cast<double>(differing) <=
                               tolerance.maxDifferingFraction * static_cast<double>(total);
    }
};

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift : {16, 8, 0}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        largest = std::max(largest, std::abs(ca - cb));
    }
    return largest;
}

Comparison compare(const Picture& actual, const Picture& expected, const Tolerance& tolerance) {
    Comparison result;
    result.sameSize = actual.width == expected.width && actual.height == expected.height;
    if (!result.sameSize) return result;
    result.total = actual.pixels.size();
    for (std::size_t i = 0; i < result.total; ++i) {
        const int d = channelDifference(actual.pixels[i], expected.pixels[i]);
        result.largest = std::max(result.largest, d);
        if (d > tolerance.channelThreshold) ++result.differing;
    }
    return result;
}

// The actual frame faded to a dim grey, with every differing pixel in full red, so the
// damage shows in its place.
Picture diffPicture(const Picture& actual, const Picture& expected, const Tolerance& tolerance) {
    Picture diff = actual;
    for (std::size_t i = 0; i < diff.pixels.size(); ++i) {
        const std::uint32_t p = actual.pixels[i];
        if (channelDifference(p, expected.pixels[i]) > tolerance.channelThreshold) {
            diff.pixels[i] = 0xFF0000;
        } else {
            const std::uint32_t grey =
                (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 / 3 + 40;
            diff.pixels[i] = grey << 16 | grey << 8 | grey;
        }
    }
    return diff;
}

bool updatingReferences() {
    const char* value = std::getenv("TW_UPDATE_SCREENSHOTS");
    return value && *value && std::string(value) != "0";
}

const fs::path& referenceFolder() {
    static const fs::path folder = fs::path(TW_TEST_DATA_DIR) / "screenshots";
    return folder;
}

const fs::path& outputFolder() {
    static const fs::path folder = fs::path(TW_BUILD_DIR) / "screenshots";
    return folder;
}

// Writes the frame to the build folder and compares it with its reference (or, when
// refreshing, makes it the reference).
void checkScreenshot(const std::string& name, const Picture& frame,
                     const Tolerance& tolerance = {}) {
    SCOPED_TRACE("screenshot " + name);
    const fs::path shot = outputFolder() / (name + ".png");
    const fs::path diff = outputFolder() / (name + ".diff.png");
    const fs::path reference = referenceFolder() / (name + ".png");
    ASSERT_TRUE(writePng(frame, shot)) << "cannot write " << shot;
    std::error_code ec;
    fs::remove(diff, ec);
    if (updatingReferences()) {
        ASSERT_TRUE(writePng(frame, reference)) << "cannot write " << reference;
        std::cout << "reference written: " << reference.string() << '\n';
        return;
    }
    const std::optional<Picture> expected = readPng(reference);
    ASSERT_TRUE(expected) << "no reference image " << reference
                          << "; run the test with TW_UPDATE_SCREENSHOTS=1 to make it";
    const Comparison result = compare(frame, *expected, tolerance);
    if (result.matches(tolerance)) return;
    if (result.sameSize) writePng(diffPicture(frame, *expected, tolerance), diff);
    ADD_FAILURE() << name << " does not match " << reference << ": "
                  << (result.sameSize
                          ? std::to_string(result.differing) + " of " +
                                std::to_string(result.total) +
                                " pixels differ (largest channel difference " +
                                std::to_string(result.largest) + "); see " + diff.string()
                          : "the sizes differ (" + std::to_string(frame.width) + "x" +
                                std::to_string(frame.height) + " against " +
                                std::to_string(expected->width) + "x" +
                                std::to_string(expected->height) + ")")
                  << "; this run's frame is " << shot;
}

// ---- The comparison itself ----

Picture filled(int width, int height, std::uint32_t rgb) {
    return {width, height,
            std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb)};
}

struct ComparisonCase {
    const char* what;
    int changedPixels;        // pixels of a 100 x 100 grey picture changed...
    std::uint32_t changedTo;  // ...to this colour
    bool otherSize;           // the reference is 100 x 99
    bool matches;
};

void PrintTo(const ComparisonCase& c, std::ostream* out) {
    *out << c.what;
}

class ScreenshotComparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(ScreenshotComparison, ToleratesSmallDriftButNotDamage) {
    const ComparisonCase& c = GetParam();
    const Picture reference = filled(100, c.otherSize ? 99 : 100, 0x808080);
    Picture frame = filled(100, 100, 0x808080);
    // The changed pixels spread evenly over the picture.
    const std::size_t step = frame.pixels.size() / std::max(c.changedPixels, 1);
    for (int i = 0; i < c.changedPixels; ++i) frame.pixels.at(i * step) = c.changedTo;
    const Tolerance tolerance{24, 0.001};  // 10 of the 10000 pixels
    const Comparison result = compare(frame, reference, tolerance);
    EXPECT_EQ(result.matches(tolerance), c.matches);
    if (!c.otherSize) {
        EXPECT_EQ(result.largest, c.changedPixels ? channelDifference(c.changedTo, 0x808080) : 0);
        // The diff marks exactly the pixels that count as differing.
        const Picture diff = diffPicture(frame, reference, tolerance);
        EXPECT_EQ(
            static_cast<std::size_t>(std::count(diff.pixels.begin(), diff.pixels.end(), 0xFF0000u)),
            result.differing);
    }
}

// The case's description in upper camel case, as a test name.
std::string caseName(const ::testing::TestParamInfo<ComparisonCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotComparison,
    ::testing::Values(ComparisonCase{"identical", 0, 0, false, true},
                      ComparisonCase{"every pixel a little off", 10000, 0x989898, false, true},
                      ComparisonCase{"a few pixels far off", 10, 0xFF0000, false, true},
                      ComparisonCase{"one pixel too many far off", 11, 0xFF0000, false, false},
                      ComparisonCase{"many pixels just past the threshold", 1400, 0x999999, false,
                                     false},
                      ComparisonCase{"another size", 0, 0, true, false}),
    caseName);

TEST(ScreenshotPng, ARoundTripKeepsEveryPixel) {
    Picture picture = filled(37, 11, 0);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const fs::path folder = tooltest::scratchFolder("tw-screenshot-roundtrip");
    const fs::path path = folder / "picture.png";
    ASSERT_TRUE(writePng(picture, path));
    const std::optional<Picture> back = readPng(path);
    fs::remove_all(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 11);
    EXPECT_EQ(back->pixels, picture.pixels);
    EXPECT_FALSE(readPng(path)) << "a missing file reads as absent";
}

// ---- The game ----

// The game as main.cpp starts it, with everything that varies from run to run held still.
class GameWalk {
  public:
    static constexpr std::uint64_t FRAME_MS = 16;
    static constexpr std::uint64_t CLOCK_START_MS = 10000;

    GameWalk() {
        // The software renderer: the same pixels under any display.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* value = std::getenv(name);
            savedDrivers_.push_back(
                {name, value ? std::optional<std::string>(value) : std::nullopt});
            setenv(name, "dummy", 1);
        }
        setProcessClock(&clock_);
        seedRandom(HeadlessPlay::RANDOM_SEED);
        store_.install();
    }

    ~GameWalk() {
        editorKey_.reset();
        if (shell_ && app_) app_->stage().removeChild(*shell_);
        shell_.reset();
        DBManager::reset();
        DebugTools::reset();
        GameInput::destroy();
        Caller::reset();
        Tween::killAll();
        SoundEngine::reset();
        SaveUtil::reset();
        GameSettings::reset();
        Debug::reset();
        app_.reset();
        setProcessClock(nullptr);
        for (const auto& [name, value] : savedDrivers_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    // Opens the window and starts the shell on a saved record of progress.
    void start(const Player& progress) {
        // The record the shell loads at start-up, in the store it opens.
        OpenStoreResult opened = store_.open("Tarrowind");
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->set("player", progress.save());
        ASSERT_TRUE(opened.store->flush().ok());
        opened.store.reset();

        ApplicationOptions options;
        options.hidden = true;
        options.vsync = false;
        options.windowStore.clear();
        std::string error;
        app_ = Application::create(options, &error);
        ASSERT_TRUE(app_) << error;
        ASSERT_EQ(app_->rendererName(), "software");

        MainOptions shellOptions;
        shellOptions.createEditor = createEditorScreen;
        shell_ = std::make_shared<Main>(std::move(shellOptions));
        app_->stage().addChild(shell_);
        editorKey_ = installEditorKey(*shell_);
    }

    Main& shell() { return *shell_; }
    Application& app() { return *app_; }
    std::string state() const { return shell_->fsm().curState().value_or(""); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock_.advance(FRAME_MS);
            app_->step();
        }
    }
    void runFor(std::uint64_t ms) { frames(static_cast<int>((ms + FRAME_MS - 1) / FRAME_MS)); }
    // Long enough for a whole transition and the first frames of the next screen.
    void settle() { runFor(1200); }

    // The next frame as the window shows it, the UI layer included.
    Picture capture() {
        clock_.advance(FRAME_MS);
        app_->renderFrame();
        Picture picture{app_->pixelWidth(), app_->pixelHeight(), app_->readPixels()};
        app_->present();
        return picture;
    }

    // A left click at the middle of an object, the pointer moving there first.
    void click(const DisplayObject& object) {
        const Rect bounds = object.stageBounds();
        const int x = static_cast<int>(bounds.x + bounds.width / 2);
        const int y = static_cast<int>(bounds.y + bounds.height / 2);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(app_->window());
        motion.motion.x = x;
        motion.motion.y = y;
        push(motion);
        frames(1);
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        frames(1);
        pushButton(SDL_MOUSEBUTTONUP, x, y);
        frames(1);
    }

    void pressKey(SDL_Keycode sym, SDL_Scancode scancode) {
        pushKey(SDL_KEYDOWN, sym, scancode);
        frames(1);
        pushKey(SDL_KEYUP, sym, scancode);
        frames(1);
    }

  private:
    void push(SDL_Event& event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void pushButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(app_->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }
    void pushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(app_->window());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        push(event);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> savedDrivers_;
    ManualClock clock_{CLOCK_START_MS};
    TemporaryStoreFolder store_;
    std::unique_ptr<Application> app_;
    std::shared_ptr<Main> shell_;
    std::unique_ptr<StageKeyUp> editorKey_;
};

// A player most of the way through: the levels before the walk's level completed but one
// skipped, the walk's level new and the rest locked, so the level select shows every kind
// of button; every monster met and every character freed, so no introduction covers the
// level.
constexpr int WALK_LEVEL = 32;  // five characters and most kinds of tile
constexpr int SKIPPED_LEVEL = 30;

Player playerMostOfTheWayThrough() {
    Player player = HeadlessPlay::seasonedPlayer();
    for (int index = 0; index < WALK_LEVEL; ++index) {
        if (index == SKIPPED_LEVEL) {
            player.skipLevel(index);
        } else {
            player.completeLevel(index);
        }
        player.unlockNextLevel(index);
    }
    return player;
}

TEST(ScreenshotWalk, MenuLevelSelectLevelAndEditorLookAsBefore) {
    GameWalk walk;
    ASSERT_NO_FATAL_FAILURE(walk.start(playerMostOfTheWayThrough()));
    walk.settle();
    ASSERT_EQ(walk.state(), Main::MENU);
    checkScreenshot("menu", walk.capture());

    auto play = walk.shell().menu()->getChildByName("play_btn");
    ASSERT_TRUE(play);
    walk.click(*play);
    walk.settle();
    ASSERT_EQ(walk.state(), Main::LEVELS);
    LevelSelectScreen& levels = *walk.shell().levels();
    ASSERT_TRUE(levels.levelButton(WALK_LEVEL) && levels.levelButton(SKIPPED_LEVEL));
    EXPECT_EQ(levels.levelButton(WALK_LEVEL)->currentFrame(), LevelSelectScreen::FRAME_NEW);
    EXPECT_EQ(levels.levelButton(SKIPPED_LEVEL)->currentFrame(), LevelSelectScreen::FRAME_SKIPPED);
    checkScreenshot("level_select", walk.capture());

    // The floor's tints come from the random source: seeded as the level starts, they do not
    // depend on how many frames the screens before it took.
    auto button = levels.levelButton(WALK_LEVEL);
    seedRandom(HeadlessPlay::RANDOM_SEED);
    walk.click(*button);
    walk.settle();
    ASSERT_EQ(walk.state(), Main::GAME);
    ASSERT_TRUE(walk.shell().game());
    ASSERT_TRUE(walk.shell().game()->initialised());
    ASSERT_EQ(walk.shell().game()->levelIndex(), WALK_LEVEL);
    // Past the start: the selected character's glow has come.
    walk.runFor(Game::SELECT_GLOW_DELAY_MS + 500);
    const Picture level = walk.capture();
    checkScreenshot("level", level);

    // The tolerance must not swallow a broken drawing: the same frame without the level's
    // number, a few hundred pixels, fails.
    Hud* hud = walk.shell().game()->hud();
    ASSERT_TRUE(hud);
    auto levelNumber = hud->getChildByName("level_txt");
    ASSERT_TRUE(levelNumber);
    levelNumber->setVisible(false);
    const Picture withoutNumber = walk.capture();
    levelNumber->setVisible(true);
    const Comparison broken = compare(withoutNumber, level, Tolerance{});
    EXPECT_GT(broken.differing, 0u);
    EXPECT_FALSE(broken.matches(Tolerance{})) << broken.differing << " pixels differ";

    // Out through the pause menu to the level select, and on into the editor with its key.
    auto menuButton = hud->getChildByName("menu_btn");
    ASSERT_TRUE(menuButton);
    walk.click(*menuButton);
    walk.runFor(500);
    auto pauseMenu = hud->getChild<Container>("pause_mc");
    ASSERT_TRUE(pauseMenu && pauseMenu->visible());
    checkScreenshot("level_paused", walk.capture());
    auto quit = pauseMenu->getChildByName("quit_btn");
    ASSERT_TRUE(quit);
    walk.click(*quit);
    walk.settle();
    ASSERT_EQ(walk.state(), Main::LEVELS);
    // The editor's empty floor is tinted from the random source too.
    seedRandom(HeadlessPlay::RANDOM_SEED);
    walk.pressKey(SDLK_F2, SDL_SCANCODE_F2);
    walk.settle();
    ASSERT_EQ(walk.state(), Main::EDITOR);
    checkScreenshot("editor", walk.capture());
}

}  // namespace
}  // namespace tw
