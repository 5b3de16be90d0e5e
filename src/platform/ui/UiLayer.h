// The layer of UI controls drawn above the stage. It owns a Dear ImGui context laid out in
// stage units (800 x 550): the window scales its draw data to the window's pixels, x and y
// independently, as it does the stage, and the font is rasterised at that scale to stay
// sharp. Input arrives in stage units from the window backend, or from tests directly.
//
// The process-wide layer is reached through uiLayer(); the application installs its own,
// and until then a headless one exists so that screens can build their controls anywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

struct ImGuiContext;
struct ImDrawData;

namespace tw::ui {

class UiLayer {
  public:
    explicit UiLayer(double stageWidth = 800, double stageHeight = 550);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    // Top-level controls, drawn in the order added (later ones above).
    void add(std::shared_ptr<Control> control);
    bool remove(const std::shared_ptr<Control>& control);
    bool contains(const std::shared_ptr<Control>& control) const;
    void clear() { controls_.clear(); }
    const std::vector<std::shared_ptr<Control>>& controls() const { return controls_; }

    // Input in stage units, applied at the next frame. Button changes are spread over
    // frames so that a press and release within one frame still make a click.
    void pointerMove(double stageX, double stageY);
    void pointerLeave();
    void pointerButton(bool down);
    void wheel(double steps);
    // Key codes are tw::KeyCode values.
    void key(std::uint32_t keyCode, bool down);
    void modifiers(bool shift, bool ctrl, bool alt);
    void textInput(const std::string& utf8);

    // Window pixels per stage unit; the font is rebuilt when the scale grows or shrinks.
    void setPixelScale(double scaleX, double scaleY);
    double pixelScaleX() const { return scaleX_; }
    double pixelScaleY() const { return scaleY_; }

    // Builds one frame and returns its draw data (valid until the next frame), in stage
    // units with the pixel scale as framebuffer scale.
    ImDrawData* frame(double deltaSeconds = 1.0 / 60);

    // Whether the pointer is over a control, or a text control has the keyboard.
    bool wantsPointer() const;
    bool wantsKeyboard() const;
    // Rebuilds the font atlas for the pixel scale if needed (frame() does it too); a
    // renderer calls it before uploading the atlas for the coming frame.
    void prepareFonts();
    // True once after the font atlas was rebuilt: the renderer must upload it again.
    bool takeFontsChanged();

    ImGuiContext* context() const { return context_; }
    double stageWidth() const { return stageWidth_; }
    double stageHeight() const { return stageHeight_; }

  private:
    void buildFonts();
    void applyInput();

    ImGuiContext* context_ = nullptr;
    double stageWidth_, stageHeight_;
    double scaleX_ = 1, scaleY_ = 1;
    double fontScale_ = 0;
    bool fontsChanged_ = false;
    std::vector<std::shared_ptr<Control>> controls_;
    double pointerX_ = -1e9, pointerY_ = -1e9;
    std::deque<bool> buttonChanges_;
    bool buttonDown_ = false;
    double wheel_ = 0;
    std::deque<std::pair<std::uint32_t, bool>> keyChanges_;
    bool shift_ = false, ctrl_ = false, alt_ = false;
    std::string text_;
};

// The process-wide layer (see above).
UiLayer& uiLayer();
// Installs a layer (not owned); nullptr restores the headless default.
void setUiLayer(UiLayer* layer);

}  // namespace tw::ui
