/*
 * Finds a configuration document embedded in the program by name and parses its bytes as XML.
 */
#include "level/ConfigDocuments.h"

#include "level/LevelXml.h"
#include "platform/Embedded.h"

namespace tw {

bool loadConfigDocument(std::string_view name, pugi::xml_document& doc, std::string* error) {
    const EmbeddedFile* file = embedded::config::find(name);
    if (!file) {
        if (error) *error = "no configuration document " + std::string(name);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(file->bytes.data()),
                                file->bytes.size());
    if (!LevelXml::parse(text, doc, error)) {
        // The parser has already stored its reason in error, so the document's name goes in front
        // of it.
        if (error) *error = std::string(name) + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace tw
