/*
 * Builds log lines and hands them to the debug output and the console sink. The level operations
 * end in send, which joins the value pieces, puts the caller's location in front, applies the
 * filters and then writes. Switches, filters, sink, writer and the test start time share one
 * Settings object that is used without a lock, so logging and changing settings belong on one
 * thread. beginTest has to run before endTest for the logged time to mean anything.
 */
#include "debug/Debug.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "platform/NumberText.h"
#include "platform/Time.h"

namespace tw {

namespace {

// The initial values here are also what Debug::reset goes back to.
struct Settings {
    bool allOutput = true;
    bool locationInfo = true;
    bool traceOutput = true;
    bool consoleOutput = false;
    bool packagePart = true, classPart = true, functionPart = true, linePart = true;
    bool openConsoleOnError = true;
    bool firstUseChecked = false;
    std::vector<std::string> filters;
    Debug::ConsoleSink sink;
    Debug::OutputWriter writer;
    std::uint64_t testStart = 0;
};

// The object is built on the first call, so code that logs while other static objects are being
// constructed finds it ready.
Settings& settings() {
    static Settings instance;
    return instance;
}

void writeDebugOutput(const std::string& line) {
    Settings& s = settings();
    if (s.writer) {
        s.writer(line);
    } else {
        std::cerr << line << '\n';
    }
}

// On the first use: a build without caller locations logs plain lines.
void checkFirstUse() {
    Settings& s = settings();
    if (s.firstUseChecked) return;
    // Set before anything is written, so a writer that logs on its own does not enter this check
    // again.
    s.firstUseChecked = true;
    if (!Debug::isDebugPermitted()) {
        writeDebugOutput(
            "[Debug] -> Debug mode is off for your application. All traces will output "
            "normally.");
        s.locationInfo = false;
    }
}

// The position of the first '(' outside template brackets: where the parameters start.
std::size_t parameterStart(std::string_view text) {
    // Depth of open template brackets. In "f<void (int)>(char)" the first parenthesis is skipped
    // at depth 1 and the second one is returned.
    int angle = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if (c == '(' && angle == 0) {
            return i;
        }
    }
    // Without parameters the whole text counts as the name, so the caller's substr keeps all of
    // it.
    return text.size();
}

// Cuts at each "::" outside template brackets: "A<x::y>::f" gives "A<x::y>" and "f". The result
// has at least one part, which is empty for an empty name.
std::vector<std::string> splitScopes(std::string_view name) {
    std::vector<std::string> parts;
    int angle = 0;
    std::string current;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') ++angle;
        if (c == '>' && angle > 0) --angle;
        if (angle == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            parts.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        current += c;
    }
    parts.push_back(current);
    return parts;
}

std::string withoutTemplateArguments(const std::string& name) {
    const auto open = name.find('<');
    return open == std::string::npos ? name : name.substr(0, open);
}

}  // namespace

Debug::Location Debug::parseLocation(const std::source_location& where) {
    Location location;
    location.line = where.line();

    std::string file = where.file_name();
    std::replace(file.begin(), file.end(), '\\', '/');
    const auto slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    // The folder has no slash at its end, so this matches only files in a folder below src. The
    // last match wins: "/w/src/platform/system" gives "platform/system", which becomes
    // "platform.system".
    const auto src = folder.rfind("/src/");
    if (src != std::string::npos) {
        location.package = folder.substr(src + 5);
    } else if (folder.rfind("src/", 0) == 0) {
        location.package = folder.substr(4);
    } else {
        // Outside such a tree the package is the name of the innermost folder, so a file directly
        // in "/w/src" gets "src".
        const auto parent = folder.rfind('/');
        location.package = parent == std::string::npos ? folder : folder.substr(parent + 1);
    }
    std::replace(location.package.begin(), location.package.end(), '/', '.');

    // "void tw::Game::init(int)" -> class "Game", function "init".
    std::string_view signature = where.function_name();
    signature = signature.substr(0, parameterStart(signature));
    // The name begins after the last blank outside template brackets, which drops the return type.
    // The blank in "std::map<int, int> tw::A::f" after the comma is at depth 1 and does not count.
    int angle = 0;
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        if (signature[i] == '<') ++angle;
        if (signature[i] == '>' && angle > 0) --angle;
        if (signature[i] == ' ' && angle == 0) nameStart = i + 1;
    }
    std::vector<std::string> scopes = splitScopes(signature.substr(nameStart));
    // Namespaces are not classes: drop ours and anonymous ones.
    std::erase_if(scopes, [](const std::string& scope) {
        return scope == "tw" || scope == "{anonymous}" || scope == "(anonymous namespace)";
    });
    if (!scopes.empty()) {
        location.function = scopes.back();
        scopes.pop_back();
    }
    // Only the innermost remaining scope is used: "tw::A::B::f" gives class "B", function "f".
    if (!scopes.empty()) location.className = withoutTemplateArguments(scopes.back());
    return location;
}

std::string Debug::locationText(const std::source_location& where) {
    const Settings& s = settings();
    const Location location = parseLocation(where);
    std::string text = "[ ";
    const bool showPackage = s.packagePart && !location.package.empty();
    const bool showClass = s.classPart && !location.className.empty();
    if (showPackage) text += location.package;
    if (showClass) {
        if (showPackage) text += "::";
        text += location.className;
    }
    const bool showFunction = s.functionPart && !location.function.empty();
    if (showFunction) {
        // The separators here and before the line number follow the switches, not the text already
        // shown. With all parts on, a function without class or package reads "[ /main() : 3 ] ->
        // ".
        if (s.classPart || s.packagePart) text += "/";
        text += location.function + "()";
    }
    if (s.linePart && location.line != 0) {
        if (s.classPart || s.packagePart || s.functionPart) text += " : ";
        text += std::to_string(location.line);
    }
    return text + " ] -> ";
}

std::string Debug::levelPrefix(std::string_view levelName) {
    std::string prefix(levelName);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return prefix + ":\n\t";
}

std::string Debug::numberText(double value) {
    return numberToText(value);
}

void Debug::send(std::string_view prefix, std::optional<std::uint32_t> color, bool openConsole,
                 const std::source_location& where, const std::vector<Piece>& values) {
    Settings& s = settings();
    // Leaving here also postpones the first-use check until output is on again.
    if (!s.allOutput) return;
    checkFirstUse();
    std::string message(prefix);
    for (const Piece& value : values) {
        message += value.text;
        // The blank separates the values and also follows the last one: "Level" and 3 give "Level
        // 3 ". A text ending in a line feed gets none, so the next line starts at its margin.
        if (!value.isText || value.text.empty() || value.text.back() != '\n') message += ' ';
    }
    std::string line = message;
    if (s.locationInfo) {
        const std::string location = locationText(where);
        // Filters search the location text as it is shown now. Hiding a part with formatOutput
        // hides it from them as well, and with location info off they are not applied at all.
        if (!s.filters.empty()) {
            const bool passes = std::any_of(s.filters.begin(), s.filters.end(), [&](const auto& f) {
                return location.find(f) != std::string::npos;
            });
            if (!passes) return;
        }
        if (!location.empty()) line = location + " " + message;
    }
    if (s.traceOutput) writeDebugOutput(line);
    if (s.consoleOutput && s.sink) {
        // A copy: the sink may detach itself.
        ConsoleSink sink = s.sink;
        sink(line, color, openConsole);
    }
}

void Debug::beginTest() {
    settings().testStart = getTimer();
}

void Debug::endTest(std::string_view name, std::source_location where) {
    // The start time stays as it is, so several calls after one beginTest log growing totals. With
    // no beginTest the start is 0 and the full timer value is logged. Passing where on makes the
    // line name the caller and not this function.
    const std::uint64_t elapsed = getTimer() - settings().testStart;
    send(levelPrefix(name.empty() ? std::string_view("TEST") : name), std::nullopt, false, where,
         {Piece{std::to_string(elapsed) + "ms", true}});
}

void Debug::addFilter(const std::string& text) {
    auto& filters = settings().filters;
    // An empty filter would be found in every location and let all lines through.
    if (text.empty() || std::find(filters.begin(), filters.end(), text) != filters.end()) return;
    filters.push_back(text);
}

void Debug::removeFilter(const std::string& text) {
    std::erase(settings().filters, text);
}

void Debug::removeAllFilters() {
    settings().filters.clear();
}

// This is the live list, not a copy: adding or removing filters while walking through it
// invalidates the iterators.
const std::vector<std::string>& Debug::filters() {
    return settings().filters;
}

void Debug::formatOutput(bool package, bool className, bool function, bool line) {
    Settings& s = settings();
    s.packagePart = package;
    s.classPart = className;
    s.functionPart = function;
    s.linePart = line;
}

void Debug::turnOffConsoleOutput() {
    settings().consoleOutput = false;
}
void Debug::turnOffTraceOutput() {
    settings().traceOutput = false;
}
void Debug::turnOffAllOutput() {
    settings().allOutput = false;
}

void Debug::outputToJavacriptConsole() {
    // Follows the trace switch alone; allOutput and the filters are not asked.
    if (settings().traceOutput) {
        writeDebugOutput("[ Debug ] WARNING -> \n\tJavascript Console is unavailable.");
    }
}

bool Debug::isDebugPermitted() {
    return std::source_location::current().line() != 0;
}

bool Debug::allOutput() {
    return settings().allOutput;
}
void Debug::setAllOutput(bool on) {
    settings().allOutput = on;
}
bool Debug::locationInfo() {
    return settings().locationInfo;
}
void Debug::setLocationInfo(bool on) {
    settings().locationInfo = on;
}
bool Debug::traceOutput() {
    return settings().traceOutput;
}
void Debug::setTraceOutput(bool on) {
    settings().traceOutput = on;
}
bool Debug::consoleOutput() {
    return settings().consoleOutput;
}
void Debug::setConsoleOutput(bool on) {
    settings().consoleOutput = on;
}
bool Debug::openConsoleOnError() {
    return settings().openConsoleOnError;
}
void Debug::setOpenConsoleOnError(bool on) {
    settings().openConsoleOnError = on;
}

void Debug::setConsoleSink(ConsoleSink sink) {
    Settings& s = settings();
    // Has to be read before the move below, after which the parameter's content is no longer
    // defined.
    s.consoleOutput = static_cast<bool>(sink);
    s.sink = std::move(sink);
}

// An empty writer brings stderr back, because writeDebugOutput tests the writer for each line.
void Debug::setOutputWriter(OutputWriter writer) {
    settings().writer = std::move(writer);
}

// Writes even when all output or trace output is switched off.
void Debug::trace(const std::string& line) {
    writeDebugOutput(line);
}

// This also forgets that the first-use check has run and sets the test start to 0.
void Debug::reset() {
    settings() = Settings{};
}

}  // namespace tw
