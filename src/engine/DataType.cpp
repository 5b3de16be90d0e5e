/*
 * Looks up facts about the numeric type codes: the text name of a code, and whether a Bundle can
 * store its values. Both functions take a plain int and accept numbers that are no code.
 */
#include "engine/DataType.h"

#include <array>

namespace tw {

std::string_view DataType::name(int code) {
    // Indexed by the code itself, so the order must follow the constants in the header: code 8
    // gives "UTF_STRING". The 22 entries cover codes 0 to 21.
    static constexpr std::array<std::string_view, 22> names = {"VOID",
                                                               "BOOL",
                                                               "BYTE",
                                                               "DOUBLE",
                                                               "FLOAT",
                                                               "INT",
                                                               "LONG",
                                                               "SHORT",
                                                               "UTF_STRING",
                                                               "BOOL_ARRAY",
                                                               "BYTE_ARRAY",
                                                               "DOUBLE_ARRAY",
                                                               "FLOAT_ARRAY",
                                                               "INT_ARRAY",
                                                               "LONG_ARRAY",
                                                               "SHORT_ARRAY",
                                                               "UTF_STRING_ARRAY",
                                                               "OUTPUT",
                                                               "INPUT",
                                                               "BUNDLE",
                                                               "SERIALIZABLE",
                                                               "BUNDLE_ARRAY"};
    // Runs before the cast, since -1 would turn into a huge unsigned index. 21 still gives
    // "BUNDLE_ARRAY", 22 gives an empty view.
    if (code < 0 || code >= static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(code)];
}

bool DataType::isStorable(int code) {
    switch (code) {
        case BOOL:
        case BYTE:
        case DOUBLE:
        case FLOAT:
        case INT:
        case SHORT:
        case UTF_STRING:
        case BOOL_ARRAY:
        case BYTE_ARRAY:
        case DOUBLE_ARRAY:
        case FLOAT_ARRAY:
        case INT_ARRAY:
        case SHORT_ARRAY:
        case UTF_STRING_ARRAY:
        case BUNDLE:
        case BUNDLE_ARRAY:
            return true;
        // Catches VOID, LONG, LONG_ARRAY, OUTPUT, INPUT and SERIALIZABLE as well as numbers
        // outside the table. A newly added code counts as not storable until it is listed above.
        default:
            return false;
    }
}

}  // namespace tw
