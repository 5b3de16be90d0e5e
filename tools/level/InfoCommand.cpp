// info FILE: one line per record: its index, classname, targetname when it has one, x and
// y, then every other key as name:TYPE=value, in the record's order.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "LevelFiles.h"
#include "platform/NumberText.h"

namespace tw::leveltool {

namespace {

// Texts are written bare when that is unambiguous, else quoted with C-style escapes.
std::string textOf(const std::string& s) {
    // An empty text is quoted so that it does not look like a missing value, and the separators of
    // the listing itself force quotes too. The cast keeps bytes from 0x80 up, such as UTF-8
    // letters, from counting as control characters where char is signed.
    const bool plain = !s.empty() && s.find_first_of(" \t\r\n\"\\=,[]{}") == std::string::npos &&
                       std::none_of(s.begin(), s.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            // Other control characters become two hex digits: a carriage return, 13, is written
            // \x0d. The longest result is four characters and the terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Declared early because valueText and bundleText call each other for nested Bundles.
std::string bundleText(const Bundle& bundle);

// A null list gives null and an empty one gives [], so the two stay apart. With element turning
// numbers into text, 1, 2 and 3 give [1, 2, 3].
template <typename List, typename Fn>
std::string listText(const std::shared_ptr<List>& list, Fn element) {
    if (!list) return "null";
    std::string out = "[";
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i) out += ", ";
        out += element((*list)[i]);
    }
    return out + "]";
}

// The caller passes the type that getType gave for the key, and it picks the getter. The narrow
// types share the wider one's getter: BYTE and SHORT go through getInt, FLOAT through getDouble.
std::string valueText(const Bundle& b, const std::string& key, int type) {
    const auto number = [](double d) { return numberToText(d); };
    const auto boolean = [](bool v) { return std::string(v ? "true" : "false"); };
    switch (type) {
        case DataType::BOOL:
            return boolean(b.getBool(key));
        case DataType::BYTE:
        case DataType::INT:
        case DataType::SHORT:
            return std::to_string(b.getInt(key));
        case DataType::DOUBLE:
        case DataType::FLOAT:
            return number(b.getDouble(key));
        case DataType::UTF_STRING: {
            const auto text = b.getUtfString(key);
            return text ? textOf(*text) : "null";
        }
        case DataType::BOOL_ARRAY:
            return listText(b.getBoolArray(key), boolean);
        case DataType::BYTE_ARRAY: {
            // The full length comes first, then at most 16 bytes in hex. A buffer of 20 bytes
            // gives <20 bytes, sixteen pairs and the closing ...> as the sign of a cut.
            const auto buffer = b.getByteArray(key);
            if (!buffer) return "null";
            std::string out = "<" + std::to_string(buffer->length()) + " bytes";
            for (std::size_t i = 0; i < buffer->length() && i < 16; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", buffer->bytes()[i]);
                out += hex;
            }
            return out + (buffer->length() > 16 ? " ...>" : ">");
        }
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY:
            return listText(b.getDoubleArray(key), number);
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY:
            return listText(b.getIntArray(key), [](int v) { return std::to_string(v); });
        case DataType::UTF_STRING_ARRAY:
            return listText(b.getUtfStringArray(key), textOf);
        case DataType::BUNDLE: {
            const auto nested = b.getBundle(key);
            return nested ? bundleText(*nested) : "null";
        }
        case DataType::BUNDLE_ARRAY:
            return listText(b.getBundleArray(key), [](const BundlePtr& e) {
                return e ? bundleText(*e) : std::string("null");
            });
        default:
            return "";
    }
}

// The key goes through the same quoting as text values, so one with a space or an equals sign
// stays in one piece.
std::string entryText(const Bundle& b, const std::string& key) {
    const int type = b.getType(key);
    return textOf(key) + ":" + std::string(DataType::name(type)) + "=" + valueText(b, key, type);
}

std::string bundleText(const Bundle& bundle) {
    std::string out = "{";
    bool first = true;
    for (const auto& key : bundle.getAllKeys()) {
        if (!first) out += ", ";
        first = false;
        out += entryText(bundle, key);
    }
    return out + "}";
}

bool isNumeric(int type) {
    return type == DataType::BYTE || type == DataType::SHORT || type == DataType::INT ||
           type == DataType::DOUBLE || type == DataType::FLOAT;
}

}  // namespace

// Collects the whole listing before printing, so an exception part way through leaves standard
// output empty.
int runInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("info needs one level file");
    const BundleList saves = readLevelFile(args[0]);
    std::ostringstream out;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const Bundle& b = *saves[i];
        out << i;
        std::vector<std::string> shown;
        // The fields every tile has come first, without their types when they have the
        // usual one; an unusual type is shown like any other key.
        const auto lead = [&](const std::string& key, bool text) {
            const int type = b.getType(key);
            // A key passed over here is not put in shown, so the loop over all keys still prints
            // it, with its type.
            if (text ? type != DataType::UTF_STRING : !isNumeric(type)) return;
            out << ' ' << key << '=' << valueText(b, key, type);
            shown.push_back(key);
        };
        lead("classname", true);
        lead("targetname", true);
        lead("x", false);
        lead("y", false);
        for (const auto& key : b.getAllKeys()) {
            if (std::find(shown.begin(), shown.end(), key) != shown.end()) continue;
            out << ' ' << entryText(b, key);
        }
        out << '\n';
    }
    std::cout << out.str() << std::flush;
    // Checked after the flush, since output that failed only on its way out of the buffer shows up
    // here.
    if (!std::cout) throw ToolError(args[0], "cannot write the listing to standard output");
    return 0;
}

}  // namespace tw::leveltool
