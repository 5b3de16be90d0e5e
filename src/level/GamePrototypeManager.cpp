/*
 * Turns each prototype element of a configuration document into a Bundle and hands it to the
 * inherited add, stopping at the first failure.
 */
#include "level/GamePrototypeManager.h"

#include "level/LevelXml.h"

namespace tw {

bool GamePrototypeManager::fromXML(const pugi::xml_document& doc) {
    lastError_.clear();
    // Counts from 0, so a failure in the third element is reported as prototype 2.
    int index = 0;
    for (pugi::xml_node element : doc.document_element().children("prototype")) {
        auto prototype = std::make_shared<Bundle>();
        try {
            readFromXML(element, *prototype);
        } catch (const LevelFormatError& e) {
            lastError_ = "prototype " + std::to_string(index) + ": " + e.what();
            return false;
        }
        if (!add(prototype)) {
            lastError_ = "prototype " + std::to_string(index) + " has no classname";
            return false;
        }
        ++index;
    }
    return true;
}

void GamePrototypeManager::readFromXML(pugi::xml_node element, Bundle& bundle) {
    LevelXml::readBundle(element, bundle);
}

}  // namespace tw
