// The controls panel, opened from the settings dialog: one row per action of the level
// (four directions, action, reset, pause, the five characters, the previous and next
// character, rewind) with its two keys.
// Clicking a key and pressing another rebinds it (Escape keeps the old one); a key that now
// drives two actions is drawn orange and named in a warning line. The keyboard layout
// (qwerty or azerty) is chosen here too, and "DEFAULTS" puts every key back. Each change is
// applied to GameInput at once and kept in the store "TarrowindControls".
//
// The panel lies over the settings graphic, centred on it, and takes every click meant
// for what is below. While it is open the game hears no keys, so the keys pressed to
// rebind never act in a level behind it.
//
// DialogButton is the settings dialog's button look (a rounded bar with a shadow and a
// bold white label) drawn in code, for the panel and for the settings dialog's extra row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/KeyBindings.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "ui/FocusRing.h"

namespace tw {

class TextField;

class DialogButton : public Button {
  public:
    enum class Tone { Blue, Green, Grey, Orange, Yellow };

    DialogButton(std::string label, double width, double height, Tone tone = Tone::Blue,
                 double fontSize = 14);
    const std::string& label() const { return label_; }
    void setLabel(std::string label);
    Tone tone() const { return tone_; }
    void setTone(Tone tone);
    std::string className() const override { return "DialogButton"; }

  private:
    void rebuild();
    std::string label_;
    double width_, height_, fontSize_;
    Tone tone_;
};

class ControlsDB : public Sprite {
  public:
    static constexpr const char* DONE_BUTTON = "done_btn";
    static constexpr const char* LAYOUT_BUTTON = "layout_btn";
    // The "one step per tap" choice, in a row of its own below the keys.
    static constexpr const char* TAP_BUTTON = "tap_btn";
    static constexpr const char* DEFAULTS_BUTTON = "defaults_btn";
    static constexpr const char* WARNING_TEXT = "warning_txt";
    static constexpr const char* CONTROLLER_TEXT = "controller_txt";
    static constexpr double WIDTH = 560;
    static constexpr double HEIGHT = 500;

    // "reset_key0_btn": the button of an action's first or second key.
    static std::string keyButtonName(GameAction action, std::size_t slot);

    ControlsDB();
    ~ControlsDB() override;

    // Puts a panel over the parent, centred on its origin, and returns it.
    static std::shared_ptr<ControlsDB> open(Container& parent);
    // Takes it off its parent; the game hears keys again.
    void close();
    std::function<void()> onClose;

    // The key being waited for, if any.
    bool capturing() const { return capture_.has_value(); }
    // A key pressed while the panel is up (the stage's key-down events come here).
    void handleKey(std::uint32_t code);
    const std::string& warning() const { return warning_; }

    std::string className() const override { return "ControlsDB"; }

  private:
    struct Capture {
        GameAction action;
        std::size_t slot;
    };
    void build();
    void startCapture(GameAction action, std::size_t slot);
    void toggleLayout();
    void toggleOneStepPerTap();
    void restoreDefaults();
    void apply(const KeyBindings& bindings);
    void refresh();
    void attach();
    void detach();

    std::optional<Capture> capture_;
    std::string warning_;
    std::shared_ptr<TextField> warningText_;
    std::weak_ptr<DisplayObject> stage_;
    ListenerId keyListener_ = 0;
    ListenerId keyUpListener_ = 0;
    // Handed the keys only while no key is being waited for, so the key that rebinds never
    // moves or presses anything.
    FocusRing focusRing_{*this, false};
    bool inputWasEnabled_ = false;
    bool attached_ = false;
};

}  // namespace tw
