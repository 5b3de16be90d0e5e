// Debug: the developer log. Six levels (out, error, warn, fatal, debug, info) each form one
// line from any values, prefixed with the caller's source location
// "[ package::Class/function() : line ] -> " (package = the source folder under src/, with
// dots for nested folders), filtered by location, and sent to the platform's debug output
// (stderr) and, once the developer console attaches its sink, to the console in the
// level's colour. When another module says that an error, a warning or a plain line is
// logged, it means Debug::error, Debug::warn or Debug::out.
//
//     Debug::error("Level", index, "cannot be restored.");
//
// The level operations are class templates so that the caller's location can follow the
// values as a default argument; call them like functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tw {

class Debug {
  public:
    static constexpr std::uint32_t COLOR_ERROR = 0xFF5555;
    static constexpr std::uint32_t COLOR_WARN = 0xFFFF55;
    static constexpr std::uint32_t COLOR_FATAL = 0xFF55FF;
    static constexpr std::uint32_t COLOR_DEBUG = 0xFFFFFF;
    static constexpr std::uint32_t COLOR_INFO = 0xFFFFFF;

    // One value's text form; texts get a blank after them unless they end in a line feed.
    struct Piece {
        std::string text;
        bool isText = false;
    };

    // Receives every line meant for the on-screen console: the line, its colour (none for
    // the console's default) and whether the level opens the console.
    using ConsoleSink = std::function<void(const std::string& line,
                                           std::optional<std::uint32_t> color, bool openConsole)>;
    // Where debug-output lines go; stderr unless replaced (tests capture it).
    using OutputWriter = std::function<void(const std::string& line)>;

    template <class... Ts>
    struct out {
        explicit out(const Ts&... values,
                     std::source_location where = std::source_location::current()) {
            Debug::send("", std::nullopt, false, where, {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    out(const Ts&...) -> out<Ts...>;

    template <class... Ts>
    struct error {
        explicit error(const Ts&... values,
                       std::source_location where = std::source_location::current()) {
            Debug::send("ERROR:\n\t", COLOR_ERROR, Debug::openConsoleOnError(), where,
                        {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    error(const Ts&...) -> error<Ts...>;

    template <class... Ts>
    struct warn {
        explicit warn(const Ts&... values,
                      std::source_location where = std::source_location::current()) {
            Debug::send("WARNING:\n\t", COLOR_WARN, false, where, {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    warn(const Ts&...) -> warn<Ts...>;

    template <class... Ts>
    struct fatal {
        explicit fatal(const Ts&... values,
                       std::source_location where = std::source_location::current()) {
            Debug::send("FATAL ERROR:\n\t", COLOR_FATAL, Debug::openConsoleOnError(), where,
                        {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    fatal(const Ts&...) -> fatal<Ts...>;

    template <class... Ts>
    struct debug {
        explicit debug(const Ts&... values,
                       std::source_location where = std::source_location::current()) {
            Debug::send("DEBUG:\n\t", COLOR_DEBUG, false, where, {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    debug(const Ts&...) -> debug<Ts...>;

    template <class... Ts>
    struct info {
        explicit info(const Ts&... values,
                      std::source_location where = std::source_location::current()) {
            Debug::send("INFO:\n\t", COLOR_INFO, false, where, {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    info(const Ts&...) -> info<Ts...>;

    // A level of the caller's own: prefix "LEVELNAME:", line feed, tab.
    template <class... Ts>
    struct outEx {
        outEx(std::string_view levelName, std::optional<std::uint32_t> color, bool openConsole,
              const Ts&... values, std::source_location where = std::source_location::current()) {
            Debug::send(Debug::levelPrefix(levelName), color, openConsole, where,
                        {Debug::piece(values)...});
        }
    };
    template <class... Ts>
    outEx(std::string_view, std::optional<std::uint32_t>, bool, const Ts&...) -> outEx<Ts...>;

    static void beginTest();
    // Logs "NAME:" (or "TEST:"), line feed, tab, and the milliseconds since beginTest + "ms".
    static void endTest(std::string_view name = {},
                        std::source_location where = std::source_location::current());

    // Filters: when any is set, only lines whose location contains one of them are output.
    static void addFilter(const std::string& text);
    static void removeFilter(const std::string& text);
    static void removeAllFilters();
    static const std::vector<std::string>& filters();

    // Which parts the location shows.
    static void formatOutput(bool package, bool className, bool function, bool line);
    static void turnOffConsoleOutput();
    static void turnOffTraceOutput();
    static void turnOffAllOutput();
    // There is no hosting web page on the desktop: this only reports that.
    static void outputToJavacriptConsole();
    // True when the build carries caller locations (it always does here).
    static bool isDebugPermitted();

    static bool allOutput();
    static void setAllOutput(bool on);
    static bool locationInfo();
    static void setLocationInfo(bool on);
    static bool traceOutput();
    static void setTraceOutput(bool on);
    static bool consoleOutput();
    static void setConsoleOutput(bool on);
    static bool openConsoleOnError();
    static void setOpenConsoleOnError(bool on);

    // The console attaches here (and switches console output on); null detaches.
    static void setConsoleSink(ConsoleSink sink);
    static void setOutputWriter(OutputWriter writer);
    // Writes one plain line to the platform's debug output, outside the log's levels and
    // filters: the diagnostics of low-level utilities.
    static void trace(const std::string& line);

    // The location text for a source location, with the parts switched on now.
    static std::string locationText(const std::source_location& where);
    // Package, class and function of a source location.
    struct Location {
        std::string package;
        std::string className;
        std::string function;
        unsigned line = 0;
    };
    static Location parseLocation(const std::source_location& where);

    // Back to the initial settings, no filters, no sink, stderr output. For tests.
    static void reset();

    static void send(std::string_view prefix, std::optional<std::uint32_t> color, bool openConsole,
                     const std::source_location& where, const std::vector<Piece>& values);
    static std::string levelPrefix(std::string_view levelName);
    static std::string numberText(double value);

    template <class T>
    static Piece piece(const T& value) {
        using V = std::decay_t<T>;
        if constexpr (std::is_array_v<T> &&
                      std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
            return {std::string(value), true};
        } else if constexpr (std::is_same_v<V, std::string> ||
                             std::is_same_v<V, std::string_view>) {
            return {std::string(value), true};
        } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
            return value ? Piece{value, true} : Piece{"null", false};
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            return value ? Piece{*value, true} : Piece{"null", false};
        } else if constexpr (std::is_same_v<V, std::nullptr_t> ||
                             std::is_same_v<V, std::nullopt_t>) {
            return {"null", false};
        } else if constexpr (std::is_same_v<V, bool>) {
            return {value ? "true" : "false", false};
        } else if constexpr (std::is_same_v<V, char>) {
            return {std::string(1, value), true};
        } else if constexpr (std::is_integral_v<V>) {
            return {std::to_string(value), false};
        } else if constexpr (std::is_floating_point_v<V>) {
            return {numberText(static_cast<double>(value)), false};
        } else if constexpr (std::is_enum_v<V>) {
            return {std::to_string(static_cast<long long>(value)), false};
        } else if constexpr (std::is_pointer_v<V> || IsSmartPointer<V>::value) {
            if (!value) return {"null", false};
            return piece(*value);
        } else if constexpr (requires { value.toString(); }) {
            return {std::string(value.toString()), false};
        } else if constexpr (requires(std::ostream & os) { os << value; }) {
            std::ostringstream text;
            text << value;
            return {text.str(), false};
        } else {
            return {"[object]", false};
        }
    }

  private:
    template <class T>
    struct IsSmartPointer : std::false_type {};
    template <class T>
    struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
    template <class T, class D>
    struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
};

}  // namespace tw
