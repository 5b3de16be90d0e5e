// One command of the developer console: its handler, what its parameters are, how it is
// described in the help, and whether it closes the console or shows its result.
//
// Handlers come in two kinds. A raw handler takes the typed arguments as they are
// (ConsoleArgs) and checks them itself. A typed handler is any callable whose parameters are
// std::string, double, int, bool or std::optional of those (optional ones last): the console
// learns its parameters from the signature, refuses a call with the wrong number of
// arguments, and converts each argument to the parameter's type.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "debug/ConsoleValue.h"

namespace tw {

using ConsoleArgs = std::vector<ConsoleValue>;
using ConsoleHandler = std::function<ConsoleValue(const ConsoleArgs&)>;

inline constexpr const char* NO_DESCRIPTION = "No description available.";

// A call with too many or too few arguments; the console reports it in its own words.
class ArgumentCountError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

struct ConsoleParam {
    std::string type;
    bool optional = false;
    std::string description = NO_DESCRIPTION;

    bool operator==(const ConsoleParam&) const = default;
};

// What a caller says about one parameter; what it leaves out is kept from the signature.
struct ConsoleParamInfo {
    std::optional<std::string> type = std::nullopt;
    std::optional<bool> optional = std::nullopt;
    std::optional<std::string> description = std::nullopt;
};

struct CommandOptions {
    bool autoClose = false;          // close the console after a successful run
    bool outputReturnValue = false;  // show the handler's result
    bool hidden = false;             // left out of the help lists
    std::optional<std::string> description = std::nullopt;
    std::vector<ConsoleParamInfo> params = {};  // merged by position into what is known
};

struct Command {
    std::string command;  // the name as registered
    ConsoleHandler method;
    std::vector<ConsoleParam> params;
    std::string description = NO_DESCRIPTION;
    bool autoClose = false;
    bool outputReturnValue = false;
    bool hidden = false;
};

// A handler with the parameters learned from its signature (nullopt for a raw handler).
struct BoundHandler {
    ConsoleHandler handler;
    std::optional<std::vector<ConsoleParam>> params;
};

// The parameters learned, merged with what the caller said.
std::vector<ConsoleParam> mergeConsoleParams(std::optional<std::vector<ConsoleParam>> learned,
                                             const std::vector<ConsoleParamInfo>& given);

namespace console_detail {

template <class T>
struct Signature : Signature<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...) const> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
const char* typeName() {
    if constexpr (IsOptional<T>::value) {
        return typeName<typename T::value_type>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "String";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "Boolean";
    } else if constexpr (std::is_integral_v<T>) {
        return "int";
    } else if constexpr (std::is_floating_point_v<T>) {
        return "Number";
    } else {
        static_assert(std::is_same_v<T, ConsoleValue>, "unsupported console parameter type");
        return "*";
    }
}

template <class T>
T convert(const ConsoleValue& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return consoleValueToString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return consoleValueToBool(value);
    } else if constexpr (std::is_integral_v<T>) {
        // As the runtimes' int conversion: truncated and wrapped modulo 2^32, NaN and the
        // infinities 0. A plain cast of a number out of range would be undefined.
        double number = consoleValueToNumber(value);
        if (!std::isfinite(number)) return T{};
        double wrapped = std::fmod(std::trunc(number), 4294967296.0);
        if (wrapped < 0) wrapped += 4294967296.0;
        return static_cast<T>(static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped)));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(consoleValueToNumber(value));
    } else {
        return value;
    }
}

template <class T>
T argument(const ConsoleArgs& args, std::size_t index) {
    if constexpr (IsOptional<T>::value) {
        if (index >= args.size()) return std::nullopt;
        return convert<typename T::value_type>(args[index]);
    } else {
        return convert<T>(args[index]);
    }
}

template <class R>
ConsoleValue result(R&& value) {
    using D = std::decay_t<R>;
    if constexpr (std::is_same_v<D, bool>) {
        return ConsoleValue(value);
    } else if constexpr (std::is_arithmetic_v<D>) {
        return ConsoleValue(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<D, std::string> &&
                         !std::is_same_v<D, ConsoleValue>) {
        return ConsoleValue(std::string(std::forward<R>(value)));
    } else {
        return ConsoleValue(std::forward<R>(value));
    }
}

std::string countMismatch(std::size_t required, std::size_t total, std::size_t given);

template <class F, class Tuple, std::size_t... I>
BoundHandler bindTyped(F f, std::index_sequence<I...>) {
    using Result = typename Signature<F>::Result;
    constexpr std::size_t total = sizeof...(I);
    constexpr std::size_t required =
        (0 + ... + (IsOptional<std::tuple_element_t<I, Tuple>>::value ? 0 : 1));
    std::vector<ConsoleParam> params{ConsoleParam{typeName<std::tuple_element_t<I, Tuple>>(),
                                                  IsOptional<std::tuple_element_t<I, Tuple>>::value,
                                                  NO_DESCRIPTION}...};
    ConsoleHandler handler = [f = std::move(f)](const ConsoleArgs& args) -> ConsoleValue {
        if (args.size() < required || args.size() > total)
            throw ArgumentCountError(countMismatch(required, total, args.size()));
        if constexpr (std::is_void_v<Result>) {
            f(argument<std::tuple_element_t<I, Tuple>>(args, I)...);
            return std::monostate{};
        } else {
            return result(f(argument<std::tuple_element_t<I, Tuple>>(args, I)...));
        }
    };
    return {std::move(handler), std::move(params)};
}

}  // namespace console_detail

// Wraps any handler the console accepts.
template <class F>
BoundHandler bindConsoleHandler(F f) {
    if constexpr (std::is_invocable_v<F&, const ConsoleArgs&>) {
        using R = std::invoke_result_t<F&, const ConsoleArgs&>;
        ConsoleHandler handler = [f = std::move(f)](const ConsoleArgs& args) -> ConsoleValue {
            if constexpr (std::is_void_v<R>) {
                f(args);
                return std::monostate{};
            } else {
                return console_detail::result(f(args));
            }
        };
        return {std::move(handler), std::nullopt};
    } else {
        using Args = typename console_detail::Signature<std::decay_t<F>>::Args;
        return console_detail::bindTyped<F, Args>(
            std::move(f), std::make_index_sequence<std::tuple_size_v<Args>>{});
    }
}

}  // namespace tw
