// The desktop runtime: one SDL window showing the stage, with sound and the UI layer.
// Each frame it turns SDL events into stage input (pointer in stage units, key codes of
// KeyCodes.h, wheel, touch, activation, resize), delivers sound ends, dispatches
// tw::enterFrame() (timers, tweens, clips and the game's own frame callback), renders the
// stage at the window's real pixel size, draws the UI layer above it and presents. A frame
// in which nothing drawn changed (the display tree, the UI layer's drawing, the window) is
// neither composited nor presented, so a game at rest costs next to nothing.
// The stage is placed in the window by its scale mode: stretched, or (as the game has it)
// letterboxed so that a stage unit stays square; the UI layer and the pointer follow.
//
// Without a graphics device (a virtual display, a machine whose only OpenGL is Mesa's
// software rasteriser) the window uses SDL's software renderer, which blits the stage into
// the window's own surface; SDL_RENDER_DRIVER still picks another.
//
// Game controllers are read as a keyboard (Gamepad.h) and reach the stage as key events.
// F11 and Alt+Enter switch between the window and desktop full screen; a shown window keeps
// its size and mode in the local store "TarrowindWindow" and comes back with them.
//
// run() loops at up to 60 frames a second until the window is closed; tests drive single
// frames with step(), or renderFrame() / readPixels() / present() to look at the pixels.
//
//     auto app = tw::Application::create();
//     app->stage().addChild(shell);  // the game's root container
//     app->run();
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/SoundPlayer.h"
#include "platform/store/LocalStore.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;
struct ImDrawData;

namespace tw {

class Stage;
class Compositor;
class Gamepad;
namespace ui {
class UiLayer;
}

struct ApplicationOptions {
    std::string title = "Tarrowind";
    int width = 800;
    int height = 550;
    bool vsync = true;
    bool hidden = false;
    // Frames a second that run() does not exceed, vsync or not.
    int maxFps = 60;
    // Where sounds come from; empty means the asset library's own folders.
    std::vector<std::filesystem::path> soundFolders;
    // The local store that remembers the window's size and mode; empty for none. Hidden
    // windows (tests, tools) never use it.
    std::string windowStore = "TarrowindWindow";
};

// The window's size (in window units, as last seen windowed) and whether it was full screen.
struct WindowPlacement {
    static constexpr int MIN_SIZE = 200;
    static constexpr int MAX_SIZE = 16384;
    int width = 800;
    int height = 550;
    bool fullscreen = false;

    // The stored values over the fallback; sizes out of range and values of the wrong type
    // keep the fallback's.
    static WindowPlacement read(const LocalStore& store, const WindowPlacement& fallback);
    void write(LocalStore& store) const;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

class Application {
  public:
    // Opens the window, its renderer, the sound player and the UI layer, and installs the
    // last two process-wide. nullptr, with the reason in *error, when no window can open.
    static std::unique_ptr<Application> create(const ApplicationOptions& options = {},
                                               std::string* error = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& sharedStage() const { return stage_; }
    ui::UiLayer& ui() { return *ui_; }
    SoundPlayer& sound() { return *sound_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The SDL renderer's name ("opengl", "software", ...).
    const std::string& rendererName() const { return rendererName_; }
    // Drawable size in pixels.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    // One whole frame, presented. False once the window has been asked to close.
    bool step();
    // The parts of a frame: events, frame signal and drawing; then showing it.
    void renderFrame();
    void present();
    // The frame drawn so far, as 0xAARRGGBB pixels row by row; call before present().
    std::vector<std::uint32_t> readPixels();
    // Whether the last renderFrame() drew (something had changed), and how many frames have
    // been drawn since the window opened.
    bool frameDrawn() const { return frameDrawn_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }

    // Desktop full screen, or back to the window at its last size.
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    bool fullscreen() const;
    // The size and mode to remember: the windowed size even while full screen.
    WindowPlacement placement() const;
    // Connected game controllers.
    std::size_t gamepadCount() const;

    // Loops over step() at up to maxFps until quit.
    void run();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Frames shown in the last whole second of run().
    double framesPerSecond() const { return fps_; }

  private:
    explicit Application(const ApplicationOptions& options);
    bool open(std::string* error);
    void handleEvent(const SDL_Event& event);
    void updateSize();
    // The UI layer's scale and offset in the window, from the stage's.
    void placeUi();
    // The stage's image onto the renderer, composited afresh when `recomposite`.
    void drawStage(bool recomposite);
    // The UI layer's frame; then its drawing onto the renderer.
    ImDrawData* frameUi();
    void drawUi(ImDrawData* data);
    void updateCursor();
    // F11 and Alt+Enter; true when the key was one of them.
    bool handleWindowKey(const SDL_Event& event);
    void padKey(std::uint32_t code, bool down);
    void rememberWindowedSize();
    void savePlacement();
    double toStageX(double windowX) const;
    double toStageY(double windowY) const;

    ApplicationOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::string rendererName_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::shared_ptr<Stage> stage_;
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<ui::UiLayer> ui_;
    bool imguiRendererReady_ = false;
    std::unique_ptr<SoundPlayer> sound_;
    bool quit_ = false;
    std::uint64_t lastFrameCounter_ = 0;
    double fps_ = 0;
    int cursor_ = -1;
    std::array<SDL_Cursor*, 16> cursors_{};
    std::uint64_t lastUiMs_ = 0;
    std::set<std::uint32_t> stageKeysDown_;
    std::unique_ptr<Gamepad> gamepad_;
    bool gamepadReady_ = false;
    std::unique_ptr<LocalStore> windowStore_;
    int windowedWidth_ = 0, windowedHeight_ = 0;
    // What the last drawn frame showed: the display tree's change count and the UI's
    // fingerprint; stale flags ask for a whole new frame (resize, lost textures, exposure).
    std::uint64_t drawnChanges_ = 0;
    std::uint64_t drawnUi_ = 0;
    int drawnScaleMode_ = -1;
    bool stageStale_ = true;
    bool uiStale_ = true;
    bool frameDrawn_ = false;
    std::uint64_t framesDrawn_ = 0;
    ImDrawData* uiData_ = nullptr;
    double uiOriginX_ = 0, uiOriginY_ = 0;
};

}  // namespace tw
