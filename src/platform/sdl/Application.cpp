#include "platform/sdl/Application.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/Time.h"
#include "platform/display/Compositor.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Gamepad.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sound/SdlSoundPlayer.h"
#include "platform/ui/UiLayer.h"

namespace tw {

namespace {

// SDL's video subsystem is shared by every window of the process.
int& videoUsers() {
    static int users = 0;
    return users;
}

KeyModifiers modifiersOf(Uint16 mod) {
    return KeyModifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

// Runs a block with the UI layer's ImGui context current, as the backend keeps its state
// in the current context.
class ContextScope {
  public:
    explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() {
        if (previous_) ImGui::SetCurrentContext(previous_);
    }

  private:
    ImGuiContext* previous_;
};

// Whether the machine has a graphics device an OpenGL driver can use. Without one the only
// OpenGL is Mesa's software rasteriser: each frame's upload then runs through a pool of
// driver threads and tens of megabytes of driver, where SDL's own software renderer blits
// the same pixels into the window for a fraction of the cost.
bool hasGraphicsDevice() {
#if defined(__linux__)
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && *soft != '0')
        return false;
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("card") || name.starts_with("renderD")) return true;
    }
    return false;
#else
    return true;
#endif
}

SDL_Renderer* createRenderer(SDL_Window* window, bool vsync) {
    // A renderer named by the user (SDL_RENDER_DRIVER) is SDL's own choice to make.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !hasGraphicsDevice()) {
        // The window surface, not a texture of a software OpenGL, backs the renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
            return renderer;
    }
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, sync);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

// What the UI layer drew, reduced to one number: its geometry, clipping and textures. Two
// frames with the same fingerprint look the same.
std::uint64_t fingerprintOf(const ImDrawData* data) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    };
    if (!data) return hash;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        mix(list->VtxBuffer.Data,
            static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list->IdxBuffer.Data,
            static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            mix(&cmd.ClipRect, sizeof cmd.ClipRect);
            mix(&cmd.TextureId, sizeof cmd.TextureId);
            mix(&cmd.VtxOffset, sizeof cmd.VtxOffset);
            mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
            mix(&cmd.ElemCount, sizeof cmd.ElemCount);
        }
        mix(&n, sizeof n);
    }
    return hash;
}

}  // namespace

WindowPlacement WindowPlacement::read(const LocalStore& store, const WindowPlacement& fallback) {
    WindowPlacement out = fallback;
    auto size = [&store](const char* key, int& into) {
        const nlohmann::json* value = store.get(key);
        if (!value || !value->is_number_integer()) return;
        const auto n = value->get<std::int64_t>();
        if (n >= MIN_SIZE && n <= MAX_SIZE) into = static_cast<int>(n);
    };
    size("width", out.width);
    size("height", out.height);
    if (const nlohmann::json* value = store.get("fullscreen"); value && value->is_boolean())
        out.fullscreen = value->get<bool>();
    return out;
}

void WindowPlacement::write(LocalStore& store) const {
    store.set("width", width);
    store.set("height", height);
    store.set("fullscreen", fullscreen);
}

Application::Application(const ApplicationOptions& options) : options_(options) {}

std::unique_ptr<Application> Application::create(const ApplicationOptions& options,
                                                 std::string* error) {
    std::unique_ptr<Application> app(new Application(options));
    if (!app->open(error)) return nullptr;
    return app;
}

bool Application::open(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        return fail("cannot start SDL video");
    }
    ++videoUsers();
    // The click that brings the window to the front also counts as a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    WindowPlacement placement{options_.width, options_.height, false};
    if (!options_.hidden && !options_.windowStore.empty()) {
        OpenStoreResult opened = openLocalStore(options_.windowStore);
        windowStore_ = std::move(opened.store);
        if (windowStore_) placement = WindowPlacement::read(*windowStore_, placement);
    }
    // A size remembered on a bigger screen must not open a window the display cannot show.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        placement.width = std::min(placement.width, usable.w);
        placement.height = std::min(placement.height, usable.h);
    }
    windowedWidth_ = placement.width;
    windowedHeight_ = placement.height;
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    windowFlags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (placement.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         placement.width, placement.height, windowFlags);
    if (!window_) return fail("cannot open the window");
    renderer_ = createRenderer(window_, options_.vsync);
    if (!renderer_) return fail("cannot create a renderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) rendererName_ = info.name;

    stage_ = std::make_shared<Stage>();
    compositor_ = std::make_unique<Compositor>();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0) {
        stage_->setFullScreenSize(mode.w, mode.h);
    }
    stage_->setSupportsTouchEvents(SDL_GetNumTouchDevices() > 0);

    ui_ = std::make_unique<ui::UiLayer>(stage_->stageWidth(), stage_->stageHeight());
    {
        ContextScope scope(ui_->context());
        imguiRendererReady_ = ImGui_ImplSDLRenderer_Init(renderer_);
    }
    ui::setUiLayer(ui_.get());

    sound_ = SdlSoundPlayer::create(options_.soundFolders.empty() ? defaultSoundFolders()
                                                                  : options_.soundFolders);
    setSoundPlayer(sound_.get());

    // Controllers are optional: without the subsystem the game runs on keyboard and pointer.
    gamepadReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (gamepadReady_) {
        gamepad_ = std::make_unique<Gamepad>(
            [this](std::uint32_t code, bool down) { padKey(code, down); });
    }

    updateSize();
    SDL_StartTextInput();
    lastFrameCounter_ = SDL_GetPerformanceCounter();
    return true;
}

Application::~Application() {
    savePlacement();
    gamepad_.reset();
    if (gamepadReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (ui_) {
        if (&ui::uiLayer() == ui_.get()) ui::setUiLayer(nullptr);
        if (imguiRendererReady_) {
            ContextScope scope(ui_->context());
            ImGui_ImplSDLRenderer_Shutdown();
        }
    }
    if (sound_ && &soundPlayer() == sound_.get()) setSoundPlayer(nullptr);
    sound_.reset();
    ui_.reset();
    for (SDL_Cursor* cursor : cursors_) {
        if (cursor) SDL_FreeCursor(cursor);
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUsers() > 0 && --videoUsers() == 0) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
}

double Application::toStageX(double windowX) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const double pixelX = w > 0 ? windowX * pixelWidth_ / w : windowX;
    return stage_->windowToStage(pixelX, 0).x;
}

double Application::toStageY(double windowY) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const double pixelY = h > 0 ? windowY * pixelHeight_ / h : windowY;
    return stage_->windowToStage(0, pixelY).y;
}

void Application::updateSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == pixelWidth_ && h == pixelHeight_) return;
    pixelWidth_ = w;
    pixelHeight_ = h;
    stageStale_ = true;
    stage_->setWindowSize(w, h);
}

void Application::placeUi() {
    // The UI layer lies over the stage as the scale mode places the stage in the window:
    // stretched, or letterboxed with one stage unit square.
    const Point origin = stage_->stageToWindow(0, 0);
    const Point corner = stage_->stageToWindow(stage_->stageWidth(), stage_->stageHeight());
    const double sx = (corner.x - origin.x) / stage_->stageWidth();
    const double sy = (corner.y - origin.y) / stage_->stageHeight();
    if (sx != ui_->pixelScaleX() || sy != ui_->pixelScaleY()) ui_->setPixelScale(sx, sy);
    uiOriginX_ = origin.x;
    uiOriginY_ = origin.y;
}

bool Application::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Application::rememberWindowedSize() {
    if (!window_ || fullscreen()) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        windowedWidth_ = w;
        windowedHeight_ = h;
    }
}

WindowPlacement Application::placement() const {
    return {windowedWidth_, windowedHeight_, fullscreen()};
}

void Application::savePlacement() {
    if (!windowStore_) return;
    rememberWindowedSize();
    placement().write(*windowStore_);
    FlushResult result = windowStore_->flush();
    if (!result.ok())
        std::cerr << "[Application] -> cannot keep the window: " << result.error << '\n';
}

void Application::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    rememberWindowedSize();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::cerr << "[Application] -> cannot switch full screen: " << SDL_GetError() << '\n';
        return;
    }
    if (!on) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    // The drawable changes size at once on most systems; the compositor then renders the
    // stage at the new pixel size, so it stays sharp.
    updateSize();
    savePlacement();
}

std::size_t Application::gamepadCount() const {
    return gamepad_ ? gamepad_->connectedCount() : 0;
}

bool Application::handleWindowKey(const SDL_Event& event) {
    const SDL_Keycode sym = event.key.keysym.sym;
    const bool altEnter =
        (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
    if (sym != SDLK_F11 && !altEnter) return false;
    if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullscreen();
    return true;
}

void Application::padKey(std::uint32_t code, bool down) {
    // A key the keyboard holds too stays down until both let go.
    if (stageKeysDown_.contains(code)) return;
    if (down) {
        stage_->keyDown(code);
    } else {
        stage_->keyUp(code);
    }
}

void Application::handleEvent(const SDL_Event& event) {
    Stage& stage = *stage_;
    if (gamepad_ && gamepad_->handleEvent(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The renderer lost its textures: make the stage's and the font's again.
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            stageStale_ = true;
            if (imguiRendererReady_) {
                ContextScope scope(ui_->context());
                ImGui_ImplSDLRenderer_DestroyFontsTexture();
                ImGui_ImplSDLRenderer_CreateFontsTexture();
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateSize();
                    rememberWindowedSize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    // What the window showed may be gone: the next frame is drawn whole.
                    stageStale_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    stage.activate();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Controllers send nothing to a window in the background: what they
                    // held would stay held.
                    if (gamepad_) gamepad_->mapper().releaseAll();
                    stage.deactivate();
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    ui_->pointerLeave();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION: {
            const double x = toStageX(event.motion.x), y = toStageY(event.motion.y);
            ui_->pointerMove(x, y);
            stage.pointerMove(x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const double x = toStageX(event.button.x), y = toStageY(event.button.y);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            ui_->pointerMove(x, y);
            ui_->pointerButton(down);
            if (down) {
                stage.pointerDown(x, y);
            } else {
                stage.pointerUp(x, y);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int steps = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            ui_->wheel(steps);
            stage.wheel(stage.pointerX(), stage.pointerY(), steps);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The window's own keys never reach the game.
            if (handleWindowKey(event)) break;
            const bool down = event.type == SDL_KEYDOWN;
            const KeyModifiers mods = modifiersOf(event.key.keysym.mod);
            const std::uint32_t code =
                stageKeyCode(event.key.keysym.sym, event.key.keysym.scancode);
            ui_->modifiers(mods.shift, mods.ctrl, mods.alt);
            if (code) ui_->key(code, down);
            if (!code) break;
            const std::uint32_t charCode = stageCharCode(event.key.keysym.sym, mods.shift);
            if (down) {
                // Keys typed into a UI text field belong to it: a Delete or Space there must
                // not also act on the game.
                if (ui_->wantsKeyboard()) break;
                stageKeysDown_.insert(code);
                stage.keyDown(code, charCode, mods);
            } else if (stageKeysDown_.erase(code) > 0) {
                // The stage hears the release of every key it heard pressed, and no other;
                // an arrow a controller still holds stays down.
                if (!gamepad_ || !gamepad_->mapper().isHeld(code))
                    stage.keyUp(code, charCode, mods);
            }
            break;
        }
        case SDL_TEXTINPUT:
            ui_->textInput(event.text.text);
            if (!ui_->wantsKeyboard()) stage.textInput(event.text.text);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches come in window fractions; the stage may be letterboxed inside it.
            const Point at =
                stage.windowToStage(event.tfinger.x * pixelWidth_, event.tfinger.y * pixelHeight_);
            const double x = at.x, y = at.y;
            const int id = static_cast<int>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                stage.touchBegin(id, x, y);
            } else if (event.type == SDL_FINGERMOTION) {
                stage.touchMove(id, x, y);
            } else {
                stage.touchEnd(id, x, y);
            }
            break;
        }
        default:
            break;
    }
}

void Application::drawStage(bool recomposite) {
    const Image& image = recomposite ? compositor_->render(*stage_, pixelWidth_, pixelHeight_)
                                     : compositor_->image();
    bool upload = recomposite;
    if (!texture_ || textureWidth_ != image.width() || textureHeight_ != image.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, image.width(), image.height());
        textureWidth_ = image.width();
        textureHeight_ = image.height();
        upload = true;
        // The rendered stage is opaque, so its premultiplied pixels are copied as they are.
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ && image.data()) {
        if (upload) SDL_UpdateTexture(texture_, nullptr, image.data(), image.stride());
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
}

ImDrawData* Application::frameUi() {
    if (!imguiRendererReady_) return nullptr;
    ContextScope scope(ui_->context());
    ui_->prepareFonts();
    if (ui_->takeFontsChanged()) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
        ImGui_ImplSDLRenderer_CreateFontsTexture();
        uiStale_ = true;
    }
    ImGui_ImplSDLRenderer_NewFrame();
    const std::uint64_t now = SDL_GetTicks64();
    const double delta = lastUiMs_ && now > lastUiMs_ ? (now - lastUiMs_) / 1000.0 : 1.0 / 60;
    lastUiMs_ = now;
    ImDrawData* data = ui_->frame(delta);
    if (ui_->takeFontsChanged()) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
        ImGui_ImplSDLRenderer_CreateFontsTexture();
        uiStale_ = true;
    }
    // The renderer scales the drawing but cannot move it (the backend resets the viewport):
    // a letterboxed stage's offset goes into the geometry and the clip rectangles.
    const float dx = static_cast<float>(uiOriginX_ / ui_->pixelScaleX());
    const float dy = static_cast<float>(uiOriginY_ / ui_->pixelScaleY());
    if (data && (dx != 0 || dy != 0)) {
        for (int n = 0; n < data->CmdListsCount; ++n) {
            ImDrawList* list = data->CmdLists[n];
            for (ImDrawVert& vertex : list->VtxBuffer) {
                vertex.pos.x += dx;
                vertex.pos.y += dy;
            }
            for (ImDrawCmd& cmd : list->CmdBuffer) {
                cmd.ClipRect.x += dx;
                cmd.ClipRect.y += dy;
                cmd.ClipRect.z += dx;
                cmd.ClipRect.w += dy;
            }
        }
        data->DisplaySize.x += dx * 2;
        data->DisplaySize.y += dy * 2;
    }
    return data;
}

void Application::drawUi(ImDrawData* data) {
    if (!imguiRendererReady_ || !data) return;
    ContextScope scope(ui_->context());
    // The draw data is in stage units: the renderer's scale stretches its geometry and its
    // clip rectangles onto the window's pixels together.
    SDL_RenderSetScale(renderer_, static_cast<float>(ui_->pixelScaleX()),
                       static_cast<float>(ui_->pixelScaleY()));
    ImGui_ImplSDLRenderer_RenderDrawData(data);
    SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
}

void Application::updateCursor() {
    int wanted = SDL_SYSTEM_CURSOR_ARROW;
    if (!ui_->wantsPointer()) {
        switch (stage_->cursor()) {
            case Stage::Cursor::Hand:
                wanted = SDL_SYSTEM_CURSOR_HAND;
                break;
            case Stage::Cursor::IBeam:
                wanted = SDL_SYSTEM_CURSOR_IBEAM;
                break;
            default:
                break;
        }
    }
    if (wanted == cursor_) return;
    auto& cursor = cursors_[static_cast<std::size_t>(wanted)];
    if (!cursor) cursor = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(wanted));
    if (cursor) SDL_SetCursor(cursor);
    cursor_ = wanted;
}

void Application::renderFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    updateSize();
    sound_->update();
    enterFrame().dispatch();
    placeUi();
    // A frame in which nothing drawn has changed is neither composited nor presented: the
    // window keeps showing the last one.
    const bool stageChanged = stageStale_ || displayChanges() != drawnChanges_ ||
                              static_cast<int>(stage_->scaleMode()) != drawnScaleMode_;
    uiData_ = frameUi();
    const std::uint64_t uiPrint = fingerprintOf(uiData_);
    frameDrawn_ = stageChanged || uiStale_ || uiPrint != drawnUi_;
    if (frameDrawn_) {
        drawStage(stageChanged);
        drawUi(uiData_);
        // Read after drawing: art rasterised on first use counts as drawn.
        drawnChanges_ = displayChanges();
        drawnScaleMode_ = static_cast<int>(stage_->scaleMode());
        drawnUi_ = uiPrint;
        stageStale_ = uiStale_ = false;
        ++framesDrawn_;
    }
    updateCursor();
}

void Application::present() {
    if (!frameDrawn_) return;
    SDL_RenderPresent(renderer_);
}

bool Application::step() {
    renderFrame();
    present();
    return !quit_;
}

std::vector<std::uint32_t> Application::readPixels() {
    // A frame left undrawn (nothing changed) is drawn again, so the pixels are the frame's.
    if (!frameDrawn_) {
        drawStage(false);
        drawUi(uiData_);
        frameDrawn_ = true;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pixelWidth_) * pixelHeight_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             pixelWidth_ * 4) != 0) {
        std::cerr << "[Application] -> cannot read pixels: " << SDL_GetError() << '\n';
        pixels.clear();
    }
    return pixels;
}

void Application::run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double frameTicks = frequency / std::max(1, options_.maxFps);
    double nextFrame = static_cast<double>(SDL_GetPerformanceCounter());
    std::uint64_t secondStart = SDL_GetPerformanceCounter();
    int framesThisSecond = 0;
    while (step()) {
        ++framesThisSecond;
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now - secondStart >= static_cast<std::uint64_t>(frequency)) {
            fps_ = framesThisSecond * frequency / static_cast<double>(now - secondStart);
            framesThisSecond = 0;
            secondStart = now;
        }
        // Vsync may be absent (software renderer, virtual displays): wait out the frame.
        nextFrame += frameTicks;
        const double wait = nextFrame - static_cast<double>(SDL_GetPerformanceCounter());
        if (wait > 0) {
            SDL_Delay(static_cast<Uint32>(wait * 1000 / frequency));
        } else if (wait < -frameTicks * 4) {
            nextFrame = static_cast<double>(SDL_GetPerformanceCounter());  // fell behind
        }
    }
}

}  // namespace tw
