/*
 * Runs the controls in an ImGui context of its own, turning recorded input into one built frame at
 * a time. The input methods only store events; frame() feeds them to ImGui, draws the visible
 * controls, renders, and then runs the callbacks the controls queued. Because ImGui works on a
 * global current context, methods that use it switch to this layer's context first and put back
 * the one they found. The font atlas follows the pixel scale and is rebuilt before a frame starts,
 * never during one. A single installed layer is reachable from elsewhere through uiLayer().
 */
#include "platform/ui/UiLayer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/KeyCodes.h"
#include "platform/system/Clipboard.h"
#include "platform/ui/DrawState.h"

namespace tw::ui {

namespace {

constexpr float BASE_FONT_SIZE = 13.0f;
const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns a reference so that callers can both read and replace the pointer. The layer is not
// owned by it.
UiLayer*& installedLayer() {
    static UiLayer* layer = nullptr;
    return layer;
}

const char* getClipboard(void*) {
    // Static because ImGui uses the returned pointer after this function ends; the next call
    // overwrites the text.
    static std::string text;
    text = clipboardText();
    return text.c_str();
}

void setClipboard(void*, const char* text) {
    setClipboardText(text ? text : "");
}

// The editor's dark look: ImGui's dark colours, square corners, tight padding so that a
// 20-unit row holds one line of text.
void applyStyle() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    // Vertical padding is (20 - 13) / 2 = 3.5, so a framed row is 13 + 2 * 3.5 = 20 units high.
    // Window::TITLE_HEIGHT and the controls' default height rely on this.
    style.FramePadding = ImVec2(4, (20 - BASE_FONT_SIZE) / 2);
    style.ItemSpacing = ImVec2(4, 4);
    style.ItemInnerSpacing = ImVec2(3, 3);
    style.WindowRounding = 0;
    style.FrameRounding = 2;
    style.ScrollbarSize = 10;
    style.WindowBorderSize = 1;
    style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.13f, 0.14f, 0.16f, 0.96f);
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.17f, 0.18f, 0.21f, 1.0f);
}

}  // namespace

UiLayer::UiLayer(double stageWidth, double stageHeight)
    : stageWidth_(stageWidth), stageHeight_(stageHeight) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null file names stop ImGui from writing its settings and log to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.GetClipboardTextFn = getClipboard;
    io.SetClipboardTextFn = setClipboard;
    const std::pair<ImGuiKey, std::uint32_t> keys[] = {
        {ImGuiKey_Tab, KeyCode::TAB},
        {ImGuiKey_LeftArrow, KeyCode::LEFT},
        {ImGuiKey_RightArrow, KeyCode::RIGHT},
        {ImGuiKey_UpArrow, KeyCode::UP},
        {ImGuiKey_DownArrow, KeyCode::DOWN},
        {ImGuiKey_PageUp, KeyCode::PAGE_UP},
        {ImGuiKey_PageDown, KeyCode::PAGE_DOWN},
        {ImGuiKey_Home, KeyCode::HOME},
        {ImGuiKey_End, KeyCode::END},
        {ImGuiKey_Insert, KeyCode::INSERT},
        {ImGuiKey_Delete, KeyCode::DELETE_KEY},
        {ImGuiKey_Backspace, KeyCode::BACKSPACE},
        {ImGuiKey_Space, KeyCode::SPACE},
        {ImGuiKey_Enter, KeyCode::ENTER},
        {ImGuiKey_Escape, KeyCode::ESCAPE},
        {ImGuiKey_KeyPadEnter, KeyCode::ENTER},
        {ImGuiKey_A, KeyCode::letter('A')},
        {ImGuiKey_C, KeyCode::letter('C')},
        {ImGuiKey_V, KeyCode::letter('V')},
        {ImGuiKey_X, KeyCode::letter('X')},
        {ImGuiKey_Y, KeyCode::letter('Y')},
        {ImGuiKey_Z, KeyCode::letter('Z')},
    };
    // Tells ImGui which KeysDown index stands for each of its keys. applyInput() fills KeysDown by
    // the program's own key codes, so both sides must use the same numbering.
    for (auto [imguiKey, code] : keys) io.KeyMap[imguiKey] = static_cast<int>(code);
    applyStyle();
    buildFonts();
    // An atlas built during construction is not reported as a change; takeFontsChanged() tells
    // only of later rebuilds.
    fontsChanged_ = false;
    // If no context was current, this one stays current, which lets labels be measured outside a
    // frame.
    ImGui::SetCurrentContext(previous ? previous : context_);
}

UiLayer::~UiLayer() {
    // Clears the installed pointer only if it still refers to this layer, so destroying another
    // layer does not uninstall the current one.
    if (installedLayer() == this) installedLayer() = nullptr;
    ImGui::DestroyContext(context_);
}

void UiLayer::add(std::shared_ptr<Control> control) {
    if (!control) return;
    // Adding a control again moves it to the end of the drawing order rather than drawing it
    // twice, which would submit the same IDs twice in a frame.
    remove(control);
    controls_.push_back(std::move(control));
}

bool UiLayer::remove(const std::shared_ptr<Control>& control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return false;
    controls_.erase(it);
    return true;
}

bool UiLayer::contains(const std::shared_ptr<Control>& control) const {
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

void UiLayer::pointerMove(double stageX, double stageY) {
    pointerX_ = stageX;
    pointerY_ = stageY;
}

void UiLayer::pointerLeave() {
    // A position far outside the stage, so that nothing is hovered until the next pointerMove().
    pointerX_ = pointerY_ = -1e9;
}

void UiLayer::pointerButton(bool down) {
    // Compares with the newest queued state, or with the applied one when the queue is empty, so
    // repeated reports of the same state are dropped and the queue strictly alternates.
    const bool last = buttonChanges_.empty() ? buttonDown_ : buttonChanges_.back();
    if (down != last) buttonChanges_.push_back(down);
}

void UiLayer::wheel(double steps) {
    wheel_ += steps;
}

void UiLayer::key(std::uint32_t keyCode, bool down) {
    // KeysDown has 512 entries, and applyInput() indexes it with this code unchecked.
    if (keyCode < 512) keyChanges_.emplace_back(keyCode, down);
}

void UiLayer::modifiers(bool shift, bool ctrl, bool alt) {
    shift_ = shift;
    ctrl_ = ctrl;
    alt_ = alt;
}

void UiLayer::textInput(const std::string& utf8) {
    text_ += utf8;
}

void UiLayer::setPixelScale(double scaleX, double scaleY) {
    scaleX_ = scaleX > 0 ? scaleX : 1;
    scaleY_ = scaleY > 0 ? scaleY : 1;
}

// Lets the atlas be brought up to date outside frame(), after setPixelScale() for instance.
void UiLayer::prepareFonts() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    buildFonts();
    if (previous) ImGui::SetCurrentContext(previous);
}

void UiLayer::buildFonts() {
    // Rasterised at the larger axis scale, in quarter steps, so that glyphs are drawn at
    // about one texel per pixel and the atlas is not rebuilt for every small resize.
    const double scale = std::clamp(std::round(std::max(scaleX_, scaleY_) * 4) / 4, 0.5, 4.0);
    // A scale of 1.3 becomes round(5.2) / 4 = 1.25, and so does 1.2, so moving between them
    // rebuilds nothing.
    if (scale == fontScale_) return;
    fontScale_ = scale;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    const float size = BASE_FONT_SIZE * static_cast<float>(scale);
    std::error_code ec;
    ImFont* font = nullptr;
    // The error_code overload reports a failed lookup as false instead of throwing; ImGui's
    // built-in font is then used.
    if (std::filesystem::exists(FONT_FILE, ec))
        font = io.Fonts->AddFontFromFileTTF(FONT_FILE, size);
    if (!font) {
        ImFontConfig config;
        config.SizePixels = size;
        io.Fonts->AddFontDefault(&config);
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Called for its side effect: it builds the atlas, which ImGui needs before NewFrame(). The
    // returned pixels are not used here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // Cancels the larger rasterising size in the layout: at scale 1.25 the font is 16.25 pixels,
    // and 16.25 * 0.8 gives 13 units again.
    io.FontGlobalScale = static_cast<float>(1.0 / scale);
    fontsChanged_ = true;
}

// Has to run before NewFrame(), which is where ImGui reads these fields.
void UiLayer::applyInput() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(static_cast<float>(pointerX_), static_cast<float>(pointerY_));
    // Takes one button change per frame. A press and release that arrive together are seen as down
    // in this frame and up in the next, so a quick click is not lost.
    if (!buttonChanges_.empty()) {
        buttonDown_ = buttonChanges_.front();
        buttonChanges_.pop_front();
    }
    io.MouseDown[0] = buttonDown_;
    io.MouseWheel = static_cast<float>(wheel_);
    wheel_ = 0;
    // One change per key and frame, so a tap inside one frame is still seen as a press.
    std::deque<std::pair<std::uint32_t, bool>> later;
    std::vector<std::uint32_t> changed;
    // For down, up, down of one key, the first is applied now and the other two wait in order.
    // Changes of other keys in the queue still go through in this frame.
    for (auto [code, down] : keyChanges_) {
        if (std::find(changed.begin(), changed.end(), code) != changed.end()) {
            later.emplace_back(code, down);
            continue;
        }
        io.KeysDown[code] = down;
        changed.push_back(code);
    }
    keyChanges_ = std::move(later);
    io.KeyShift = shift_;
    io.KeyCtrl = ctrl_;
    io.KeyAlt = alt_;
    if (!text_.empty()) {
        io.AddInputCharactersUTF8(text_.c_str());
        text_.clear();
    }
}

ImDrawData* UiLayer::frame(double deltaSeconds) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    buildFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(stageWidth_), static_cast<float>(stageHeight_));
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(scaleX_), static_cast<float>(scaleY_));
    // ImGui requires a positive time step, so zero or negative time counts as a sixtieth of a
    // second.
    io.DeltaTime = static_cast<float>(deltaSeconds > 0 ? deltaSeconds : 1.0 / 60);
    applyInput();

    ImGui::NewFrame();
    DrawState state;
    auto controls = controls_;
    for (const auto& control : controls) {
        if (!control->visible()) continue;
        // A Window opens its own ImGui window, so it gets no host window and its position counts
        // from the stage's corner.
        if (dynamic_cast<Window*>(control.get())) {
            state.setOrigin(ImVec2(0, 0));
            control->draw(state, control->x(), control->y());
            continue;
        }
        // Other top-level controls sit in a plain, undecorated window of their own size.
        char name[32];
        // The address makes the name unique and the same in every frame, which lets ImGui keep the
        // host window's state.
        std::snprintf(name, sizeof name, "##host%p", static_cast<const void*>(control.get()));
        ImGui::SetNextWindowPos(
            ImVec2(static_cast<float>(control->x()), static_cast<float>(control->y())));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(control->naturalWidth()),
                                        static_cast<float>(control->naturalHeight())));
        ImGui::Begin(name, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
        // The host window already sits at the control's position, so the control draws at (0, 0),
        // and the origin tells nested windows where that is on the stage.
        state.setOrigin(ImVec2(static_cast<float>(control->x()), static_cast<float>(control->y())));
        control->draw(state, 0, 0);
        ImGui::End();
    }
    ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    // Runs after Render(), so callbacks may add or remove controls without disturbing the finished
    // frame; their changes show in the next one. This layer's context is still current, so labels
    // measured in a callback use its font.
    state.runDeferred();
    if (previous && previous != context_) ImGui::SetCurrentContext(previous);
    return drawData;
}

bool UiLayer::wantsPointer() const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // ImGui updates this flag in NewFrame(), so the answer reflects the latest frame, not pointer
    // events recorded since.
    bool wants = ImGui::GetIO().WantCaptureMouse;
    ImGui::SetCurrentContext(previous);
    return wants;
}

bool UiLayer::wantsKeyboard() const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // True while a text field is being edited, not for other keyboard use such as navigation.
    bool wants = ImGui::GetIO().WantTextInput;
    ImGui::SetCurrentContext(previous);
    return wants;
}

bool UiLayer::takeFontsChanged() {
    bool changed = fontsChanged_;
    // Reading clears the flag, so each rebuild is reported to one caller only.
    fontsChanged_ = false;
    return changed;
}

UiLayer& uiLayer() {
    if (installedLayer()) return *installedLayer();
    // Created on the first call made with no layer installed and kept from then on, so callers
    // always get a usable layer. Controls added to it do not move to a layer installed later.
    static UiLayer headless;
    return headless;
}

// The caller keeps ownership; passing null brings back the fallback layer.
void setUiLayer(UiLayer* layer) {
    installedLayer() = layer;
}

}  // namespace tw::ui
