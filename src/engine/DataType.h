// The type codes of Bundle entries and of model properties. The numbers are stored in
// binary level files as one byte, so they never change. OUTPUT, INPUT and SERIALIZABLE
// describe properties only; in a Bundle such a property is held as a nested BUNDLE.
#pragma once

#include <string_view>

namespace tw {

struct DataType {
    static constexpr int VOID = 0;
    static constexpr int BOOL = 1;
    static constexpr int BYTE = 2;
    static constexpr int DOUBLE = 3;
    static constexpr int FLOAT = 4;
    static constexpr int INT = 5;
    static constexpr int LONG = 6;  // reserved: has no storage
    static constexpr int SHORT = 7;
    static constexpr int UTF_STRING = 8;
    static constexpr int BOOL_ARRAY = 9;
    static constexpr int BYTE_ARRAY = 10;
    static constexpr int DOUBLE_ARRAY = 11;
    static constexpr int FLOAT_ARRAY = 12;
    static constexpr int INT_ARRAY = 13;
    static constexpr int LONG_ARRAY = 14;  // reserved: has no storage
    static constexpr int SHORT_ARRAY = 15;
    static constexpr int UTF_STRING_ARRAY = 16;
    static constexpr int OUTPUT = 17;
    static constexpr int INPUT = 18;
    static constexpr int BUNDLE = 19;
    static constexpr int SERIALIZABLE = 20;
    static constexpr int BUNDLE_ARRAY = 21;

    // The constant's name ("UTF_STRING"), or "" for a number that is no code.
    static std::string_view name(int code);
    // Whether a Bundle can hold a value of this code (LONG, LONG_ARRAY and the
    // property-only kinds cannot; VOID marks a removed key).
    static bool isStorable(int code);
};

}  // namespace tw
