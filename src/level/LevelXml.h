// The XML form of a level and of prototype documents. The root holds one element per
// record ("model" in levels, "prototype" in configuration documents); inside it every
// Bundle entry is an element named after its type ("double", "utfStringArray", "bundle")
// with the key in its "name" attribute. Lists hold one unnamed child per element. Numbers
// are written as ECMAScript writes them and read by ToNumber; byte arrays are Base64 text
// of the zlib-compressed bytes.
//
// Reading takes a record's children grouped by element name in a fixed order ("bool" first,
// "bundleArray" last), so when two children name the same key the later group wins.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "engine/Bundle.h"
#include "level/LevelFormatError.h"

namespace tw::LevelXml {

// The element name of a type code: "" for the codes that are never written (0, 17, 18, 20)
// and for numbers that are no code.
std::string_view elementName(int type);

// Appends the empty element of a type code to `parent`; an empty node for the codes that
// have no element.
pugi::xml_node createTypeNode(pugi::xml_node parent, int type);

// Replaces the document's content with a "models" root holding one "model" per save.
// Throws LevelFormatError for a structure nested too deep.
void write(const BundleList& saves, pugi::xml_document& doc);
// One Bundle per child element named recordName of the root (the root's name is not
// checked). Throws LevelFormatError for a byte array that does not decode.
BundleList read(const pugi::xml_document& doc, std::string_view recordName = "model");

// Appends one element per entry of `bundle` to `element`.
void writeBundle(const Bundle& bundle, pugi::xml_node element, int depth = 0);
// Fills `bundle` from the children of `element`.
void readBundle(pugi::xml_node element, Bundle& bundle, int depth = 0);

// The document as UTF-8 text indented by 4 spaces per level.
std::string toText(const pugi::xml_document& doc);
// Parses text into doc; false with the reason in `error` for malformed XML or a document
// without a root element.
bool parse(std::string_view text, pugi::xml_document& doc, std::string* error = nullptr);

}  // namespace tw::LevelXml
