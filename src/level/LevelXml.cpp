/*
 * Converts lists of Bundles to and from XML, and XML documents to and from text. An entry becomes
 * one element: its tag gives the type, its name attribute the key, and its text or children the
 * value. write descends through writeBundle and writeValue, read through readBundle and readValue,
 * and the value functions call the bundle functions again for nested Bundles with depth + 1.
 * elementName is the table both directions share, so a change there alters what is written and
 * what is recognised. Format problems leave as LevelFormatError, with the record's index put in
 * front by write and read.
 */
#include "level/LevelXml.h"

#include <array>
#include <sstream>

#include "level/Zlib.h"
#include "platform/Base64.h"
#include "platform/NumberText.h"

namespace tw::LevelXml {

namespace {

// The order in which a record's children are read, by element name.
constexpr std::array kReadOrder = {
    DataType::BOOL,         DataType::BYTE,
    DataType::DOUBLE,       DataType::FLOAT,
    DataType::INT,          DataType::LONG,
    DataType::SHORT,        DataType::UTF_STRING,
    DataType::BOOL_ARRAY,   DataType::BYTE_ARRAY,
    DataType::DOUBLE_ARRAY, DataType::FLOAT_ARRAY,
    DataType::INT_ARRAY,    DataType::LONG_ARRAY,
    DataType::SHORT_ARRAY,  DataType::UTF_STRING_ARRAY,
    DataType::BUNDLE,       DataType::BUNDLE_ARRAY,
};

// The view points into the document's own memory, so it is valid only while the node's text stays
// as it is. Two blanks, 12 and a line break give first = 2, last = 3 and so 2 characters; text of
// nothing but blanks gives an empty view.
std::string_view trimmedText(pugi::xml_node node) {
    std::string_view s = node.text().get();
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// Depth 64 still passes and 65 throws; the record itself is depth 0. This also bounds the
// recursion of reading and writing.
void checkDepth(int depth) {
    if (depth > LEVEL_MAX_NESTING) {
        throw LevelFormatError("Bundles nested more than " + std::to_string(LEVEL_MAX_NESTING) +
                               " deep");
    }
}

// XML cannot carry a NUL character; refusing it keeps a converted level from silently
// losing the rest of the text.
const char* xmlText(const std::string& text, const std::string& key) {
    if (text.find('\0') != std::string::npos) {
        throw LevelFormatError("'" + key + "': text holds a NUL character, which XML cannot hold");
    }
    // Points into the caller's string, which must outlive the use.
    return text.c_str();
}

void setNumber(pugi::xml_node node, double value) {
    node.text().set(numberToText(value).c_str());
}

void setInteger(pugi::xml_node node, std::int32_t value) {
    node.text().set(std::to_string(value).c_str());
}

// Only the exact lower-case word counts as true; 1, TRUE and empty text all give false.
bool readBool(pugi::xml_node node) {
    return trimmedText(node) == "true";
}
double readNumber(pugi::xml_node node) {
    return textToNumber(trimmedText(node));
}
std::int32_t readInteger(pugi::xml_node node) {
    return toInt32(readNumber(node));
}

// Visits direct children of that name in document order; elements of other names are passed over.
template <typename Fn>
void forEachChild(pugi::xml_node node, const char* name, Fn fn) {
    for (pugi::xml_node child : node.children(name)) fn(child);
}

// Fills the element that writeBundle has already created and given its key. An absent list or
// Bundle adds no children, and readValue turns such an element into an empty list or Bundle, so
// null comes back as empty.
void writeValue(const Bundle& bundle, const std::string& key, int type, pugi::xml_node element,
                int depth) {
    switch (type) {
        case DataType::BOOL:
            element.text().set(bundle.getBool(key) ? "true" : "false");
            break;
        case DataType::BYTE:
        case DataType::INT:
        case DataType::SHORT:
            // getInt serves the three integer types; the element name alone keeps them apart.
            setInteger(element, bundle.getInt(key));
            break;
        case DataType::DOUBLE:
        case DataType::FLOAT:
            setNumber(element, bundle.getDouble(key));
            break;
        case DataType::UTF_STRING:
            // Absent text is written as the empty element, which reads back as empty text.
            if (const auto text = bundle.getUtfString(key); text && !text->empty()) {
                element.text().set(xmlText(*text, key));
            }
            break;
        case DataType::BOOL_ARRAY:
            if (const auto list = bundle.getBoolArray(key)) {
                for (bool b : *list) element.append_child("bool").text().set(b ? "true" : "false");
            }
            break;
        case DataType::BYTE_ARRAY: {
            const auto buffer = bundle.getByteArray(key);
            static const std::vector<std::uint8_t> kNoBytes;
            // Compressed first, then Base64, so readByteArray must undo the two in the opposite
            // order. An absent buffer is packed as zero bytes of input.
            element.text().set(
                base64Encode(zlibCompress(buffer ? buffer->bytes() : kNoBytes)).c_str());
            break;
        }
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY:
            if (const auto list = bundle.getDoubleArray(key)) {
                // readValue looks for exactly this child name, so the two must change together.
                const char* child = type == DataType::DOUBLE_ARRAY ? "double" : "float";
                for (double d : *list) setNumber(element.append_child(child), d);
            }
            break;
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY:
            if (const auto list = bundle.getIntArray(key)) {
                const char* child = type == DataType::INT_ARRAY ? "int" : "short";
                for (std::int32_t v : *list) setInteger(element.append_child(child), v);
            }
            break;
        case DataType::UTF_STRING_ARRAY:
            if (const auto list = bundle.getUtfStringArray(key)) {
                for (const auto& s : *list) {
                    // An empty string still gets its child, so a list of a, an empty string and b
                    // keeps three elements and their positions.
                    auto child = element.append_child("utfString");
                    if (!s.empty()) child.text().set(xmlText(s, key));
                }
            }
            break;
        case DataType::BUNDLE:
            if (const auto nested = bundle.getBundle(key)) writeBundle(*nested, element, depth + 1);
            break;
        case DataType::BUNDLE_ARRAY:
            if (const auto list = bundle.getBundleArray(key)) {
                for (const auto& b : *list) {
                    // Appended even for a null entry, which reads back as an empty Bundle and
                    // keeps the later entries at their index.
                    auto child = element.append_child("bundle");
                    if (b) writeBundle(*b, child, depth + 1);
                }
            }
            break;
        default:
            break;
    }
}

ByteBufferPtr readByteArray(pugi::xml_node node, const std::string& key) {
    const auto packed = base64Decode(node.text().get());
    if (!packed) throw LevelFormatError("byte array '" + key + "': Base64 text is cut off");
    std::string reason;
    auto bytes = zlibUncompress(*packed, &reason);
    if (!bytes) throw LevelFormatError("byte array '" + key + "': " + reason);
    return std::make_shared<ByteBuffer>(std::move(*bytes));
}

// Puts one entry into bundle under the element's name attribute; without that attribute the key is
// the empty string. The type is the one whose element name readBundle was searching for.
void readValue(pugi::xml_node node, int type, Bundle& bundle, int depth) {
    const std::string key = node.attribute("name").value();
    switch (type) {
        case DataType::BOOL:
            bundle.putBool(key, readBool(node));
            break;
        case DataType::BYTE:
            bundle.putByte(key, readInteger(node));
            break;
        case DataType::DOUBLE:
            bundle.putDouble(key, readNumber(node));
            break;
        case DataType::FLOAT:
            bundle.putFloat(key, readNumber(node));
            break;
        case DataType::INT:
            bundle.putInt(key, readInteger(node));
            break;
        case DataType::LONG:
            bundle.putLong(key, readNumber(node));
            break;
        case DataType::SHORT:
            bundle.putShort(key, readInteger(node));
            break;
        case DataType::UTF_STRING:
            bundle.putUtfString(key, std::string(trimmedText(node)));
            break;
        case DataType::BOOL_ARRAY: {
            auto list = std::make_shared<BoolList>();
            forEachChild(node, "bool", [&](pugi::xml_node c) { list->push_back(readBool(c)); });
            bundle.putBoolArray(key, list);
            break;
        }
        case DataType::BYTE_ARRAY:
            bundle.putByteArray(key, readByteArray(node, key));
            break;
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY: {
            // One list type holds both; the type picks the child name to look for and the put
            // method that records the type.
            auto list = std::make_shared<DoubleList>();
            const char* child = type == DataType::DOUBLE_ARRAY ? "double" : "float";
            forEachChild(node, child, [&](pugi::xml_node c) { list->push_back(readNumber(c)); });
            if (type == DataType::DOUBLE_ARRAY) {
                bundle.putDoubleArray(key, list);
            } else {
                bundle.putFloatArray(key, list);
            }
            break;
        }
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY: {
            auto list = std::make_shared<IntList>();
            const char* child = type == DataType::INT_ARRAY ? "int" : "short";
            forEachChild(node, child, [&](pugi::xml_node c) { list->push_back(readInteger(c)); });
            if (type == DataType::INT_ARRAY) {
                bundle.putIntArray(key, list);
            } else {
                bundle.putShortArray(key, list);
            }
            break;
        }
        case DataType::LONG_ARRAY:
            bundle.putLongArray(key, nullptr);
            break;
        case DataType::UTF_STRING_ARRAY: {
            auto list = std::make_shared<StringList>();
            forEachChild(node, "utfString",
                         [&](pugi::xml_node c) { list->emplace_back(trimmedText(c)); });
            bundle.putUtfStringArray(key, list);
            break;
        }
        case DataType::BUNDLE: {
            auto nested = std::make_shared<Bundle>();
            // Filled before it is put, so a failure deeper down stores nothing under this key.
            readBundle(node, *nested, depth + 1);
            bundle.putBundle(key, nested);
            break;
        }
        case DataType::BUNDLE_ARRAY: {
            auto list = std::make_shared<BundleList>();
            forEachChild(node, "bundle", [&](pugi::xml_node c) {
                auto element = std::make_shared<Bundle>();
                readBundle(c, *element, depth + 1);
                list->push_back(element);
            });
            bundle.putBundleArray(key, list);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// These names are the file format itself. An empty result means that the type has no element,
// which createTypeNode turns into an empty node.
std::string_view elementName(int type) {
    switch (type) {
        case DataType::BOOL:
            return "bool";
        case DataType::BYTE:
            return "byte";
        case DataType::DOUBLE:
            return "double";
        case DataType::FLOAT:
            return "float";
        case DataType::INT:
            return "int";
        case DataType::LONG:
            return "long";
        case DataType::SHORT:
            return "short";
        case DataType::UTF_STRING:
            return "utfString";
        case DataType::BOOL_ARRAY:
            return "boolArray";
        case DataType::BYTE_ARRAY:
            return "byteArray";
        case DataType::DOUBLE_ARRAY:
            return "doubleArray";
        case DataType::FLOAT_ARRAY:
            return "floatArray";
        case DataType::INT_ARRAY:
            return "intArray";
        case DataType::LONG_ARRAY:
            return "longArray";
        case DataType::SHORT_ARRAY:
            return "shortArray";
        case DataType::UTF_STRING_ARRAY:
            return "utfStringArray";
        case DataType::BUNDLE:
            return "bundle";
        case DataType::BUNDLE_ARRAY:
            return "bundleArray";
        default:
            return "";
    }
}

pugi::xml_node createTypeNode(pugi::xml_node parent, int type) {
    const std::string_view name = elementName(type);
    if (name.empty()) return {};
    return parent.append_child(std::string(name).c_str());
}

void writeBundle(const Bundle& bundle, pugi::xml_node element, int depth) {
    checkDepth(depth);
    for (const auto& key : bundle.getAllKeys()) {
        const int type = bundle.getType(key);
        pugi::xml_node child = createTypeNode(element, type);
        // A type without an element name, such as VOID for a removed key, leaves no trace in the
        // XML, whereas the binary form lists it.
        if (!child) continue;
        child.append_attribute("name").set_value(xmlText(key, key));
        writeValue(bundle, key, type, child, depth);
    }
}

// Goes through the children once per type in kReadOrder, not once in document order: int a, bool
// b, int c are put as b, a, c. Children whose name is not in the table are ignored. Only direct
// children are searched, so the bool elements inside a boolArray are not mistaken for entries.
void readBundle(pugi::xml_node element, Bundle& bundle, int depth) {
    checkDepth(depth);
    for (int type : kReadOrder) {
        const std::string name(elementName(type));
        for (pugi::xml_node child : element.children(name.c_str())) {
            readValue(child, type, bundle, depth);
        }
    }
}

void write(const BundleList& saves, pugi::xml_document& doc) {
    // Drops whatever the document held, so that models is its only root.
    doc.reset();
    pugi::xml_node root = doc.append_child("models");
    for (std::size_t i = 0; i < saves.size(); ++i) {
        pugi::xml_node model = root.append_child("model");
        try {
            if (saves[i]) writeBundle(*saves[i], model);
        } catch (const LevelFormatError& e) {
            throw LevelFormatError("record " + std::to_string(i) + ": " + e.what());
        }
    }
}

BundleList read(const pugi::xml_document& doc, std::string_view recordName) {
    const InflateBudget budget;
    BundleList saves;
    const std::string name(recordName);
    // Only level records are limited, to 2 x 22 x 17 = 748; another record name is read without
    // this check. Counting first refuses an oversized level before any Bundle is built.
    if (recordName == "model") {
        std::size_t records = 0;
        for ([[maybe_unused]] pugi::xml_node record : doc.document_element().children(name.c_str()))
            ++records;
        if (records > static_cast<std::size_t>(LEVEL_MAX_RECORDS))
            throw LevelFormatError(tooManyRecords(records));
    }
    std::size_t index = 0;
    for (pugi::xml_node record : doc.document_element().children(name.c_str())) {
        auto bundle = std::make_shared<Bundle>();
        try {
            readBundle(record, *bundle);
        } catch (const LevelFormatError& e) {
            throw LevelFormatError(name + " " + std::to_string(index) + ": " + e.what());
        }
        saves.push_back(bundle);
        ++index;
    }
    return saves;
}

std::string toText(const pugi::xml_document& doc) {
    std::ostringstream out;
    // pugixml puts an XML declaration in front by default; each level is indented by four spaces.
    doc.save(out, "    ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

bool parse(std::string_view text, pugi::xml_document& doc, std::string* error) {
    // load_buffer parses a private copy, so text need not outlive the call. It also replaces what
    // doc held, even when parsing fails.
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        if (error) {
            *error = std::string("malformed XML: ") + result.description() + " at offset " +
                     std::to_string(result.offset);
        }
        return false;
    }
    // read starts from the root element, so a document without one is refused here.
    if (!doc.document_element()) {
        if (error) *error = "malformed XML: no root element";
        return false;
    }
    return true;
}

}  // namespace tw::LevelXml
