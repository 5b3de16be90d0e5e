// The developer console: a panel at the bottom of the stage that lists the developer log's
// lines in their level's colour and, in developer mode, takes typed commands. Other parts of
// the program register their own commands (addCommand) and remove them when they go.
//
// Developer mode is off unless the build is configured with -DTW_DEVELOPER_MODE=ON, which
// makes DEVELOPER_MODE_SETTING true; the shell hands that setting to the log's init. With
// developer mode off the console has no input line, runs no typed line, script or loaded
// file, keeps at most 64 messages, and opens only with Ctrl+Shift and the toggle key (or
// when an error is logged). Commands registered meanwhile stay for a later switch.
//
// Everything here works headless: tests feed key releases, typed text and whole lines
// straight in. A console made without a stage is inert: every operation does nothing.
// "load" reads local files only (a path or a file: URL); other locations are refused.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/ConsoleCommand.h"
#include "debug/ConsoleHelp.h"
#include "debug/Debug.h"
#include "debug/DebugTracker.h"
#include "platform/display/Geometry.h"
#include "platform/display/Stage.h"

#ifndef TW_DEVELOPER_MODE
#define TW_DEVELOPER_MODE 0
#endif

namespace tw {

inline constexpr bool DEVELOPER_MODE_SETTING = TW_DEVELOPER_MODE != 0;

class ConsolePanel;

class DebugConsole {
  public:
    static constexpr std::uint32_t COLOR_ERROR = Debug::COLOR_ERROR;
    static constexpr std::size_t MAX_MESSAGES_DEVELOPER = 256;
    static constexpr std::size_t MAX_MESSAGES = 64;
    static constexpr std::uint32_t DEFAULT_KEY_CODE = 192;  // the backquote key
    static constexpr double MARGIN = 3;
    static constexpr double SCROLL_BAR = 5;
    static constexpr double TITLE_HEIGHT = 12;
    static constexpr double INPUT_HEIGHT = 20;

    struct Message {
        std::string text;
        std::uint32_t color;
    };

    // Where the parts of the console stand, in the console's own coordinates; the console
    // itself stands at y on the stage.
    struct Layout {
        double y = 0;
        Rect titleBar;
        Rect messageArea;
        std::optional<Rect> inputLine;  // developer mode only
    };

    // An inert console.
    DebugConsole();
    DebugConsole(Stage* stage, bool developerMode);
    ~DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    bool hasStage() const { return stage_ != nullptr; }
    Stage* stage() const { return stage_; }

    void open();
    void close();
    void maximize();
    void minimize();
    bool isOpen() const { return open_; }
    bool maximized() const { return maximized_; }

    // Registers a command under its lower-cased name. The handler is a raw or a typed one
    // (see ConsoleCommand.h). Refused, with an error message in the console, for the
    // internal names and for names already taken; returns whether it was registered.
    template <class F>
    bool addCommand(const std::string& name, F handler, CommandOptions options = {}) {
        return addBoundCommand(name, bindConsoleHandler(std::move(handler)), std::move(options));
    }
    bool hasCommand(const std::string& name) const;
    // Ignores unregistered and internal names.
    void removeCommand(const std::string& name);
    // Removes every command but the console's own.
    void removeAllCommands();
    const CommandMap& commands() const { return commands_; }

    // Runs each ";"-separated part of the text as a typed line.
    void runScript(const std::string& text);
    // Reads a local text file on the next frame and runs each of its lines; ignored while
    // another load is under way (which includes running the lines it loaded).
    void loadScript(const std::string& url);
    bool loading() const { return loading_; }

    void outputMessage(const std::string& text, std::optional<std::uint32_t> color = {});
    const std::deque<Message>& messages() const { return messages_; }
    // Messages ever added, the dropped and cleared ones included.
    std::uint64_t totalMessages() const { return totalMessages_; }
    // Removes every message; with all, also empties the history.
    void clear(bool all = false);
    void copyToClipboard();
    const std::string& getHistory() const { return history_; }

    // Key release on the stage: the toggle key, and Tab, Enter, Up and Down for the input.
    void keyUp(std::uint32_t keyCode, KeyModifiers modifiers = {});
    // Text typed into the input line (backquotes and line feeds are left out).
    void typeText(const std::string& utf8);
    void setInput(const std::string& text);
    const std::string& input() const { return input_; }
    std::size_t caret() const { return caret_; }
    void setCaret(std::size_t byteOffset);
    void backspace();
    void deleteForward();
    void caretLeft();
    void caretRight();
    bool inputFocused() const { return inputFocused_; }

    // The command name the input would complete to, if any.
    std::optional<std::string> completion() const;
    // Runs one typed line (developer mode only).
    void enterLine(const std::string& line);
    // Runs a command with its arguments, the help switches included (developer mode only).
    void executeCommand(const std::string& name, const ConsoleArgs& args);
    // Entered lines, newest first, and the position Up and Down have reached in them.
    const std::deque<std::string>& enteredLines() const { return entered_; }
    std::size_t enteredPosition() const { return enteredPosition_; }

    Layout layout() const;
    // The stage changed size: the console follows its width and height.
    void stageResized();

    double width() const { return width_; }
    void setWidth(double width);
    double height() const { return height_; }
    void setHeight(double height);
    double minimumHeight() const;
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t rgb);
    double backgroundAlpha() const { return backgroundAlpha_; }
    void setBackgroundAlpha(double alpha);
    std::uint32_t defaultTextColor() const { return defaultTextColor_; }
    void setDefaultTextColor(std::uint32_t rgb) { defaultTextColor_ = rgb; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    const std::string& fontName() const { return fontName_; }
    std::uint32_t keyCode() const { return keyCode_; }
    void setKeyCode(std::uint32_t code) { keyCode_ = code; }
    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool on);

    std::function<void()> onOpen;
    std::function<void()> onClose;

    // The on-screen panel; null without a stage.
    ConsolePanel* panel() const { return panel_.get(); }

  private:
    bool addBoundCommand(const std::string& name, BoundHandler bound, CommandOptions options);
    void addBuiltIn(const std::string& name, BoundHandler bound, std::string description,
                    std::vector<ConsoleParamInfo> params);
    void trimMessages();
    void showEnteredLine();
    void refresh();
    std::size_t maxMessages() const;

    Stage* stage_ = nullptr;
    bool developerMode_ = false;
    bool open_ = false;
    bool maximized_ = false;
    bool inputFocused_ = false;
    bool loading_ = false;

    CommandMap commands_;
    std::deque<Message> messages_;
    std::uint64_t totalMessages_ = 0;
    std::string history_;
    std::deque<std::string> entered_;
    std::size_t enteredPosition_ = 0;
    std::string input_;
    std::size_t caret_ = 0;

    double width_ = 0;
    double height_ = 0;
    std::uint32_t backgroundColor_ = 0x000000;
    double backgroundAlpha_ = 0.9;
    std::uint32_t defaultTextColor_ = 0xFFFFFF;
    double fontSize_ = 12;
    std::string fontName_ = "Courier New";
    std::uint32_t keyCode_ = DEFAULT_KEY_CODE;

    std::unique_ptr<ConsolePanel> panel_;
    // Shared with pending loads, which must not call back into a console that is gone.
    std::shared_ptr<DebugConsole*> self_;
};

// The developer log's on-screen tools. Debug (Debug.h) forms, filters and writes the lines;
// init puts the console and the tracker on the stage and attaches the console to the log,
// which switches the log's console output on. Until then console() and tracker() are inert.
//
//     DebugTools::init(stage, DEVELOPER_MODE_SETTING);
//     DebugTools::console().addCommand("cs", fadeToState, {.autoClose = true});
class DebugTools {
  public:
    // Once per run; later calls are ignored. The stage must outlive the tools (or reset()).
    static void init(Stage& stage, bool developerMode = true);
    static bool initialized();
    static DebugConsole& console();
    static DebugTracker& tracker();
    // Switches both tools.
    static void setDeveloperMode(bool on);
    // Detaches from the log and goes back to inert tools; for tests.
    static void reset();
};

}  // namespace tw
