/*
 * Runs the developer console: it keeps the messages, the input line and the command table, and
 * turns entered lines into handler calls. Keys and typed text change input_ and caret_; Enter
 * leads to enterLine, which tokenizes, and on to executeCommand, which calls the handler and
 * reports through outputMessage. Scripts send their pieces through the same enterLine. A console
 * without a stage never opens, takes no commands and shows no messages. DebugTools holds one
 * console and one tracker, both stageless until init, which also connects the log to the console.
 */
#include "debug/DebugConsole.h"

#include <algorithm>
#include <cctype>

#include "debug/ConsolePanel.h"
#include "debug/ConsoleTokenizer.h"
#include "debug/Debug.h"
#include "platform/KeyCodes.h"
#include "platform/system/Clipboard.h"
#include "platform/system/TextLoader.h"

namespace tw {

namespace {

const std::string GAP = "  ";
// Reserved names can be neither added nor removed, while the built-in ones are those that
// removeAllCommands keeps. "min" is built in but not reserved: removeCommand drops it, and its
// name is then free for another command.
const char* const RESERVED[] = {"help", "close", "clear", "copy", "tostring"};
const char* const BUILT_IN[] = {"help", "exit", "clear", "copy", "min", "max", "run", "load"};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isReserved(const std::string& name) {
    return std::find(std::begin(RESERVED), std::end(RESERVED), name) != std::end(RESERVED);
}

bool isBuiltIn(const std::string& name) {
    return std::find(std::begin(BUILT_IN), std::end(BUILT_IN), name) != std::end(BUILT_IN);
}

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
// enterLine ignores empty lines, so callers need not sort them out.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx. "é" is C3 A9, and A9
// masked with C0 is 80, so A9 does not start a character.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Typed text and text set from code both pass through here, which keeps the two characters out of
// the input line.
std::string withoutUntypable(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != '`' && c != '\n') kept += c;
    return kept;
}

}  // namespace

DebugConsole::DebugConsole() = default;

DebugConsole::DebugConsole(Stage* stage, bool developerMode)
    : stage_(stage), developerMode_(developerMode) {
    if (!stage_) return;
    // A shared cell holding this console's address. Script loads keep a weak reference to it, and
    // the destructor empties it.
    self_ = std::make_shared<DebugConsole*>(this);
    width_ = stage_->stageWidth();
    height_ = minimumHeight();

    // The argument is unused here because executeCommand answers "help" with a known command name
    // before this handler runs. What remains is the plain list.
    addBuiltIn("help", bindConsoleHandler([this](std::optional<std::string>) {
                   outputMessage(consoleHelpList(commands_));
               }),
               "Provides helpful info for commands.",
               {{"command", true, "Displays help info on that command."}});
    addBuiltIn("exit", bindConsoleHandler([this]() { close(); }), "Closes the console window.", {});
    addBuiltIn(
        "clear",
        bindConsoleHandler([this](std::optional<bool> all) { clear(all.value_or(false)); }),
        "Clears the console screen.",
        {{"Boolean", true, "Pass true to clear all history, not just what's in the console."}});
    addBuiltIn("copy", bindConsoleHandler([this]() { copyToClipboard(); }),
               "Copies all output to clipboard.", {});
    addBuiltIn("min", bindConsoleHandler([this]() { minimize(); }), "Minimizes the console window.",
               {});
    addBuiltIn("max", bindConsoleHandler([this]() { maximize(); }), "Maximizes the console window.",
               {});
    addBuiltIn("run", bindConsoleHandler([this](std::string script) { runScript(script); }),
               "Runs a series of commands delimited by a semicolon (;).",
               {{"script", std::nullopt, "The script to execute."}});
    addBuiltIn("load", bindConsoleHandler([this](std::string url) { loadScript(url); }),
               "Loads a text file and executes commands within.",
               {{"url", std::nullopt, "URL of the script file."}});

    // Made last, so the console it receives already has its size and its commands.
    panel_ = std::make_unique<ConsolePanel>(*this, *stage_);
}

DebugConsole::~DebugConsole() {
    // The panel was given a reference to this console, so it goes while the other members still
    // exist.
    panel_.reset();
    // Letting the cell expire would not be enough: a load callback that is running holds it alive
    // and looks for this null after each line.
    if (self_) *self_ = nullptr;
}

// Registers without the checks of addBoundCommand, which would refuse reserved names such as
// "help". The name is used as the key unchanged, so it must be in lower case for lookups to find
// it.
void DebugConsole::addBuiltIn(const std::string& name, BoundHandler bound, std::string description,
                              std::vector<ConsoleParamInfo> params) {
    Command command;
    command.command = name;
    command.method = std::move(bound.handler);
    command.params = mergeConsoleParams(std::move(bound.params), params);
    command.description = std::move(description);
    commands_[name] = std::move(command);
}

bool DebugConsole::addBoundCommand(const std::string& name, BoundHandler bound,
                                   CommandOptions options) {
    if (!stage_) return false;
    // The table is keyed in lower case, so "Foo" and "foo" are the same command. The spelling
    // given by the caller is kept in command.command.
    std::string key = lower(name);
    if (isReserved(key)) {
        outputMessage("ERROR => '" + key + "' is an internal command and cannot be added.",
                      COLOR_ERROR);
        return false;
    }
    if (commands_.count(key)) {
        outputMessage("ERROR => '" + key + "' is already a predefined command and cannot be added.",
                      COLOR_ERROR);
        return false;
    }
    Command command;
    command.command = name;
    command.method = std::move(bound.handler);
    command.params = mergeConsoleParams(std::move(bound.params), options.params);
    if (options.description) command.description = *options.description;
    command.autoClose = options.autoClose;
    command.outputReturnValue = options.outputReturnValue;
    command.hidden = options.hidden;
    commands_[key] = std::move(command);
    return true;
}

bool DebugConsole::hasCommand(const std::string& name) const {
    return commands_.count(lower(name)) != 0;
}

void DebugConsole::removeCommand(const std::string& name) {
    std::string key = lower(name);
    if (isReserved(key)) return;
    commands_.erase(key);
}

void DebugConsole::removeAllCommands() {
    // Goes by name alone: a command added under a built-in name that had been removed stays as
    // well.
    std::erase_if(commands_, [](const auto& entry) { return !isBuiltIn(entry.first); });
}

// ---- opening, closing, size ----

void DebugConsole::open() {
    if (!stage_) return;
    // The state is complete before the panel is shown and onOpen runs, so both meet an open
    // console with an empty input line.
    open_ = true;
    input_.clear();
    caret_ = 0;
    inputFocused_ = developerMode_;
    if (panel_) panel_->show();
    if (onOpen) onOpen();
}

void DebugConsole::close() {
    // A console that is not open stops here, so onClose runs once for each opening.
    if (!stage_ || !open_) return;
    open_ = false;
    inputFocused_ = false;
    if (panel_) panel_->hide();
    if (onClose) onClose();
}

void DebugConsole::maximize() {
    if (!stage_) return;
    maximized_ = true;
    height_ = stage_->stageHeight();
    // An open console takes its new height by closing and opening again. This runs onClose and
    // onOpen and empties the input line; minimize works the same way.
    if (open_) {
        close();
        open();
    }
}

void DebugConsole::minimize() {
    if (!stage_) return;
    maximized_ = false;
    height_ = minimumHeight();
    if (open_) {
        close();
        open();
    }
}

double DebugConsole::minimumHeight() const {
    // Two fifths of the stage: 240 on a stage 600 high.
    return stage_ ? 0.4 * stage_->stageHeight() : 0;
}

void DebugConsole::stageResized() {
    if (!stage_) return;
    width_ = stage_->stageWidth();
    // Worked out anew from the maximized state, so a height given to setHeight lasts only until
    // the next resize.
    height_ = maximized_ ? stage_->stageHeight() : minimumHeight();
    refresh();
}

void DebugConsole::setWidth(double width) {
    if (!stage_) return;
    width_ = width;
    refresh();
}

void DebugConsole::setHeight(double height) {
    if (!stage_) return;
    height_ = height;
    refresh();
}

void DebugConsole::setBackgroundColor(std::uint32_t rgb) {
    // Keeps the low 24 bits: 0xFF112233 becomes 0x112233. Transparency is held separately in
    // backgroundAlpha_.
    backgroundColor_ = rgb & 0xFFFFFF;
    refresh();
}

void DebugConsole::setBackgroundAlpha(double alpha) {
    backgroundAlpha_ = std::clamp(alpha, 0.0, 1.0);
    refresh();
}

void DebugConsole::setFontSize(double size) {
    // A size of zero or less, or NaN, leaves the present size in place.
    if (size > 0) fontSize_ = size;
    refresh();
}

void DebugConsole::setDeveloperMode(bool on) {
    if (developerMode_ == on) return;
    developerMode_ = on;
    // The message limit depends on the mode, so any surplus goes now and not at the next message.
    trimMessages();
    if (!stage_) return;
    // Opening again sets the input focus for the new mode, with the same side effects as in
    // maximize.
    if (open_) {
        close();
        open();
    }
}

DebugConsole::Layout DebugConsole::layout() const {
    Layout layout;
    const double m = MARGIN;
    const double t = SCROLL_BAR;
    // The console sits at the foot of the stage: height 240 on a stage of 600 puts it at y 360.
    // The rectangles below are measured from the console's own corner, not from the stage.
    layout.y = (stage_ ? stage_->stageHeight() : 0) - height_;
    layout.titleBar = Rect{m, m, width_ - 2 * m, TITLE_HEIGHT};
    // In developer mode this reserves the input line and four margins. The message area then ends
    // INPUT_HEIGHT + 2m + t above the bottom edge, and the input line, placed m + t lower, ends
    // exactly one margin above it.
    double r = developerMode_ ? INPUT_HEIGHT + 4 * m : m;
    layout.messageArea = Rect{m, layout.titleBar.y + layout.titleBar.height + m, width_ - 2 * m - t,
                              height_ - TITLE_HEIGHT - r - t};
    if (developerMode_) {
        layout.inputLine = Rect{m, layout.messageArea.y + layout.messageArea.height + m + t,
                                width_ - 2 * m, INPUT_HEIGHT};
    }
    return layout;
}

void DebugConsole::refresh() {
    if (panel_) panel_->update();
}

// ---- messages and history ----

std::size_t DebugConsole::maxMessages() const {
    return developerMode_ ? MAX_MESSAGES_DEVELOPER : MAX_MESSAGES;
}

void DebugConsole::trimMessages() {
    while (messages_.size() > maxMessages()) messages_.pop_front();
}

void DebugConsole::outputMessage(const std::string& text, std::optional<std::uint32_t> color) {
    if (!stage_) return;
    messages_.push_back({text, color.value_or(defaultTextColor_)});
    // Trimming and clearing do not lower this count, so it can exceed the number of messages held.
    ++totalMessages_;
    trimMessages();
    // The history is not trimmed with the messages. It keeps lines that have left the screen until
    // clear(true) empties it.
    history_ += text + "\n";
    refresh();
}

void DebugConsole::clear(bool all) {
    if (!stage_) return;
    messages_.clear();
    if (all) history_.clear();
    refresh();
}

void DebugConsole::copyToClipboard() {
    if (!stage_) return;
    setClipboardText(history_);
    // Comes after the copying, so the clipboard text lacks this line, though the history has it
    // from now on.
    outputMessage("Output copied to clipboard.");
}

// ---- the input line ----

void DebugConsole::keyUp(std::uint32_t code, KeyModifiers modifiers) {
    if (!stage_) return;
    // The toggle key is handled before all others. Closing needs no modifiers; opening outside
    // developer mode needs Ctrl and Shift together.
    if (code == keyCode_) {
        if (open_) {
            close();
        } else if (developerMode_ || (modifiers.ctrl && modifiers.shift)) {
            open();
        }
        return;
    }
    if (!open_ || !developerMode_) return;
    switch (code) {
        case KeyCode::TAB:
            if (auto name = completion()) setInput(*name);
            break;
        case KeyCode::ENTER:
            // Enter on a part that fits one command only completes it; a second Enter runs it,
            // since completion gives nothing for a full name. With just the built-in commands,
            // "cle" first becomes "clear".
            if (auto name = completion()) {
                setInput(*name);
            } else {
                // enterLine takes a reference and empties input_ on its way, so it gets a copy.
                std::string line = input_;
                enterLine(line);
                // The command may have closed the console, in which case the focus must not come
                // back.
                inputFocused_ = open_;
            }
            break;
        case KeyCode::UP:
            if (entered_.empty()) break;
            // Shows first and moves afterwards. After entering "a" and then "b", the first Up
            // shows "b" and moves to 1; the second shows "a" and stays at 1, the last index.
            showEnteredLine();
            enteredPosition_ = std::min(enteredPosition_ + 1, entered_.size() - 1);
            break;
        case KeyCode::DOWN:
            if (entered_.empty()) break;
            // Position 0 is the newest line, and going down from there empties the input.
            if (enteredPosition_ == 0) {
                setInput("");
            } else {
                --enteredPosition_;
                showEnteredLine();
            }
            break;
        default:
            break;
    }
}

void DebugConsole::showEnteredLine() {
    // at throws on a position outside the list; the callers make sure first that there are entered
    // lines.
    setInput(entered_.at(enteredPosition_));
}

void DebugConsole::typeText(const std::string& utf8) {
    if (!stage_ || !open_ || !developerMode_) return;
    std::string text = withoutUntypable(utf8);
    input_.insert(caret_, text);
    // The caret is a byte offset into UTF-8 text, so it moves by bytes, not by characters.
    caret_ += text.size();
    refresh();
}

void DebugConsole::setInput(const std::string& text) {
    if (!stage_) return;
    input_ = withoutUntypable(text);
    caret_ = input_.size();
    refresh();
}

void DebugConsole::setCaret(std::size_t offset) {
    // Limits the offset to the text, then steps back to the start of a character: offset 1 in "é"
    // becomes 0. A caret inside a character would let an insertion split it.
    caret_ = std::min(offset, input_.size());
    while (caret_ > 0 && caret_ < input_.size() && isContinuationByte(input_[caret_])) --caret_;
}

void DebugConsole::caretLeft() {
    if (caret_ == 0) return;
    // Moves at least one byte, then on over continuation bytes to the first byte of the character.
    do {
        --caret_;
    } while (caret_ > 0 && isContinuationByte(input_[caret_]));
}

void DebugConsole::caretRight() {
    if (caret_ >= input_.size()) return;
    do {
        ++caret_;
    } while (caret_ < input_.size() && isContinuationByte(input_[caret_]));
}

void DebugConsole::backspace() {
    if (!open_ || caret_ == 0) return;
    // caretLeft finds where the character starts, so all its bytes are erased together.
    std::size_t end = caret_;
    caretLeft();
    input_.erase(caret_, end - caret_);
    refresh();
}

void DebugConsole::deleteForward() {
    if (!open_ || caret_ >= input_.size()) return;
    std::size_t start = caret_;
    // Used only to find the end of the character; the caret returns to start afterwards.
    caretRight();
    input_.erase(start, caret_ - start);
    caret_ = start;
    refresh();
}

// Gives the one command whose name contains the typed text anywhere, so "xi" finds "exit" if
// nothing else matches. Fewer than two bytes, a full command name or a second match give nothing.
// Hidden commands are searched like the others.
std::optional<std::string> DebugConsole::completion() const {
    if (input_.size() < 2) return std::nullopt;
    std::string typed = lower(input_);
    if (commands_.count(typed)) return std::nullopt;
    const std::string* found = nullptr;
    for (const auto& [name, command] : commands_) {
        if (name.find(typed) == std::string::npos) continue;
        if (found) return std::nullopt;
        found = &name;
    }
    if (!found) return std::nullopt;
    return *found;
}

// ---- running lines and commands ----

void DebugConsole::enterLine(const std::string& line) {
    if (!stage_ || !developerMode_ || line.empty()) return;
    // The echo comes before the outcome, so output and errors stand below the line that caused
    // them.
    outputMessage("=> " + line);
    // Lines that fail are remembered too, so they can be fetched with Up and corrected.
    entered_.push_front(line);
    enteredPosition_ = 0;

    std::vector<std::string> tokens = tokenizeConsoleLine(line);
    // Happens when a line holds only separators, such as "( );".
    if (tokens.empty()) {
        setInput("");
        return;
    }
    const std::string& name = tokens.front();
    if (!commands_.count(lower(name))) {
        outputMessage("ERROR => '" + name + "' is not a recognized command.", COLOR_ERROR);
        setInput("");
        return;
    }
    executeCommand(name, consoleArguments(tokens));
    setInput("");
}

void DebugConsole::executeCommand(const std::string& name, const ConsoleArgs& args) {
    if (!stage_ || !developerMode_) return;
    auto found = commands_.find(lower(name));
    // enterLine has already tested the name; this covers calls that come here directly.
    if (found == commands_.end()) {
        outputMessage("ERROR => '" + name + "' is not a recognized command.", COLOR_ERROR);
        return;
    }
    // A copy: the handler may remove its own command (or all of them) while it runs.
    Command command = found->second;

    if (!args.empty()) {
        const auto* first = std::get_if<std::string>(&args.front());
        // "help -a" prints the table and "help run" the entry for run. An unknown name falls
        // through to the handler of help, which prints the plain list.
        if (first && found->first == "help") {
            if (*first == "-a") {
                outputMessage(consoleHelpTable(commands_));
                return;
            }
            auto named = commands_.find(lower(*first));
            if (named != commands_.end()) {
                outputMessage(consoleCommandHelp(named->second));
                return;
            }
        }
        // "-h" as the first argument of any command shows its help and does not run it.
        if (first && *first == "-h") {
            outputMessage(consoleCommandHelp(command));
            return;
        }
    }

    ConsoleValue result;
    // A handler's exceptions end here, so a failing command neither outputs a value nor closes the
    // console. The first matching catch is taken, so ArgumentCountError has to stay ahead of
    // std::exception.
    try {
        result = command.method(args);
    } catch (const ArgumentCountError& error) {
        outputMessage(std::string("ERROR => Failed to execute command. Incorrect number of "
                                  "arguments.\n") +
                          error.what(),
                      COLOR_ERROR);
        return;
    } catch (const std::exception& error) {
        outputMessage(std::string("ERROR => Failed to execute command.\n") + error.what(),
                      COLOR_ERROR);
        return;
    } catch (...) {
        outputMessage("ERROR => Failed to execute command.\nunknown error", COLOR_ERROR);
        return;
    }
    // Reads the options from the copy, since the table entry may be gone by now.
    if (command.outputReturnValue) outputMessage("OUTPUT => " + consoleValueText(result));
    if (command.autoClose) close();
}

// ---- scripts ----

void DebugConsole::runScript(const std::string& text) {
    if (!stage_ || !developerMode_) return;
    outputMessage(GAP + "-- Running script...");
    // For run "min; max" the tokenizer delivers one text without its quotes, and it is split here
    // into "min" and " max". The leading blank does no harm, as the tokenizer skips it.
    for (const std::string& part : split(text, ';')) enterLine(part);
    outputMessage(GAP + "-- Finished running script.");
}

void DebugConsole::loadScript(const std::string& url) {
    // Only one load runs at a time; a further request is dropped without a message.
    if (!stage_ || !developerMode_ || loading_) return;
    loading_ = true;
    outputMessage(GAP + "Loading script from url: " + url);
    std::weak_ptr<DebugConsole*> weak = self_;
    loadTextLater(url, [weak](const TextLoadResult& result) {
        // The lock fails if the console went before the text arrived. While the lock is held the
        // cell stays alive, so a console lost during the script shows as a null inside it.
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        DebugConsole& console = **alive;
        if (!result.ok) {
            console.outputMessage("ERROR => Script failed to load.", COLOR_ERROR);
        } else {
            console.outputMessage(GAP + "Script successfully loaded.");
            // Each line of the file is one command line. A semicolon only separates tokens here,
            // so "min; max" calls min with the text "max". The carriage return of a Windows line
            // end is removed first.
            for (std::string line : split(result.text, '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                console.enterLine(line);
                if (!*alive) return;  // a line may take the console away
            }
        }
        // Reset after the last line, so a load command inside the script is refused.
        console.loading_ = false;
    });
}

// ---- the tools of the log ----

namespace {

struct Tools {
    // Both tools exist from the start, though without a stage, so console() and tracker() have an
    // object to return before init.
    std::unique_ptr<DebugConsole> console = std::make_unique<DebugConsole>();
    std::unique_ptr<DebugTracker> tracker = std::make_unique<DebugTracker>();
    bool initialized = false;
};

Tools& tools() {
    static Tools instance;
    return instance;
}

}  // namespace

void DebugTools::init(Stage& stage, bool developerMode) {
    Tools& t = tools();
    // A second init has no effect until reset has run.
    if (t.initialized) return;
    t.initialized = true;
    // Replaces the stageless object, so references taken from console() or tracker() must not be
    // kept across init or reset.
    t.console = std::make_unique<DebugConsole>(&stage, developerMode);
    t.tracker = std::make_unique<DebugTracker>(&stage, developerMode);
    Debug::setConsoleSink(
        [](const std::string& line, std::optional<std::uint32_t> color, bool openConsole) {
            // Looked up anew for each line, so the sink holds no reference that a replacement
            // could leave dangling.
            DebugConsole& console = *tools().console;
            console.outputMessage(line, color);
            // open empties the input line even on an open console, so an error logged while
            // someone types must not call it again.
            if (openConsole && !console.isOpen()) console.open();
        });
}

bool DebugTools::initialized() {
    return tools().initialized;
}
DebugConsole& DebugTools::console() {
    return *tools().console;
}
DebugTracker& DebugTools::tracker() {
    return *tools().tracker;
}

// Before init this reaches only the stageless tools; init replaces them and uses its own argument.
void DebugTools::setDeveloperMode(bool on) {
    tools().console->setDeveloperMode(on);
    tools().tracker->setDeveloperMode(on);
}

void DebugTools::reset() {
    // Detached first, so lines logged while the old console and tracker are destroyed do not go to
    // the console.
    Debug::setConsoleSink(nullptr);
    Debug::setConsoleOutput(false);
    Tools& t = tools();
    t.console = std::make_unique<DebugConsole>();
    t.tracker = std::make_unique<DebugTracker>();
    t.initialized = false;
}

}  // namespace tw
